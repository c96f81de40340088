/*
 * Runs the wave's countdown over the shared battle: init fills the clock, clockIt takes one off
 * per call, and the call that reaches 0 banks the score in the saved run and leads to the deals or
 * the game over.
 */
#include "battle/main_mode_layer.h"

#include "battle/layout.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "rules/clamped_sum.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/screen_exit.h"

mainModeLayer* mainModeLayer::create(const GameContext& context) {
  return engine::make(new mainModeLayer(context));
}

mainModeLayer::~mainModeLayer() { engine::logDebug("dealloc", "mainModeLayer dealloc"); }

bool mainModeLayer::init() {
  // Filled before the base init, so that anything there asking hudClock or clockRunning already
  // sees a full wave.
  timeLeft = kWaveSeconds;
  return BattleLayer::init();
}

int mainModeLayer::spawnBandTop() const {
  const double H = winSize().height;
  // For a window 320 high this is 361.6, cut to 361.
  return static_cast<int>(H + layout::kSpawnBandOffset * H);
}

BattleLayer::GameOverParams mainModeLayer::lostBattleParams() {
  GameOverParams p;
  p.score = addClamped(values_.runScore(), waveScore);
  p.seconds = 0;
  p.reviveTarget = this;
  return p;
}

void mainModeLayer::clockIt(float) {
  // Once the clock is at 0, further calls do nothing, so a wave is banked only once.
  if (timeLeft < 1) return;
  --timeLeft;
  if (hud) hud->numFiredChanged(waveScore, cannonLife, timeLeft);
  if (timeLeft > 0) return;

  // The wave is won: bank it and set up the next one (which saves).
  unscheduleUpdate();
  GameState* gs = &context.state();
  GameManager* gm = &context.manager();
  gs->score = addClamped(gs->score, waveScore);
  gs->dollars = addClamped(gs->dollars, waveScore);
  gs->life = cannonLife;
  gm->nextLevel();
  if (gs->level > GameManager::kWaves) {
    openGameOver(gs->score, 0, nullptr);
    return;
  }
  gm->lastWaveScore = waveScore;
  if (!fadeToScene(newScreen(ScreenId::Deals)))
    engine::logError("screen.build_failed", "mainModeLayer: the deal screen could not be built");
}
