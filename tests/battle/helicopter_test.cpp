// The helicopter: layout from the fixed reference size, rank stars, rotor
// animation, gun limits and the fire-rate gate.
#include "battle/helicopter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/sprite.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace {

// Builds helicopters without a physics world and reads back their children, angles and counters.
// Most come from make(), which passes an explicit wave; two tests go through sharedGameContext()
// and write the shared game state or game manager first. Opacity, gun angle and fire tick build up
// inside each helicopter, so a sequence starts on a new one and the order of calls matters.
class HelicopterTest : public flaktest::GameFixture {
 protected:
  // Returns a borrowed pointer whose reference sits in held. Nothing checks for null here, so a
  // test that needs the object asserts it.
  Helicopter* make(int wave) {
    Helicopter* h = Helicopter::createForWave(wave);
    held.emplace_back(h);
    return h;
  }
  std::vector<engine::RefPtr<Helicopter>> held;
};

// The cast is unchecked: pass only nodes that really are sprites, such as the stars.
std::string fileOf(engine::Node* n) { return static_cast<engine::Sprite*>(n)->getFileName(); }

TEST_F(HelicopterTest, PartsAreLaidOutFromTheReferenceSizeInDrawingOrder) {
  Helicopter* h = make(1);
  ASSERT_NE(h, nullptr);
  // 0.157 of 960 and 0.078 of 640.
  EXPECT_FLOAT_EQ(h->getContentSize().width, 150.72f);
  EXPECT_FLOAT_EQ(h->getContentSize().height, 49.92f);

  const auto& kids = h->getChildren();
  ASSERT_GE(kids.size(), 7u);
  // Children of equal depth draw in the order they were added, so the gun lies behind the fuselage
  // and each ghost blade behind its solid twin.
  const engine::Node* order[] = {
      h->getGun(),       h->getPropeller(), h->getBody(), h->getBladeLeftGhost(), h->getBladeRightGhost(),
      h->getBladeLeft(), h->getBladeRight()};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(kids[i], order[i]) << "child " << i;

  EXPECT_EQ(h->getGun()->getAnchorPoint(), engine::Vec2(0, 1));
  // Fractions of 960 x 640 again: 0.12 and 0.016 for the gun, 0.009 and 0.06 for the propeller.
  EXPECT_FLOAT_EQ(h->getGun()->getPositionX(), 115.2f);
  EXPECT_FLOAT_EQ(h->getGun()->getPositionY(), 10.24f);
  EXPECT_FLOAT_EQ(h->getGunRotation(), 0.0f);
  EXPECT_EQ(h->getGunPosition(), h->getGun()->getPosition());
  EXPECT_FLOAT_EQ(h->getPropeller()->getPositionX(), 8.64f);
  EXPECT_FLOAT_EQ(h->getPropeller()->getPositionY(), 38.4f);
  EXPECT_EQ(h->getPropeller()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(h->getBody()->getAnchorPoint(), engine::Vec2(0, 0));
  EXPECT_EQ(h->getBody()->getPosition(), engine::Vec2(0, 0));

  // Blades hang from the hub just under the top of the fuselage picture.
  const float hub = h->getBody()->getContentSize().height - 5.12f;
  // Left blades are anchored at their right end and right blades at their left end, so both reach
  // outward from the hub. A ghost shares its twin's place and differs only in opacity.
  struct Blade {
    engine::Sprite* s;
    const char* file;
    float x;
    engine::Vec2 anchor;
    int opacity;
  } blades[] = {{h->getBladeLeft(), "helibladel.png", 96.0f, {1, 0}, 255},
                {h->getBladeLeftGhost(), "helibladel.png", 96.0f, {1, 0}, 100},
                {h->getBladeRight(), "heliblader.png", 97.92f, {0, 0}, 255},
                {h->getBladeRightGhost(), "heliblader.png", 97.92f, {0, 0}, 64}};
  for (const Blade& b : blades) {
    EXPECT_NE(b.s->getFileName().find(b.file), std::string::npos) << b.s->getFileName();
    EXPECT_FLOAT_EQ(b.s->getPositionX(), b.x) << b.file;
    EXPECT_NEAR(b.s->getPositionY(), hub, 1e-4) << b.file;
    EXPECT_EQ(b.s->getAnchorPoint(), b.anchor) << b.file;
    EXPECT_EQ(b.s->getOpacity(), b.opacity) << b.file;
  }
  EXPECT_EQ(h->getHeliType(), 0);
}

TEST_F(HelicopterTest, RankStarsByWave) {
  const float x1 = 23.52f, x2 = 31.968f, x3 = 40.416f;
  struct Star {
    float x;
    const char* file;
  };
  // A single star takes the middle slot x2; x1 joins at wave 2 and x3 at wave 4. At wave 6 the
  // first star turns red and the count drops back to two. The waves tried outside 1 to 8 wear
  // none.
  struct Case {
    int wave;
    std::vector<Star> stars;
  } cases[] = {
      {-1, {}},
      {0, {}},
      {1, {{x2, "star.png"}}},
      {2, {{x1, "star.png"}, {x2, "star.png"}}},
      {3, {{x1, "star.png"}, {x2, "star.png"}}},
      {4, {{x1, "star.png"}, {x2, "star.png"}, {x3, "star.png"}}},
      {5, {{x1, "star.png"}, {x2, "star.png"}, {x3, "star.png"}}},
      {6, {{x1, "redStar.png"}, {x2, "star.png"}}},
      {7, {{x1, "redStar.png"}, {x2, "star.png"}}},
      {8, {{x1, "redStar.png"}, {x2, "star.png"}, {x3, "star.png"}}},
      {9, {}},
      {42, {}},
  };
  for (const Case& c : cases) {
    Helicopter* h = make(c.wave);
    const auto& kids = h->getChildren();
    // Stars come after the seven fixed parts: wave 4 gives 7 + 3 = 10 children, its stars being
    // children 7 to 9.
    ASSERT_EQ(kids.size(), 7 + c.stars.size()) << "wave " << c.wave;
    for (size_t i = 0; i < c.stars.size(); ++i) {
      engine::Node* s = kids[7 + i];
      EXPECT_NEAR(s->getPositionX(), c.stars[i].x, 1e-4) << "wave " << c.wave << " star " << i;
      EXPECT_NEAR(s->getPositionY(), 14.72f, 1e-4);
      const std::string f = fileOf(s);
      // "star.png" is a suffix of "redStar.png": compare the whole name.
      EXPECT_EQ(f.substr(f.find_last_of('/') + 1), c.stars[i].file) << "wave " << c.wave << " star " << i;
    }
  }
}

TEST_F(HelicopterTest, StarsComeFromTheSavedWaveOfTheContext) {
  // Set before create(), which adds the stars while building: wave 6 has two, hence 9 children.
  GameState::sharedGameState()->level = 6;
  Helicopter* h = Helicopter::create(sharedGameContext());
  ASSERT_NE(h, nullptr);
  held.emplace_back(h);
  EXPECT_EQ(h->getChildren().size(), 9u);
  EXPECT_EQ(h->wave(), 6);
  EXPECT_EQ(Helicopter::create(GameContext{}), nullptr) << "no context, no saved wave to wear";
}

TEST_F(HelicopterTest, RotorAnimation) {
  // n steps from full opacity: (255 + 60 n) mod 256; the ghosts never change.
  const int expected[] = {255, 59, 119, 179, 239, 43, 103};
  // Each round checks before it steps, so n = 0 is the untouched state. 255 + 60 = 315, less 256,
  // is 59; later 239 + 60 wraps to 43.
  Helicopter* h = make(1);
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(h->getBladeLeft()->getOpacity(), expected[n]) << n << " steps";
    EXPECT_EQ(h->getBladeRight()->getOpacity(), expected[n]) << n << " steps";
    EXPECT_FLOAT_EQ(h->getPropeller()->getRotation(), 30.0f * n);
    h->updateHelicopter();
  }
  EXPECT_EQ(h->getBladeLeftGhost()->getOpacity(), 100);
  EXPECT_EQ(h->getBladeRightGhost()->getOpacity(), 64);
  // Seven steps above and twenty here make 27, so the angle must read 810 degrees.
  for (int i = 0; i < 20; ++i) h->updateHelicopter();
  EXPECT_FLOAT_EQ(h->getPropeller()->getRotation(), 30.0f * 27) << "no wrap";
}

TEST_F(HelicopterTest, GunTurnsOnlyStrictlyBetweenZeroAndNinety) {
  struct Case {
    float asked;
    bool applied;
  } cases[] = {{0.0f, false},
               {90.0f, false},
               {-10.0f, false},
               {-0.0f, false},
               {std::numeric_limits<float>::quiet_NaN(), false},
               {std::numeric_limits<float>::infinity(), false},
               {0.5f, true},
               {89.9f, true},
               {45.0f, true}};
  Helicopter* h = make(1);
  // Starting from 30 instead of the initial 0 makes a wrongly accepted 0 visible.
  h->setGunRotation(30.0f);
  for (const Case& c : cases) {
    // Read anew each round, because an accepted angle becomes the next starting point.
    const float before = h->getGunRotation();
    h->setGunRotation(c.asked);
    EXPECT_FLOAT_EQ(h->getGunRotation(), c.applied ? c.asked : before) << c.asked;
  }
}

TEST_F(HelicopterTest, GunRelatedAlphaIsTheMuzzleAngle) {
  EXPECT_NEAR(Helicopter::getGunRelatedAlpha(), 0.5280744f, 1e-6);
  EXPECT_FLOAT_EQ(make(3)->getGunRelatedAlpha(), Helicopter::getGunRelatedAlpha());
}

// Returns the granted calls, numbered from 1. Refused calls count as ticks too, so the numbers
// hold only for a new helicopter.
std::vector<int> grantedCalls(Helicopter* h, int interval, int calls) {
  std::vector<int> granted;
  for (int i = 1; i <= calls; ++i)
    if (h->canFire(interval)) granted.push_back(i);
  return granted;
}

TEST_F(HelicopterTest, FireGateSequences) {
  // A shot needs more than interval ticks since the last one: 15 - 0 > 14, then 30 - 15 > 14.
  EXPECT_EQ(grantedCalls(make(1), 14, 45), (std::vector<int>{15, 30, 45}));
  EXPECT_EQ(grantedCalls(make(1), 0, 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(grantedCalls(make(1), -5, 4), (std::vector<int>{1, 2, 3, 4}));
  // The smallest int must act like any other negative interval, without overflow when it is
  // compared with the ticks.
  EXPECT_EQ(grantedCalls(make(1), std::numeric_limits<int>::min(), 3), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(grantedCalls(make(1), 65535, 1000).empty()) << "wave 1 never fires";
  EXPECT_TRUE(grantedCalls(make(1), std::numeric_limits<int>::max(), 1000).empty());
}

TEST_F(HelicopterTest, FireGateWithoutArgumentUsesTheWaveIntervalOfTheContext) {
  GameManager::sharedGameManager()->fireInterval = 2;
  Helicopter* h = Helicopter::create(sharedGameContext());
  ASSERT_NE(h, nullptr);
  held.emplace_back(h);
  std::vector<int> granted;
  for (int i = 1; i <= 9; ++i)
    if (h->canFire()) granted.push_back(i);
  EXPECT_EQ(granted, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(h->getFireTick(), 9);
  // Call 9 was granted, so both counters agree; a refused call moves only the fire tick.
  EXPECT_EQ(h->getLastFireTick(), 9);
  // Read on each call: the wave's interval changed, the gate follows.
  GameManager::sharedGameManager()->fireInterval = 0;
  // Tick 10 is one past the last shot at 9, and 1 > 0, so interval 0 lets the call through.
  EXPECT_TRUE(h->canFire());
  EXPECT_TRUE(h->canFire());

  // Made for an explicit wave, it has no rule book: it counts and never fires.
  Helicopter* bare = make(1);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(bare->canFire()) << "call " << i + 1;
  EXPECT_EQ(bare->getFireTick(), 100);
}

}  // namespace
