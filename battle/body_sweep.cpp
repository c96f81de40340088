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
  const float W = frame.win.width;
  const float ground = frame.ground;
  const float margin = float(static_cast<int>(W * layout::kHelicopterWidth * 0.5 + 10));
  const float ceiling = 2.0f * frame.win.height;  // helicopters start at most 1.13 H up
  const engine::Vec2 basePos = frame.cannonBase;
  const int32_t fireInterval = frame.fireInterval;

  for (b2Body* b = world.world()->GetBodyList(); b; b = b->GetNext()) {
    engine::Node* sprite = physics::spriteOf(b);
    if (!sprite) continue;
    const b2Vec2 v = b->GetLinearVelocity();
    const int tag = sprite->getTag();
    const float x = sprite->getPositionX(), y = sprite->getPositionY();

    // Far above the screen nothing comes back: shells, rockets and bullets
    // fly straight on for ever, and a shell fired straight up never crosses
    // the side margins, so without this it would stay in the world.
    const bool placed = tag == tagCannon || tag == tagShield;
    const bool lost = x > W + margin || x < -margin || (y < ground && tag != tagHelicopter) || y > ceiling;
    if (lost && !isPilotTag(tag) && !placed) {
      destroy_.push_back(b);
      continue;
    }
    if (tag == tagShield && !frame.shieldShown) {
      destroy_.push_back(b);
      continue;
    }
    const bool resting = std::fabs(v.x) <= kRestingSpeed && std::fabs(v.y) <= kRestingSpeed;
    // A piece that landed on its end has its centre higher than the 20
    // points, so one lying on the ground itself goes too; one resting on
    // something else up there stays until it moves again.
    if (tag == tagWreck && resting && (y <= ground + 20 || physics::isBodyTouching(b, world.ground()))) {
      destroy_.push_back(b);
      continue;
    }
    if (tag == tagStone && resting && y <= ground + 40) {
      destroy_.push_back(b);
      continue;
    }

    int shotIndex = -1;
    if (tag == tagHelicopter) {
      auto* heli = static_cast<Helicopter*>(sprite);
      heli->updateHelicopter();
      const float hr = heli->getRotation();
      const float a = engine::radToDeg(std::atan((y - basePos.y) / (x - basePos.x)));
      const float target = a < 0 ? std::fabs(a) : 180.0f - a;
      heli->setGunRotation(target - hr);
      if (heli->canFire(fireInterval)) {
        const engine::Vec2 g = heli->getGunPosition();
        const engine::Size& s = heli->getContentSize();
        const float dx = g.x - s.width / 2, dy = g.y - s.height / 2;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float c = engine::degToRad(hr) + std::atan(std::fabs(dy) / std::fabs(dx));
        shots_.push_back(
            {engine::Vec2(x + d * std::cos(c), y - d * std::sin(c)), heli->getGunRotation(), hr});
        shotIndex = static_cast<int>(shots_.size()) - 1;
      }
      if (std::fabs(v.y) > kShotDownSpeed || v.x > kShotDownSpeed || v.x < 0 ||
          std::fabs(hr) >= kShotDownTilt || y < ground) {
        destroy_.push_back(b);
        const engine::Vec2 p(x, y);
        if (onShotDown) onShotDown(heli, p, hr);
        downed_.push_back({p, hr});
        continue;
      }
    }

    world.sync(b, sprite);
    if (shotIndex >= 0) shots_[static_cast<size_t>(shotIndex)].heliRotation = sprite->getRotation();
  }
}
