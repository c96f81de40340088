#pragma once
// The main battle's HUD: the shared BattleHud with the saved run's values
// (GameState dollars and per-run props, GameManager's max life).
#include "battle/main_run_values.h"
#include "overlays/battle_hud.h"

class mainModeHud : public BattleHud {
 public:
  static mainModeHud* create();
  const RunValues& run() const override { return values_; }
  const Style& style() const override;

 protected:
  mainModeHud() = default;

 private:
  GameContext context_ = sharedGameContext();
  MainRunValues values_{context_};
};
