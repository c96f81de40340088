#pragma once
// A copy of a Box2D world as it stands: every body (type, transform,
// velocities, damping, flags, user data), every fixture (shape,
// material, filter, sensor) and the revolute joints (the only kind the
// battle makes; another kind is counted and skipped). No contact listener:
// stepping the copy is the bare physics of the same world, with no game
// code inside the step. Box2D's sleep timers and the contacts' warm-start
// impulses are not reachable from outside, so a copy should be stepped once
// before it is measured.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

namespace flakbench {

struct WorldCopy {
  std::unique_ptr<b2World> world;
  int bodies = 0, fixtures = 0, joints = 0, skippedJoints = 0;
};

// userData maps a body of src to the user data of its copy. The default
// keeps the pointer, which is only safe while what it points to lives:
// a copy that outlives the game's sprites should carry a value instead.
using UserDataOf = uintptr_t (*)(b2Body* original);
WorldCopy copyWorld(b2World& src, UserDataOf userData = nullptr);

}  // namespace flakbench
