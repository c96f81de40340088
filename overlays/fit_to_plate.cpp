/*
 * Sets a label's scale afresh from its content width on each call.
 */
#include "overlays/fit_to_plate.h"

void fitToPlate(engine::Label* label, float plateWidth) {
  // Negated so that a NaN width returns too.
  if (!label || !(plateWidth > 0.0f)) return;
  const float width = label->getContentSize().width;
  label->setScale(width > plateWidth ? plateWidth / width : 1.0f);
}
