#pragma once
// The challenge battle: endless, at the last wave's settings with every
// cannon upgrade on, until the cannon's life runs out. The shared
// BattleLayer does the fighting; this class supplies FakeState's values
// (reset at every start), the clock that counts the seconds survived, a
// spawn band that stays inside the screen, the one-finger aiming rule and
// the game-over result (score and seconds, no revive). No wave caption.
#include "battle/battle_layer.h"
#include "battle/challenge_run_values.h"

class challengeModeLayer : public BattleLayer {
 public:
  // The battle layer (z 5) and a challengeModeHud (z 6), linked both ways,
  // on `context` (or the process's shared one). Defined with the HUD
  // (overlays/challenge_mode_hud.cpp), the level that knows both.
  static engine::Scene* scene();
  static engine::Scene* scene(const GameContext& context);
  static challengeModeLayer* create(const GameContext& context);
  [[nodiscard]] bool init() override;
  ~challengeModeLayer() override;  // "challengeModeLayer dealloc"

  RunValues& run() override { return values_; }
  int32_t hudClock() const override { return elapsedSeconds; }
  // Top of the band 0.13 H below the window's top edge.
  int spawnBandTop() const override;
  bool showsWaveCaption() const override { return false; }
  // FakeState's score + the battle's, the seconds survived, no revive.
  GameOverParams lostBattleParams() override;
  // Counts elapsedSeconds up and tells the HUD.
  void clockIt(float dt) override;
  // One swallowing single-touch listener (aimAtTouch).
  void registerTouchInput() override;

  // The one-finger rule, for a touch that begins or moves at `location`:
  // the first aims straight at it; while firing, each one closes half the
  // gap between barrel and finger, the spread being the other half.
  // Ignored while the game is paused or below the barrel.
  void aimAtTouch(engine::Vec2 location);

 protected:
  explicit challengeModeLayer(const GameContext& context) : BattleLayer(context) {}

 private:
  int32_t elapsedSeconds = 0;  // seconds since the battle began (hudClock)
  ChallengeRunValues values_{context};
};
