#include "battle/body_sweep.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "battle/battle_world.h"
#include "battle/helicopter.h"
#include "battle/layout.h"
#include "engine/exact_math.h"
#include "engine/math.h"
#include "engine/node.h"
#include "physics/body_sync.h"
#include "physics/physics.h"

namespace {

constexpr float kRestingSpeed = 0.25f;   // m/s, wrecks and stones at rest
constexpr float kShotDownSpeed = 15.0f;  // m/s
constexpr float kShotDownTilt = 60.0f;   // degrees

// What the walk does with each kind of body, by its tag: one look-up per
// body for both the sweep's rule and the sync's steps, and one test that
// lets the bodies that can never be swept (pilots' parts, the cannon) skip
// the sweep's tests altogether.
enum Check : uint8_t {
  kLosable = 1,     // off the screen it goes (not pilots, whose parts fall
                    // where they will, nor what the game places)
  kGroundLost = 2,  // below the ground counts as off the screen (all but
                    // helicopters, which the walk brings down there instead)
  kRestWreck = 4,   // goes once at rest (the wreck's rule)
  kRestStone = 8,   // goes once at rest (the stone's rule)
  kShieldKind = 16  // goes while the shield is hidden
};
struct Plan {
  uint8_t checks = kLosable | kGroundLost;  // Check bits; 0: never swept
  uint8_t sync = 0;                         // physics::syncSteps of the same tag
};

constexpr int kRuleCount = tagRiderLegRight + 1;
constexpr std::array<Plan, kRuleCount> makePlans() {
  std::array<Plan, kRuleCount> plans{};
  for (int tag = 0; tag < kRuleCount; ++tag) {
    Plan& p = plans[size_t(tag)];
    const bool stays = isPilotTag(tag) || tag == tagCannon || tag == tagShield;
    p.checks = uint8_t((stays ? 0 : kLosable) | (tag != tagHelicopter ? kGroundLost : 0) |
                       (tag == tagWreck ? kRestWreck : 0) | (tag == tagStone ? kRestStone : 0) |
                       (tag == tagShield ? kShieldKind : 0));
    if (stays && tag != tagShield) p.checks = 0;  // nothing else to test
    p.sync = physics::syncSteps(tag);
  }
  return plans;
}
constexpr std::array<Plan, kRuleCount> kPlans = makePlans();
// A tag outside the table: swept like a shot, synced with its angle.
constexpr Plan kOtherPlan{kLosable | kGroundLost, physics::syncSteps(-1)};

inline const Plan& planOf(int tag) {
  return static_cast<unsigned>(tag) < unsigned(kRuleCount) ? kPlans[size_t(tag)] : kOtherPlan;
}

// True when a wreck piece (wreck) or a stone has come to rest where it
// goes: y is its sprite's height, ground the ground's, in points.
[[gnu::always_inline]] inline bool atRest(b2Body& b, bool wreck, float y, float ground,
                                          const b2Body* groundBody) {
  const b2Vec2 v = b.GetLinearVelocity();
  if (!(std::fabs(v.x) <= kRestingSpeed && std::fabs(v.y) <= kRestingSpeed)) return false;
  // A wreck piece that landed on its end has its centre higher than the 20
  // points, so one lying on the ground itself goes too; one resting on
  // something else up there stays until it moves again.
  if (wreck) return y <= ground + 20 || physics::isBodyTouching(&b, groundBody);
  return y <= ground + 40;
}

}  // namespace

BodySweep::BodySweep() {
  // Peak load is about 30 helicopters and a few hundred bodies; four times
  // that still fits.
  destroy_.reserve(1024);
  shots_.reserve(256);
  downed_.reserve(256);
}

void BodySweep::run(BattleWorld& world, const Frame& frame, const ShotDown& onShotDown) {
  destroy_.clear();
  shots_.clear();
  downed_.clear();
  const float margin = float(static_cast<int>(frame.win.width * layout::kHelicopterWidth * 0.5 + 10));
  // Far above the screen nothing comes back: shells, rockets and bullets
  // fly straight on for ever, and a shell fired straight up never crosses
  // the side margins, so without the ceiling it would stay in the world.
  const float ceiling = 2.0f * frame.win.height;  // helicopters start at most 1.13 H up
  // The screen's edges, tested against where each sprite was last placed.
  const float right = frame.win.width + margin, left = -margin, ground = frame.ground;
  const float winWidth = world.winSize().width;
  const bool shieldHidden = !frame.shieldShown;
  b2Body* const groundBody = world.ground();

  for (b2Body* b = world.world()->GetBodyList(); b; b = b->GetNext()) {
    const Entity* entity = physics::entityOf(b);
    if (!entity) continue;
    engine::Node& sprite = *entity->node;
    const int kind = entity->kind;
    const Plan& plan = planOf(kind);
    if (const uint8_t checks = plan.checks) {
      const float x = sprite.getPositionX(), y = sprite.getPositionY();
      const bool lost = (checks & kLosable) &&
                        (x > right || x < left || y > ceiling || (y < ground && (checks & kGroundLost)));
      if (lost || ((checks & kShieldKind) && shieldHidden) ||
          ((checks & (kRestWreck | kRestStone)) && atRest(*b, checks & kRestWreck, y, ground, groundBody))) {
        destroy_.push_back(b);
        continue;
      }
    }
    // The sync follows the sprite's tag, which is the body's kind unless
    // the sprite was given another since.
    const int tag = sprite.getTag();
    const uint8_t steps = tag == kind ? plan.sync : physics::syncSteps(tag);
    if (!entity->flies) {
      physics::syncBody(*b, sprite, steps, winWidth);
      continue;
    }
    int shotIndex = -1;
    if (flyHelicopter(b, static_cast<Helicopter&>(sprite), frame, onShotDown, shotIndex)) continue;
    physics::syncBody(*b, sprite, steps, winWidth);
    if (shotIndex >= 0) shots_[static_cast<size_t>(shotIndex)].heliRotation = sprite.getRotation();
  }
}

bool BodySweep::flyHelicopter(b2Body* b, Helicopter& heli, const Frame& frame, const ShotDown& onShotDown,
                              int& shotIndex) {
  const float x = heli.getPositionX(), y = heli.getPositionY();
  const engine::Vec2 basePos = frame.cannonBase;
  heli.updateHelicopter();
  const float hr = heli.getRotation();
  const float a = engine::radToDeg(engine::exact::atan((y - basePos.y) / (x - basePos.x)));
  const float target = a < 0 ? std::fabs(a) : 180.0f - a;
  heli.setGunRotation(target - hr);
  if (heli.canFire(frame.fireInterval)) {
    const engine::Vec2 g = heli.getGunPosition();
    const engine::Size& s = heli.getContentSize();
    const float dx = g.x - s.width / 2, dy = g.y - s.height / 2;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float c = engine::degToRad(hr) + engine::exact::atan(std::fabs(dy) / std::fabs(dx));
    shots_.push_back({engine::Vec2(x + d * engine::exact::cos(c), y - d * engine::exact::sin(c)),
                      heli.getGunRotation(), hr});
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
