#include "battle/helicopter.h"

#include <array>
#include <cmath>
#include <limits>

#include "battle/layout.h"
#include "engine/exact_math.h"
#include "engine/math.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {

// Rank-star slots, fractions of the reference size.
constexpr float kStarY = 0.023f;
constexpr float kStarX[3] = {0.0245f, 0.0333f, 0.0421f};

// Which picture each slot shows for a wave (null = empty slot).
struct StarRow {
  const char* slot[3];
};
constexpr const char* kStar = "star.png";
constexpr const char* kRedStar = "redStar.png";
constexpr StarRow kStarRows[9] = {
    {{nullptr, nullptr, nullptr}},  // no wave 0
    {{nullptr, kStar, nullptr}},    // 1
    {{kStar, kStar, nullptr}},      // 2
    {{kStar, kStar, nullptr}},      // 3
    {{kStar, kStar, kStar}},        // 4
    {{kStar, kStar, kStar}},        // 5
    {{kRedStar, kStar, nullptr}},   // 6
    {{kRedStar, kStar, nullptr}},   // 7
    {{kRedStar, kStar, kStar}},     // 8
};

}  // namespace

Helicopter::Helicopter() = default;
Helicopter::Helicopter(const GameContext& context) : rules_(context) {}
Helicopter::~Helicopter() = default;

Helicopter* Helicopter::create(const GameContext& context) { return engine::make(new Helicopter(context)); }

Helicopter* Helicopter::createForWave(int wave) {
  return engine::make(new Helicopter(), [wave](Helicopter& h) { return h.initWithWave(wave); });
}

bool Helicopter::init() { return rules_.getState && initWithWave(rules_.state().level); }

bool Helicopter::initWithWave(int wave) {
  if (!Node::init()) return false;
  wave_ = wave;
  lastFireTick = 0;
  fireTick = 0;
  const engine::Size R = GameManager::adjustWinSize();
  setContentSize(engine::Size(float(layout::kHelicopterWidth) * R.width, 0.078f * R.height));

  body = engine::Sprite::create("helibody.png");
  heliType = 0;
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(engine::Vec2(0, 0));
  const float bladeY = body->getContentSize().height - 0.008f * R.height;
  const engine::Vec2 leftHub(0.1f * R.width, bladeY);
  const engine::Vec2 rightHub(0.102f * R.width, bladeY);

  // Left blades hang from their bottom-right corner, right blades from
  // their bottom-left, so both meet at the hub.
  auto blade = [](const char* picture, engine::Vec2 anchor, engine::Vec2 at, uint8_t opacity) {
    engine::Sprite* s = engine::Sprite::create(picture);
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    s->setOpacity(opacity);
    return s;
  };
  bladeLeft = blade("helibladel.png", engine::Vec2(1, 0), leftHub, 255);
  bladeRight = blade("heliblader.png", engine::Vec2(0, 0), rightHub, 255);
  bladeLeftGhost = blade("helibladel.png", engine::Vec2(1, 0), leftHub, 100);
  bladeRightGhost = blade("heliblader.png", engine::Vec2(0, 0), rightHub, 64);

  propeller = engine::Sprite::create("helipropeller.png");
  propeller->setPosition(engine::Vec2(0.009f * R.width, 0.06f * R.height));

  gun = engine::Sprite::create("heligun.png");
  gun->setAnchorPoint(engine::Vec2(0, 1));
  gun->setPosition(getGunPosition());
  gun->setRotation(0);

  // Drawing order: gun and tail rotor behind the fuselage, ghosts under
  // the solid blades.
  addChild(gun);
  addChild(propeller);
  addChild(body);
  addChild(bladeLeftGhost);
  addChild(bladeRightGhost);
  addChild(bladeLeft);
  addChild(bladeRight);

  addStars();
  return true;
}

void Helicopter::addStars() {
  if (wave_ < 1 || wave_ > 8) return;
  const engine::Size R = GameManager::adjustWinSize();
  const StarRow& row = kStarRows[wave_];
  for (int i = 0; i < 3; ++i) {
    if (!row.slot[i]) continue;
    engine::Sprite* star = engine::Sprite::create(row.slot[i]);
    star->setPosition(engine::Vec2(kStarX[i] * R.width, kStarY * R.height));
    addChild(star);
  }
}

void Helicopter::renew() {
  setRotation(0);
  setScale(1);
  setOpacity(255);
  setColor(engine::Color3B(255, 255, 255));
  setVisible(true);
  setUserData(nullptr);
  lastFireTick = 0;
  fireTick = 0;
  propeller->setRotation(0);
  bladeLeft->setOpacity(255);
  bladeRight->setOpacity(255);
  bladeLeftGhost->setOpacity(100);
  bladeRightGhost->setOpacity(64);
  gun->setRotation(0);
}

namespace {
// The tail rotor turns 30 degrees a frame with no wrap, so its angle is
// 30 n after n frames, exact far below float's integer limit. The cosine
// and sine of each such angle are worked out once, from the same angle by
// the same formula as the node's own (so the bits are the same), and handed
// to the node with it: no sine per rotor a frame. An angle that is no such
// multiple, or one past the table, is worked out by the node as before.
constexpr float kRotorStep = 30.0f;
constexpr int kRotorTurnsKept = 2048;  // 34 s of frames at 60 a second
struct RotorTrig {
  float degrees = -1;  // the angle these are for; -1 before the first
  float cosine = 1, sine = 0;
};
std::array<RotorTrig, kRotorTurnsKept> rotorTrig;

void turnRotor(engine::Node& rotor) {
  const float degrees = rotor.getRotation() + kRotorStep;
  const float turns = degrees / kRotorStep;  // exact for 30 n
  if (!(turns >= 0 && turns < float(kRotorTurnsKept)) || float(int(turns)) != turns) {
    rotor.setRotation(degrees);
    return;
  }
  RotorTrig& t = rotorTrig[size_t(turns)];
  if (t.degrees != degrees) {
    const float rad = engine::degToRad(degrees);
    t = {degrees, engine::exact::cos(rad), engine::exact::sin(rad)};
  }
  rotor.setRotation(degrees, t.cosine, t.sine);
}
}  // namespace

void Helicopter::updateHelicopter() {
  turnRotor(*propeller);
  bladeLeft->setOpacity(static_cast<uint8_t>((bladeLeft->getOpacity() + 60) % 256));
  bladeRight->setOpacity(static_cast<uint8_t>((bladeRight->getOpacity() + 60) % 256));
}

engine::Vec2 Helicopter::getGunPosition() const {
  const engine::Size R = GameManager::adjustWinSize();
  return engine::Vec2(0.12f * R.width, 0.016f * R.height);
}

float Helicopter::getGunRotation() const { return gun->getRotation(); }

void Helicopter::setGunRotation(float degrees) {
  // Written so that NaN fails the test and leaves the gun alone.
  if (degrees > 0.0f && degrees < 90.0f) gun->setRotation(degrees);
}

float Helicopter::getGunRelatedAlpha() { return engine::exact::atan(7.0f / 12.0f); }

bool Helicopter::canFire() {
  return canFire(rules_.getManager ? rules_.manager().fireInterval : std::numeric_limits<int>::max());
}

bool Helicopter::canFire(int interval) {
  ++fireTick;
  // 64-bit difference: a huge or very negative interval must not overflow.
  if (static_cast<int64_t>(fireTick) - lastFireTick > interval) {
    lastFireTick = fireTick;
    return true;
  }
  return false;
}
