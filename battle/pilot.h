#pragma once
// The ejected pilot: six jointed part bodies (head, torso, two arms, two
// legs), each drawn by its own Box2DSprite, plus the pilot's own invisible
// sensor body (this sprite, tag 10). A hit tears the joints apart.
//
// Ownership: the battle layer owns every sprite once it adds them (the
// pilot sprite first, then the parts in getParts() order), and the pilot
// keeps its parts too, so a pilot off the layer can be placed again
// (reuse); the world owns the bodies and joints. destroyJoint/destroyPilot change the world: never
// call them inside a contact callback.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>

#include "engine/ref.h"
#include "physics/box2d_sprite.h"
#include "physics/game_world.h"

class Pilot : public Box2DSprite {
 public:
  // positionPt in points (the pilot's feet; the sensor body sits half a
  // picture higher); spawnTick: the rule book's tick count now (its spawn
  // time, handed in by the battle). Null when "pilot.png" cannot be loaded.
  static Pilot* create(physics::GameWorld* world, engine::Vec2 positionPt, int32_t spawnTick);
  [[nodiscard]] bool initWithWorld(physics::GameWorld* world, engine::Vec2 positionPt, int32_t spawnTick);
  // A pilot whose bodies are gone (destroyPilot) placed again as create
  // would make it, with the same sprites: new bodies and joints, a new spin
  // and spawn time. False, with no bodies left, when it cannot be placed.
  [[nodiscard]] bool reuse(physics::GameWorld* world, engine::Vec2 positionPt, int32_t spawnTick);
  // A pilot's sprites with no bodies, made ahead for the battle's pool (and
  // placed by reuse): it draws no random number and touches no world. Null
  // when a picture cannot be loaded.
  static Pilot* createSpare();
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

  Box2DSprite* getHead() const { return head.get(); }
  Box2DSprite* getTorso() const { return torso.get(); }
  Box2DSprite* getArmLeft() const { return armLeft.get(); }
  Box2DSprite* getArmRight() const { return armRight.get(); }
  Box2DSprite* getLegLeft() const { return legLeft.get(); }
  Box2DSprite* getLegRight() const { return legRight.get(); }
  // head, torso, left arm, right arm, left leg, right leg (null when missing).
  std::array<Box2DSprite*, 6> getParts() const {
    return {head.get(), torso.get(), armLeft.get(), armRight.get(), legLeft.get(), legRight.get()};
  }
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
  // Bodies, joints, spin and spawn time at positionPt, for a new or reused pilot.
  [[nodiscard]] bool place(physics::GameWorld* world, engine::Vec2 positionPt, int32_t spawnTick);
  // `kept` is the part's sprite of an earlier placing (null: a new one).
  Box2DSprite* makePart(Box2DSprite* kept, const char* pictureFormat, int tag, b2Vec2 offsetMetres);
  // The part's sprite: `kept` looking as a new one, or a new one.
  Box2DSprite* partSprite(Box2DSprite* kept, const char* pictureFormat) const;
  [[nodiscard]] bool initSpare();
  b2RevoluteJoint* makeJoint(Box2DSprite* limb, b2Vec2 limbAnchorFrac, b2Vec2 torsoAnchorFrac, float limit);

  physics::GameWorld* world = nullptr;
  engine::RefPtr<Box2DSprite> head;
  engine::RefPtr<Box2DSprite> torso;
  engine::RefPtr<Box2DSprite> armLeft;
  engine::RefPtr<Box2DSprite> armRight;
  engine::RefPtr<Box2DSprite> legLeft;
  engine::RefPtr<Box2DSprite> legRight;
  b2RevoluteJoint* neckJoint = nullptr;
  b2RevoluteJoint* shoulderLeftJoint = nullptr;
  b2RevoluteJoint* shoulderRightJoint = nullptr;
  b2RevoluteJoint* hipLeftJoint = nullptr;
  b2RevoluteJoint* hipRightJoint = nullptr;
  uint32_t variant = 0;
  int32_t spawnTime = 0;
};
