/*
 * Finds the two counts behind a prop and settles one use against them, the per-run count before
 * the bought one.
 */
#include "battle/run_values.h"

#include <cstdint>

#include "rules/clamped_sum.h"
#include "rules/game_state.h"

// The pointer leads into the saved state itself, so payProp's decrement lands there directly.
int32_t* RunValues::boughtProp(int prop) const {
  GameState* gs = &context_.state();
  switch (prop) {
    case 0:
      return &gs->boughtStones;
    case 1:
      return &gs->boughtStorms;
    case 2:
      return &gs->boughtShields;
    case 3:
      return &gs->boughtRestores;
    default:
      return nullptr;
  }
}

int32_t RunValues::propCount(int prop) const {
  const int32_t* perRun = perRunProp(prop);
  const int32_t* bought = boughtProp(prop);
  if (!perRun || !bought) return 0;
  return addClamped(*perRun, *bought);
}

bool RunValues::canUseProp(int prop) const {
  const int32_t* perRun = perRunProp(prop);
  const int32_t* bought = boughtProp(prop);
  if (!perRun || !bought) return false;
  return *perRun > 0 || *bought >= 1;
}

bool RunValues::payProp(int prop) {
  // Past this check both pointers are non-null and at least one count is positive, so neither can
  // drop below 0.
  if (!canUseProp(prop)) return false;
  int32_t* perRun = perRunProp(prop);
  if (*perRun > 0)
    --*perRun;
  else
    --*boughtProp(prop);
  return true;
}
