#pragma once
// The ejected pilot: six jointed part bodies (head, torso, two arms, two
// legs), each drawn by its own Box2DSprite, plus the pilot's own invisible
// sensor body (this sprite, tag 10). A hit tears the joints apart.
//
// Ownership: the battle layer owns every sprite once it adds them (the
// pilot sprite first, then the parts in getParts() order); the world owns
// the bodies and joints. destroyJoint/destroyPilot change the world: never
// call them inside a contact callback.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>

#include "physics/box2d_sprite.h"
#include "physics/game_world.h"

class Pilot : public Box2DSprite {
 public:
  // positionPt in points (the pilot's feet; the sensor body sits half a
  // picture higher). Null when "pilot.png" cannot be loaded.
  static Pilot* create(physics::GameWorld* world, engine::Vec2 positionPt);
  [[nodiscard]] bool initWithWorld(physics::GameWorld* world, engine::Vec2 positionPt);
  ~Pilot() override;

  void createBodyAtLocation(engine::Vec2 positionPt);
  void createRider();
  void createRiderHead();
  void createRiderBody();
  void createRiderArmLeft();
  void createRiderArmRight();
  void createRiderLegLeft();
  void createRiderlegRight();

  // Breaks every joint still there and gives each part the loose-limb
  // fixture. True if at least one joint was there.
  bool destroyJoint();
  // Replaces the part's first fixture with the loose-limb one (mask 0x0107).
  void resetFixture(Box2DSprite* part);
  // Removes every joint and body of the pilot from the world; sprites stay.
  void destroyPilot();

  Box2DSprite* getHead() const { return head; }
  Box2DSprite* getTorso() const { return torso; }
  Box2DSprite* getArmLeft() const { return armLeft; }
  Box2DSprite* getArmRight() const { return armRight; }
  Box2DSprite* getLegLeft() const { return legLeft; }
  Box2DSprite* getLegRight() const { return legRight; }
  // head, torso, left arm, right arm, left leg, right leg (null when missing).
  std::array<Box2DSprite*, 6> getParts() const { return {head, torso, armLeft, armRight, legLeft, legRight}; }
  // neck, left shoulder, right shoulder, left hip, right hip (null once gone).
  std::array<b2RevoluteJoint*, 5> getJoints() const {
    return {neckJoint, shoulderLeftJoint, shoulderRightJoint, hipLeftJoint, hipRightJoint};
  }
  bool isJointed() const;
  uint32_t getVariant() const { return variant; }
  int32_t getSpawnTime() const { return spawnTime; }
  // The battle's pilot expiry uses this; tests move it back in time.
  void setSpawnTime(int32_t t) { spawnTime = t; }

 protected:
  Pilot() = default;

 private:
  Box2DSprite* makePart(const char* pictureFormat, int tag, b2Vec2 offsetMetres);
  b2RevoluteJoint* makeJoint(Box2DSprite* limb, b2Vec2 limbAnchorFrac, b2Vec2 torsoAnchorFrac, float limit);

  physics::GameWorld* world = nullptr;
  Box2DSprite* head = nullptr;
  Box2DSprite* torso = nullptr;
  Box2DSprite* armLeft = nullptr;
  Box2DSprite* armRight = nullptr;
  Box2DSprite* legLeft = nullptr;
  Box2DSprite* legRight = nullptr;
  b2RevoluteJoint* neckJoint = nullptr;
  b2RevoluteJoint* shoulderLeftJoint = nullptr;
  b2RevoluteJoint* shoulderRightJoint = nullptr;
  b2RevoluteJoint* hipLeftJoint = nullptr;
  b2RevoluteJoint* hipRightJoint = nullptr;
  uint32_t variant = 0;
  int32_t spawnTime = 0;
};
