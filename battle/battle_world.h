#pragma once
// The physics of one battle: the world, its ground and its contact record,
// owned together so the world always dies before the listener it calls.
// Both battle layers hold one of these; their initBox2dWorld,
// addCannonInBox2d, addCannonShieldInBox2d and addTargetInBox2d are thin
// calls into it.
#include <box2d/box2d.h>

#include <memory>

#include "engine/types.h"
#include "physics/contact_listener.h"
#include "physics/game_world.h"

namespace engine {
class Node;
}
class Helicopter;

class BattleWorld {
 public:
  BattleWorld() = default;
  ~BattleWorld();  // world first (frees every body and joint), then the record
  BattleWorld(const BattleWorld&) = delete;
  BattleWorld& operator=(const BattleWorld&) = delete;

  // initBox2dWorld: world with gravity, sleeping, continuous collision, the
  // ground along the window (winSize in points) and the contact record.
  // Calling it again replaces the old world (every body in it is freed).
  [[nodiscard]] bool init(const engine::Size& winSize);

  // The window changed size: the ground spans the new width and what is
  // derived from winSize follows; every body keeps its place. Not inside
  // a step.
  void resize(const engine::Size& winSize);

  physics::GameWorld* world() const { return world_.get(); }
  ContactListener& contacts() { return contacts_; }
  b2Body* ground() const { return ground_; }
  const engine::Size& winSize() const { return winSize_; }

  // addCannonInBox2d / addCannonShieldInBox2d.
  b2Body* addCannonBody(engine::Node* cannonSprite);
  b2Body* addShieldBody(engine::Node* shieldSprite);

  // addTargetInBox2d, shared by both modes: a helicopter (tag 1, anchor
  // centre, at positionPt) added to `layer`, with its body moving at
  // `speed` m/s along +x and fixture density `density`, wearing the stars
  // of `wave`. `spare` (off any
  // layer, from the battle's pool) is renewed and flies instead of a new
  // one when given. Null when the helicopter cannot be built.
  Helicopter* addHelicopter(engine::Node* layer, engine::Vec2 positionPt, int wave, float speed,
                            float density, Helicopter* spare = nullptr);

  // One physics step: Step(dt, 8, 1). Not for use inside a contact callback.
  void step(float dt);

  // Measuring programs time the battle's own world step through this: when
  // set, step() calls it in place of Step(dt, 8, 1), and it must make that
  // same call (once) on the world it is given. Null (the default) in the game.
  using Stepper = void (*)(b2World& world, float dt);
  static void setStepper(Stepper s) { stepper_ = s; }

  // Sprite/body synchronisation for one body (see physics::syncBodyAndSprite).
  void sync(b2Body* body, engine::Node* sprite) const;

 private:
  ContactListener contacts_;
  std::unique_ptr<physics::GameWorld> world_;
  b2Body* ground_ = nullptr;
  engine::Size winSize_;
  static inline Stepper stepper_ = nullptr;
};
