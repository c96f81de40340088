#pragma once
// The challenge battle's HUD: the shared BattleHud with FakeState's values
// (its dollars in the money line, its life as the full bar, its per-battle
// prop counts), the larger challenge text, the count-up clock starting at
// 0, and a pause overlay whose restart starts a new challenge.
#include "battle/challenge_run_values.h"
#include "overlays/battle_hud.h"

class challengeModeHud : public BattleHud {
 public:
  // `context`: the battle's (its run values read through it).
  static challengeModeHud* create(const GameContext& context);
  const RunValues& run() const override { return values_; }
  const Style& style() const override;

 protected:
  explicit challengeModeHud(const GameContext& context) : context_(context) {}

 private:
  const GameContext context_;
  ChallengeRunValues values_{context_};
};
