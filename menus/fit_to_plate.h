#pragma once
// Text that lives in a plate: a well or board drawn in a picture, with a
// fixed width. A long value (a challenge score, a large or damaged
// balance, a big prop count) would run past the plate's edges; instead the
// label keeps its own size while it fits and shrinks evenly when it would
// not. Every label that sits in a plate goes through this one helper after
// each change of its text.
#include "engine/label.h"

// Plates drawn in pictures that more than one screen shows (points: the
// well less a little padding; tools/assets/SIZES.md).
namespace plate {
inline constexpr float kCoinBoard = 128;  // shop_coins.png's well
inline constexpr float kPropCount = 56;   // prop_txt_board.png
}  // namespace plate

// Scales `label` to at most `plateWidth` points wide (1 when it fits; it
// never grows). A null label or a plate of no width changes nothing.
void fitToPlate(engine::Label* label, float plateWidth);
