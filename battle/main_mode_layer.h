#pragma once
// One main-mode wave: a 60-second battle on the saved run. The shared
// BattleLayer does the fighting; this class supplies the run values of
// GameState/GameManager, the count-down clock that ends the wave (deal
// screen, or the final game over after wave 8), the spawn band that starts
// above the screen and the revive target of a lost battle.
#include "battle/battle_layer.h"
#include "battle/main_run_values.h"

class mainModeLayer : public BattleLayer {
 public:
  static constexpr int kWaveSeconds = 60;

  // The battle layer (z 5) and a mainModeHud (z 6), linked both ways, on
  // `context` (or the process's shared one). Defined with the HUD
  // (overlays/main_mode_hud.cpp), the level that knows both.
  static engine::Scene* scene();
  static engine::Scene* scene(const GameContext& context);
  // The layer keeps a copy of `context`.
  static mainModeLayer* create(const GameContext& context);
  [[nodiscard]] bool init() override;
  ~mainModeLayer() override;  // "mainModeLayer dealloc"

  RunValues& run() override { return values_; }
  int32_t hudClock() const override { return timeLeft; }
  bool clockRunning() const override { return timeLeft >= 1; }
  int spawnBandTop() const override;
  GameOverParams lostBattleParams() override;
  // Counts timeLeft down; at 0 the wave is won and stored.
  void clockIt(float dt) override;

 protected:
  explicit mainModeLayer(const GameContext& context) : BattleLayer(context) {}

 private:
  friend struct BattleAccess;  // tests/support/battle_access.h

  int32_t timeLeft = 0;  // seconds left in the wave (hudClock)
  MainRunValues values_{context};
};
