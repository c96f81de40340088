#pragma once
// The body sweep of the frame step: one walk over the world after the
// physics step that decides which bodies go (off screen, the hidden
// shield's, wrecks and stones come to rest, helicopters shot down), aims
// every helicopter's gun at the cannon and collects the shots it fires,
// and moves every sprite that stays to its body.
//
// It destroys nothing itself: the battle layer destroys destroyed() after
// the walk, then fires shots() and makes a pilot and a wreck for each of
// downed(). A shot-down helicopter is reported through onShotDown during
// the walk, at its place in the body list, so the reward's random draws
// come in the order they always have.
//
// How a hit becomes a kill, here: a shell's hit (resolved just before, in
// collision_resolver.h) only moves the helicopter; this walk, after the
// physics step and the collision pass of the same frame, decides it is
// down when it flies backwards or faster than 15 m/s, tilts 60 degrees or
// more, or sinks below the ground. The battle layer's onShotDown pays the
// kill (BattleLayer::shotDownReward, no remains yet); its pilot and wreck
// come after the walk. run() must not be called while the world steps,
// and onShotDown must not destroy bodies (destroyed() is for that).
//
// The cannon and the shield are placed by the game, not the world: never
// swept for where they are (a picture taller than the window puts their
// centre "above the screen"), and the shield goes only when hidden.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/types.h"

class BattleWorld;
class Helicopter;
namespace engine {
class Node;
}

class BodySweep {
 public:
  // What one walk needs to know besides the world.
  struct Frame {
    engine::Size win;          // the window, points
    float ground = 0;          // ground height, points
    engine::Vec2 cannonBase;   // where helicopters aim
    int32_t fireInterval = 0;  // the run's helicopter fire gate
    bool shieldShown = false;  // the shield's sprite is visible
  };
  struct HeliShot {
    engine::Vec2 muzzle;
    float gunRotation = 0;
    float heliRotation = 0;
  };
  struct Downed {
    engine::Vec2 position;
    float rotation = 0;
  };
  // A helicopter shot down at `position` with `rotation` degrees; its body
  // is already in destroyed().
  using ShotDown = std::function<void(Helicopter* heli, engine::Vec2 position, float rotation)>;

  // Reserves for peak load once, so a walk never allocates.
  BodySweep();

  // One walk over world's bodies. The world must not be stepping.
  void run(BattleWorld& world, const Frame& frame, const ShotDown& onShotDown);

  const std::vector<b2Body*>& destroyed() const { return destroy_; }
  const std::vector<HeliShot>& shots() const { return shots_; }
  const std::vector<Downed>& downed() const { return downed_; }

 private:
  // Turns the rotor, aims the gun and maybe fires; true when the helicopter
  // is shot down (recorded, reported, its body in destroyed()). shotIndex:
  // the shot it fired, or -1.
  bool flyHelicopter(b2Body* b, Helicopter& heli, const Frame& frame, const ShotDown& onShotDown,
                     int& shotIndex);

  std::vector<b2Body*> destroy_;
  std::vector<HeliShot> shots_;
  std::vector<Downed> downed_;
};
