#include "battle/challenge_mode_layer.h"

#include <cmath>
#include <cstdint>

#include "battle/fake_state.h"
#include "battle/layout.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "rules/clamped_sum.h"
#include "rules/game_manager.h"

challengeModeLayer* challengeModeLayer::create(const GameContext& context) {
  return engine::make(new challengeModeLayer(context));
}

challengeModeLayer::~challengeModeLayer() { engine::logDebug("dealloc", "challengeModeLayer dealloc"); }

bool challengeModeLayer::init() {
  // Every challenge starts from the same fixed set, whatever an earlier
  // battle or the main run did.
  FakeState::sharedGameState()->initValues();
  elapsedSeconds = 0;
  return BattleLayer::init();
}

int challengeModeLayer::spawnBandTop() const {
  // Inside the screen: every helicopter is visible from the moment it
  // comes in, below the HUD's top line.
  const double H = winSize().height;
  return static_cast<int>(H - layout::kSpawnBandOffset * H);
}

BattleLayer::GameOverParams challengeModeLayer::lostBattleParams() {
  GameOverParams p;
  p.score = addClamped(values_.runScore(), waveScore);
  p.seconds = elapsedSeconds;
  p.reviveTarget = nullptr;  // a challenge has no revive
  return p;
}

void challengeModeLayer::clockIt(float) {
  if (elapsedSeconds < INT32_MAX) ++elapsedSeconds;
  if (hud) hud->numFiredChanged(waveScore, cannonLife, elapsedSeconds);
}

void challengeModeLayer::registerTouchInput() {
  auto* l = engine::EventListenerTouchOneByOne::create();
  l->setSwallowTouches(true);
  l->onTouchBegan = [this](engine::Touch* t) {
    if (t) aimAtTouch(t->getLocation());
    return true;  // always claimed, so its moves and its end come here too
  };
  l->onTouchMoved = [this](engine::Touch* t) {
    if (t) aimAtTouch(t->getLocation());
  };
  l->onTouchEnded = [this](engine::Touch*) { firing = false; };
  l->onTouchCancelled = [this](engine::Touch*) { firing = false; };
  touchListener =
      context.director().getEventDispatcher()->listen<engine::EventListener>(l, kListenerPriority);
}

void challengeModeLayer::aimAtTouch(engine::Vec2 location) {
  if (context.manager().paused) return;
  float a = 0;
  if (!aimAngle(location, a)) return;
  if (firing) {
    // Halfway each time: a dragged finger pulls the barrel after it
    // smoothly, and the two shells of a double cannon fan across the gap.
    const float r = cannonBarrel->getRotation();
    cannonBarrel->setRotation((a + r) / 2);
    spreadAngle = std::fabs((a - r) / 2);
  } else {
    cannonBarrel->setRotation(a);
    spreadAngle = 5.0f;
  }
  firing = true;
}
