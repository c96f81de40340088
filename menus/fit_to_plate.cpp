/*
 * Shrinks a plate's label through Label::fitToWidth, skipping a null label.
 */
#include "menus/fit_to_plate.h"

void fitToPlate(engine::Label* label, float plateWidth) {
  if (label) label->fitToWidth(plateWidth);
}
