#include "battle/battle_world.h"

#include "battle/helicopter.h"
#include "engine/log.h"
#include "physics/physics.h"
#include "rules/game_manager.h"

BattleWorld::~BattleWorld() {
  // The world goes first: it frees every body and joint and may still call
  // the listener while doing so.
  world_.reset();
}

bool BattleWorld::init(const engine::Size& winSize) {
  world_.reset();
  contacts_.clear();
  winSize_ = winSize;
  world_ = physics::createBattleWorld(&contacts_, winSize.width, GameManager::groundHeight());
  ground_ = world_->GetBodyList();  // the only body so far
  return true;
}

void BattleWorld::resize(const engine::Size& winSize) {
  winSize_ = winSize;
  physics::setGroundWidth(ground_, winSize.width);
}

b2Body* BattleWorld::addCannonBody(engine::Node* cannonSprite) {
  if (!world_) {
    engine::logWarning("battle.world", "BattleWorld: cannon body before initBox2dWorld");
    return nullptr;
  }
  return physics::createCannonBody(*world_, cannonSprite);
}

b2Body* BattleWorld::addShieldBody(engine::Node* shieldSprite) {
  if (!world_) {
    engine::logWarning("battle.world", "BattleWorld: shield body before initBox2dWorld");
    return nullptr;
  }
  return physics::createShieldBody(*world_, shieldSprite);
}

Helicopter* BattleWorld::addHelicopter(engine::Node* layer, engine::Vec2 positionPt, int wave, float speed,
                                       float density, Helicopter* spare) {
  if (!world_ || !layer) {
    engine::logWarning("battle.world", "BattleWorld: helicopter without a world or a layer");
    return nullptr;
  }
  if (spare) spare->renew();
  Helicopter* heli = spare ? spare : Helicopter::createForWave(wave);
  if (!heli) return nullptr;
  heli->setTag(tagHelicopter);
  heli->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  heli->setPosition(positionPt);
  layer->addChild(heli);
  if (Entity* e = physics::entityOf(physics::createHelicopterBody(*world_, heli, speed, density, winSize_)))
    e->flies = true;
  return heli;
}

void BattleWorld::step(float dt) {
  if (!world_) return;
  // A step's record must never hold fixtures of an earlier frame (a lost
  // battle stops its frame before the end-of-frame clear, and those bodies
  // are gone by the time it runs again).
  contacts_.clear();
  if (stepper_)
    stepper_(*world_, dt);
  else
    world_->Step(dt, 8, 1);
}

void BattleWorld::sync(b2Body* body, engine::Node* sprite) const {
  physics::syncBodyAndSprite(body, sprite, winSize_.width);
}
