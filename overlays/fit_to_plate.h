#pragma once
// Text that lives in a plate: a well or board drawn in a picture, with a
// fixed width. A long value (a challenge score, a large or damaged
// balance, a big prop count) would run past the plate's edges; instead the
// label keeps its own size while it fits and shrinks evenly when it would
// not. Every label that sits in a plate goes through this one helper after
// each change of its text.
#include "engine/label.h"

// Scales `label` to at most `plateWidth` points wide (1 when it fits; it
// never grows). A null label or a plate of no width changes nothing.
void fitToPlate(engine::Label* label, float plateWidth);
