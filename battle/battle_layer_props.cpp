// The props of BattleLayer: falling stones, the wind storm, the shield and
// the life refill. Each use is paid through RunValues::payProp (per-run
// count first, then the bought one); a paused battle takes no prop.
#include <cstdlib>

#include "battle/acted_sprite.h"
#include "battle/battle_layer.h"
#include "battle/helicopter.h"
#include "engine/action.h"
#include "engine/game_random.h"
#include "physics/physics.h"
#include "rules/game_manager.h"

namespace {

// These values are the index actionProps switches on and the one passed to payProp and canUseProp,
// so renumbering one changes both what runs and what is charged.
enum Prop { kStones = 0, kStorm = 1, kShield = 2, kRestore = 3 };

}  // namespace

void BattleLayer::actionProps(int index) {
  switch (index) {
    case kStones:
      fallStones();
      break;
    case kStorm:
      windStorm();
      break;
    case kShield:
      shieldProtect();
      break;
    case kRestore:
      restoreLife();
      break;
    default:
      break;
  }
}

void BattleLayer::fallStones() {
  // The order matters: payProp charges as it answers, so the pause test must stop the expression
  // before it.
  if (context.manager().paused || !run().payProp(kStones)) return;
  for (int i = 0; i < 3; ++i) {
    engine::RefPtr<ActedSprite> stone =
        pools_.stone(engine::gameRand() % 2 == 1 ? "stone2.png" : "stone1.png");
    if (!stone) continue;
    stone->setPosition(0.4f * win_.width, (0.9f + 0.05f * float(i)) * win_.height);
    stone->setTag(tagStone);
    stone->setRotation(15.0f * float(i));
    stone->play();  // its turn to 90 degrees starts from there
    addChild(stone.get());
    // The body takes its place from the sprite, so the position has to be set by now. For i = 0,
    // 1, 2 the launch is (0, -3), (-6, -6) and (-12, -9) m/s: higher stones start faster and
    // further leftward.
    addStoneInBox2d(stone.get(), -6.0f * float(i), -3.0f - 3.0f * float(i));
  }
  if (hud) hud->updatePropMenu();
  context.playEffect("audio/stone.mp3");
}

void BattleLayer::addStoneInBox2d(engine::Sprite* sprite, float vx, float vy) {
  if (!sprite || !world()) return;
  physics::createBody(*world(), BodyKind::Stone, sprite, sprite->getPosition(),
                      physics::boxShape(sprite->getContentSize()), b2Vec2(vx, vy));
}

void BattleLayer::windStorm() {
  // Nothing is paid here. Repeated requests before doWindStorm runs merge into one storm, charged
  // once.
  if (!context.manager().paused) windPending = true;
}

void BattleLayer::doWindStorm() {
  if (!windPending || !world() || !run().canUseProp(kStorm)) return;
  windPending = false;
  run().payProp(kStorm);
  const float g = GameManager::getGravity();
  for (b2Body* b = world()->GetBodyList(); b; b = b->GetNext()) {
    if (physics::tagOf(b) != tagHelicopter) continue;
    const engine::Node* sprite = physics::spriteOf(b);
    // Both draws happen for every helicopter, asleep or not, so the random
    // sequence does not depend on which bodies sleep.
    const int r1 = engine::gameRand();
    const int r2 = engine::gameRand();
    if (b->GetType() != b2_dynamicBody || !b->IsAwake()) continue;
    // Scales a draw to 0.2 to 1.0 in fifths: 7 % 5 + 1 = 3 gives 0.6.
    const float k1 = float(r1 % 5 + 1) / 5.0f;
    const float k2 = float(r2 % 5 + 1) / 5.0f;
    const float m = b->GetMass();
    // The push grows with distance from the left edge and with height. The mass factor makes the
    // acceleration independent of the helicopter's mass; at mid-width with k1 = 1 the first
    // component is half of m * g.
    const b2Vec2 local(-(sprite->getPositionX() / win_.width) * k1 * m * g,
                       (sprite->getPositionY() / win_.height) * k2 * m * g);
    // The vector is in the body's own axes, so a tilted helicopter is pushed along its tilt. The
    // point lies off the body's origin, so the force can also turn it.
    b->ApplyForce(b->GetWorldVector(local), b->GetWorldPoint(b2Vec2(1.0f, 0.0f)), false);
  }
  if (hud) hud->updatePropMenu();
  context.playEffect("audio/wind.mp3");
}

void BattleLayer::shieldProtect() {
  // A visible shield refuses a second use before payProp, so it costs nothing.
  if (context.manager().paused || shieldSprite->isVisible() || !run().payProp(kShield)) return;
  shieldSprite->setVisible(true);
  // The sprite stays visible for the whole 0.5 + 4 + 0.5 = 5 seconds, fades included.
  shieldSprite->runAction(engine::Sequence::create(
      {engine::FadeTo::create(0.5f, 160), engine::DelayTime::create(4.0f), engine::FadeTo::create(0.5f, 0),
       engine::CallFuncN::create([this](engine::Node* n) { shieldTimeOut(n); })}));
  addCannonShieldInBox2d();
  if (hud) hud->updatePropMenu();
}

// Hiding the sprite is what lets shieldProtect accept another use; opacity 0 alone would not.
void BattleLayer::shieldTimeOut(engine::Node*) { shieldSprite->setVisible(false); }

void BattleLayer::restoreLife() {
  if (context.manager().paused || !run().payProp(kRestore)) return;
  // Life is set, not added to: 2 left of 10 becomes 10, never 12.
  cannonLife = run().fullLife();
  if (hud) {
    hud->updatePropMenu();
    hud->numFiredChanged(waveScore, cannonLife, hudClock());
  }
}
