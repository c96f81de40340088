#include "battle/body_sweep.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "battle/battle_world.h"
#include "battle/helicopter.h"
#include "battle/layout.h"
#include "engine/math.h"
#include "engine/node.h"
#include "physics/body_sync.h"
#include "physics/physics.h"

namespace {

constexpr float kRestingSpeed = 0.25f;   // m/s, wrecks and stones at rest
constexpr float kShotDownSpeed = 15.0f;  // m/s
constexpr float kShotDownTilt = 60.0f;   // degrees

// What the walk asks of each kind of body, by its tag: one look-up per body
// instead of a row of comparisons.
enum class Rest : uint8_t { Never, Wreck, Stone };
struct SweepRule {
  // Off the screen it stays: pilots (their parts fall where they will) and
  // what the game places (the cannon, the shield).
  bool staysWhenLost = false;
  // Below the ground counts as off the screen (all but helicopters, which
  // the walk brings down there instead).
  bool groundIsLost = true;
  Rest rest = Rest::Never;  // the rule that takes it once it has come to rest
};

constexpr int kRuleCount = tagRiderLegRight + 1;
constexpr std::array<SweepRule, kRuleCount> makeRules() {
  std::array<SweepRule, kRuleCount> rules{};
  for (int tag = 0; tag < kRuleCount; ++tag) {
    SweepRule& r = rules[size_t(tag)];
    r.staysWhenLost = isPilotTag(tag) || tag == tagCannon || tag == tagShield;
    r.groundIsLost = tag != tagHelicopter;
    r.rest = tag == tagWreck ? Rest::Wreck : tag == tagStone ? Rest::Stone : Rest::Never;
  }
  return rules;
}
constexpr std::array<SweepRule, kRuleCount> kRules = makeRules();
constexpr SweepRule kOtherRule{};  // a tag outside the table

inline const SweepRule& ruleOf(int tag) {
  return tag >= 0 && tag < kRuleCount ? kRules[size_t(tag)] : kOtherRule;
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
  margin_ = float(static_cast<int>(frame.win.width * layout::kHelicopterWidth * 0.5 + 10));
  ceiling_ = 2.0f * frame.win.height;  // helicopters start at most 1.13 H up
  // The screen's edges, tested against where each sprite was last placed.
  const float right = frame.win.width + margin_, left = -margin_, ground = frame.ground;
  const float winWidth = world.winSize().width;
  b2Body* const groundBody = world.ground();

  for (b2Body* b = world.world()->GetBodyList(); b; b = b->GetNext()) {
    const Entity* entity = physics::entityOf(b);
    if (!entity) continue;
    engine::Node& sprite = *entity->node;
    const int kind = entity->kind;
    const SweepRule& rule = ruleOf(kind);
    const float x = sprite.getPositionX(), y = sprite.getPositionY();
    // Far above the screen nothing comes back: shells, rockets and bullets
    // fly straight on for ever, and a shell fired straight up never crosses
    // the side margins, so without the ceiling it would stay in the world.
    const bool lost = x > right || x < left || (y < ground && rule.groundIsLost) || y > ceiling_;
    if ((lost && !rule.staysWhenLost) || (kind == tagShield && !frame.shieldShown) ||
        (rule.rest != Rest::Never && atRest(*b, rule.rest == Rest::Wreck, y, ground, groundBody))) {
      destroy_.push_back(b);
      continue;
    }
    int shotIndex = -1;
    if (entity->flies && flyHelicopter(b, static_cast<Helicopter&>(sprite), frame, onShotDown, shotIndex))
      continue;
    physics::syncBody(*b, sprite, sprite.getTag(), winWidth);
    if (shotIndex >= 0) shots_[static_cast<size_t>(shotIndex)].heliRotation = sprite.getRotation();
  }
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
