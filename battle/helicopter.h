#pragma once
// The enemy helicopter: a plain node holding the fuselage, two rotor blades
// with two translucent copies, the tail rotor, the gun and the rank stars,
// plus the fire-rate counters. It knows nothing of physics; the battle
// layers give it a body (BattleWorld::addHelicopter) and move it.
//
// Layout is computed from GameManager::adjustWinSize() (960 x 640), not the
// real window, so a helicopter looks the same on every screen. The node
// faces +x; child positions are local (origin bottom-left of the content box).
#include "engine/node.h"
#include "engine/sprite.h"
#include "rules/game_context.h"

class Helicopter : public engine::Node {
 public:
  // Builds the parts with the stars of the context's saved level
  // (GameState::level) and keeps the context for canFire() (the rules'
  // form; the battle hands its wave in through createForWave).
  static Helicopter* create(const GameContext& context);
  // Same, with the stars of an explicit wave and no rule book of its own.
  static Helicopter* createForWave(int wave);

  // initWithWave of the kept context's saved level; false without a context.
  [[nodiscard]] bool init() override;
  [[nodiscard]] bool initWithWave(int wave);
  ~Helicopter() override;

  // Rank stars of `wave`; called once by initialisation.
  void addStars();
  // A helicopter taken back from the battle's pool, made as initialisation
  // leaves a new one, with the parts (and stars) it has: level, facing +x,
  // unscaled, untinted, shown, no user data, rotor and gun at rest, the
  // fire counters at 0. Its place, tag and anchor are the caller's, as for
  // a new one; its actions and timers went when it left the layer.
  void renew();
  // The wave whose stars it wears.
  int wave() const { return wave_; }

  // One step of the rotor animation: tail rotor +30 degrees, the two solid
  // blades' opacity +60 modulo 256.
  void updateHelicopter();

  // Gun pivot in the helicopter's local coordinates.
  engine::Vec2 getGunPosition() const;
  // Degrees clockwise from the helicopter's +x axis.
  float getGunRotation() const;
  // Applied only when 0 < degrees < 90; anything else (NaN too) is ignored.
  void setGunRotation(float degrees);
  // Angle (radians) of the muzzle off the gun's axis, seen from the pivot.
  static float getGunRelatedAlpha();

  // Fire-rate gate with the fireInterval of the kept context's GameManager,
  // read on each call (the rules' form; the battle's sweep hands its run's
  // interval to canFire(interval)). A helicopter made without a context
  // (createForWave) counts the call and never fires through it.
  bool canFire();
  // Fire-rate gate with an explicit interval: true on the call where more
  // than `interval` calls have passed since the last granted one.
  bool canFire(int interval);

  int getHeliType() const { return heliType; }

  engine::Sprite* getBladeLeft() const { return bladeLeft; }
  engine::Sprite* getBladeRight() const { return bladeRight; }
  engine::Sprite* getBladeLeftGhost() const { return bladeLeftGhost; }
  engine::Sprite* getBladeRightGhost() const { return bladeRightGhost; }
  engine::Sprite* getPropeller() const { return propeller; }
  engine::Sprite* getGun() const { return gun; }
  engine::Sprite* getBody() const { return body; }
  int getFireTick() const { return fireTick; }
  int getLastFireTick() const { return lastFireTick; }

 protected:
  Helicopter();
  explicit Helicopter(const GameContext& context);

 private:
  engine::Sprite* bladeLeft = nullptr;
  engine::Sprite* bladeRight = nullptr;
  engine::Sprite* propeller = nullptr;
  engine::Sprite* gun = nullptr;
  engine::Sprite* body = nullptr;
  int lastFireTick = 0;
  int fireTick = 0;
  int heliType = 0;
  engine::Sprite* bladeLeftGhost = nullptr;
  engine::Sprite* bladeRightGhost = nullptr;
  int wave_ = 0;       // the level whose stars this helicopter wears
  GameContext rules_;  // create()'s context; empty for createForWave
};
