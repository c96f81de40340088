#pragma once
// The main battle's HUD: the shared BattleHud with the saved run's values
// (GameState dollars and per-run props, GameManager's max life).
#include "battle/main_run_values.h"
#include "overlays/battle_hud.h"

class mainModeHud : public BattleHud {
 public:
  // `context`: the battle's (its run values read through it).
  static mainModeHud* create(const GameContext& context);
  const RunValues& run() const override { return values_; }
  const Style& style() const override;

 protected:
  explicit mainModeHud(const GameContext& context) : context_(context) {}

 private:
  const GameContext context_;
  MainRunValues values_{context_};
};
