#pragma once
// One body's share of the per-frame sprite/body synchronisation, inline:
// the body sweep runs it for every body of every frame, so it costs no call
// of its own. physics::syncBodyAndSprite (physics.h) is the same for callers
// that have only the body and its sprite.
#include <box2d/box2d.h>

#include <cstdint>

#include "engine/math.h"
#include "engine/node.h"
#include "physics/physics.h"
#include "rules/game_manager.h"

namespace physics {

// applyWeightlessForce for a body known to exist.
//
// The weight turned by the body's rotation, at its centre of mass: the same
// sums as GetWorldVector((0, m g)) handed to ApplyForce at GetWorldCenter(),
// without their multiplications by zero. Those only ever change the sign of
// a zero, and a zero of either sign added to Box2D's force and torque (which
// start every step at +0 and are only ever added to, so are never -0)
// leaves them as they were: bit for bit the same step.
inline void weightlessForce(b2Body& body) {
  if (body.GetType() != b2_dynamicBody || !body.IsAwake()) return;
  const float weight = body.GetMass() * GameManager::getGravity();
  const b2Rot& q = body.GetTransform().q;
  body.ApplyForceToCenter(b2Vec2(-(q.s * weight), q.c * weight), false);
}

// What the synchronisation does for each tag, one look-up per body.
inline constexpr uint8_t kSyncWeightless = 1;  // isWeightlessTag
inline constexpr uint8_t kSyncPlaced = 2;      // cannon, shield: the body follows the sprite
inline constexpr uint8_t kSyncTrail = 4;       // rocket: its trail follows
inline constexpr uint8_t kSyncTurns = 8;       // the sprite takes the body's angle (not shells, rockets)
inline constexpr int kSyncTags = tagRiderLegRight + 1;
struct SyncSteps {
  uint8_t byTag[kSyncTags] = {};
  constexpr SyncSteps() {
    for (int tag = 0; tag < kSyncTags; ++tag)
      byTag[tag] = uint8_t((isWeightlessTag(tag) ? kSyncWeightless : 0) |
                           (tag == tagCannon || tag == tagShield ? kSyncPlaced : 0) |
                           (tag == tagRocket ? kSyncTrail : 0) |
                           (tag != tagCannonShell && tag != tagRocket ? kSyncTurns : 0));
  }
};
inline constexpr SyncSteps kSyncSteps{};
constexpr uint8_t syncSteps(int tag) {
  return tag >= 0 && tag < kSyncTags ? kSyncSteps.byTag[tag] : kSyncTurns;
}

// The sprite where its body is, turned as it is. The body's own cosine and
// sine go with the angle: the sprite's transform needs no sine of its own
// (the sprite turns by -angle).
[[gnu::always_inline]] inline void placeAtBody(const b2Body& body, engine::Node& sprite, bool turn) {
  const b2Vec2& bp = body.GetPosition();
  sprite.setPosition(bp.x * PTM_RATIO, bp.y * PTM_RATIO);
  if (!turn) return;
  const b2Rot& q = body.GetTransform().q;
  sprite.setRotation(engine::radToDeg(-body.GetAngle()), q.c, -q.s);
}

// syncBodyAndSprite's steps (syncSteps of the sprite's tag), body and
// sprite never null.
[[gnu::always_inline]] inline void syncBody(b2Body& body, engine::Node& sprite, uint8_t steps,
                                            float winWidth) {
  // Most bodies (pilots' parts, wrecks, stones) only carry their sprite.
  if (steps == kSyncTurns) {
    placeAtBody(body, sprite, true);
    return;
  }
  if (steps & kSyncWeightless) weightlessForce(body);

  if (steps & kSyncPlaced) {
    // The cannon and the shield are placed by the game; their static bodies
    // just keep up. Skip the transform when nothing moved: SetTransform makes
    // the broad-phase look for new pairs.
    const engine::Vec2& p = sprite.getPosition();
    const b2Vec2 target(p.x / PTM_RATIO, p.y / PTM_RATIO);
    const b2Vec2& now = body.GetPosition();
    if (now.x != target.x || now.y != target.y) body.SetTransform(target, body.GetAngle());
  } else {
    placeAtBody(body, sprite, false);
  }

  if (steps & kSyncTrail) {
    if (auto* trail = static_cast<engine::Node*>(sprite.getUserData()))
      placeRocketTrail(&sprite, trail, winWidth);
  }

  // Shells and rockets keep the rotation they were launched with.
  if (steps & kSyncTurns) {
    const b2Rot& q = body.GetTransform().q;
    sprite.setRotation(engine::radToDeg(-body.GetAngle()), q.c, -q.s);
  }
}

}  // namespace physics
