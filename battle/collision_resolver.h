#pragma once
// Collision resolution, first half: the contacts the last physics step
// recorded in, the hits of the frame out. It changes nothing itself (no
// body, sprite or score); the battle layer then plays each hit in order
// (handleCollision).
//
// The rules: every shell, rocket and helicopter bullet that touched
// anything is hit; so is a helicopter a rocket touched, and a pilot part
// cannon fire touched. At most kMaxHits are collected, and the walk stops
// once more than three are; each record touching the cannon (read up to
// that point) costs it kLifePerRecord. Each body is listed once, in the
// order first met, so the random draws of the effects repeat run to run.
//
// How a hit becomes a kill. During the physics step (BattleWorld::step)
// only the contact record is written (ContactListener::PostSolve): nothing
// may create or destroy a body, touch a sprite or pay a score then. After
// the step, resolve() lists the hits and the battle layer plays them
// (handleCollision): a rocket that touched a helicopter is a kill there
// and then (BattleLayer::shotDownReward, with its pilot and wreck); a shell
// only knocks the helicopter about. Whether a knocked helicopter is down is
// the body sweep's call, later in the same frame (body_sweep.h). Either
// kill's coins are paid once, at the end of the frame step.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>

class ContactListener;
namespace engine {
class Node;
}

class CollisionResolver {
 public:
  static constexpr int kMaxHits = 6;
  static constexpr int32_t kLifePerRecord = 4;

  // What a hit body is, which says what playing the hit does.
  enum class HitKind : uint8_t { HeliBullet, Rocket, Helicopter, CannonShell, PilotPart, Other };
  struct Hit {
    b2Body* body = nullptr;
    engine::Node* node = nullptr;  // the body's sprite; never null in a hit
    HitKind kind = HitKind::Other;
  };
  struct Events {
    int32_t cannonDamage = 0;  // life the cannon loses this frame
    int count = 0;             // hits[0 .. count) are valid, each body once
    std::array<Hit, kMaxHits> hits{};
  };

  // Reads record.contacts[0 .. min(count, capacity)); records without both
  // fixtures or whose bodies show no sprite are skipped.
  static Events resolve(const ContactListener& record);
};
