#include "battle/body_sweep.h"

#include <cmath>

#include "battle/battle_world.h"
#include "battle/helicopter.h"
#include "battle/layout.h"
#include "engine/math.h"
#include "engine/node.h"
#include "physics/physics.h"

namespace {

constexpr float kRestingSpeed = 0.25f;   // m/s, wrecks and stones at rest
constexpr float kShotDownSpeed = 15.0f;  // m/s
constexpr float kShotDownTilt = 60.0f;   // degrees

}  // namespace

BodySweep::BodySweep() {
  // Peak load is about 30 helicopters and a few hundred bodies.
  destroy_.reserve(256);
  shots_.reserve(64);
  downed_.reserve(64);
}

void BodySweep::run(BattleWorld& world, const Frame& frame, const ShotDown& onShotDown) {
  destroy_.clear();
  shots_.clear();
  downed_.clear();
  margin_ = float(static_cast<int>(frame.win.width * layout::kHelicopterWidth * 0.5 + 10));
  ceiling_ = 2.0f * frame.win.height;  // helicopters start at most 1.13 H up

  for (b2Body* b = world.world()->GetBodyList(); b; b = b->GetNext()) {
    const Entity* entity = physics::entityOf(b);
    if (!entity) continue;
    engine::Node* sprite = entity->node;
    if (goes(world, b, entity->kind, *sprite, frame)) {
      destroy_.push_back(b);
      continue;
    }
    int shotIndex = -1;
    if (auto* heli = entity->kind == tagHelicopter ? dynamic_cast<Helicopter*>(sprite) : nullptr) {
      if (flyHelicopter(b, *heli, frame, onShotDown, shotIndex)) continue;
    }
    world.sync(b, sprite);
    if (shotIndex >= 0) shots_[static_cast<size_t>(shotIndex)].heliRotation = sprite->getRotation();
  }
}

bool BodySweep::goes(const BattleWorld& world, b2Body* b, int tag, const engine::Node& sprite,
                     const Frame& frame) const {
  const float W = frame.win.width;
  const float ground = frame.ground;
  const float x = sprite.getPositionX(), y = sprite.getPositionY();
  // Far above the screen nothing comes back: shells, rockets and bullets
  // fly straight on for ever, and a shell fired straight up never crosses
  // the side margins, so without this it would stay in the world.
  const bool placed = tag == tagCannon || tag == tagShield;
  const bool lost = x > W + margin_ || x < -margin_ || (y < ground && tag != tagHelicopter) || y > ceiling_;
  if (lost && !isPilotTag(tag) && !placed) return true;
  if (tag == tagShield && !frame.shieldShown) return true;
  const b2Vec2 v = b->GetLinearVelocity();
  const bool resting = std::fabs(v.x) <= kRestingSpeed && std::fabs(v.y) <= kRestingSpeed;
  // A piece that landed on its end has its centre higher than the 20
  // points, so one lying on the ground itself goes too; one resting on
  // something else up there stays until it moves again.
  if (tag == tagWreck && resting && (y <= ground + 20 || physics::isBodyTouching(b, world.ground())))
    return true;
  return tag == tagStone && resting && y <= ground + 40;
}

bool BodySweep::flyHelicopter(b2Body* b, Helicopter& heli, const Frame& frame, const ShotDown& onShotDown,
                              int& shotIndex) {
  const float x = heli.getPositionX(), y = heli.getPositionY();
  const engine::Vec2 basePos = frame.cannonBase;
  heli.updateHelicopter();
  const float hr = heli.getRotation();
  const float a = engine::radToDeg(std::atan((y - basePos.y) / (x - basePos.x)));
  const float target = a < 0 ? std::fabs(a) : 180.0f - a;
  heli.setGunRotation(target - hr);
  if (heli.canFire(frame.fireInterval)) {
    const engine::Vec2 g = heli.getGunPosition();
    const engine::Size& s = heli.getContentSize();
    const float dx = g.x - s.width / 2, dy = g.y - s.height / 2;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float c = engine::degToRad(hr) + std::atan(std::fabs(dy) / std::fabs(dx));
    shots_.push_back({engine::Vec2(x + d * std::cos(c), y - d * std::sin(c)), heli.getGunRotation(), hr});
    shotIndex = static_cast<int>(shots_.size()) - 1;
  }
  const b2Vec2 v = b->GetLinearVelocity();
  if (std::fabs(v.y) > kShotDownSpeed || v.x > kShotDownSpeed || v.x < 0 || std::fabs(hr) >= kShotDownTilt ||
      y < frame.ground) {
    destroy_.push_back(b);
    const engine::Vec2 p(x, y);
    if (onShotDown) onShotDown(&heli, p, hr);
    downed_.push_back({p, hr});
    return true;
  }
  return false;
}
