// The battle's sprite pools on their own: what comes back, what is kept,
// and that keeping sprites leaves the random sequence as it would be.
#include "battle/sprite_pools.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/helicopter.h"
#include "battle/pilot.h"
#include "engine/action.h"
#include "engine/game_random.h"
#include "engine/ref.h"
#include "physics/physics.h"
#include "tests/support/game_fixture.h"

namespace {

using flaktest::GameFixture;

class SpritePoolsTest : public GameFixture {};

// A sprite worn and moved about by a battle, as one that leaves the layer.
engine::Sprite* wornSprite(const char* picture, int tag) {
  // Each setting differs from what a new sprite has, so one that survives the pool shows up in the
  // checks. The caller must take a reference, as create returns an autoreleased sprite.
  engine::Sprite* s = engine::Sprite::create(picture);
  s->setTag(tag);
  s->setRotation(33);
  s->setScale(2);
  s->setOpacity(40);
  s->setColor(engine::Color3B(10, 20, 30));
  s->setVisible(false);
  s->setUserData(s);
  return s;
}

TEST_F(SpritePoolsTest, AKeptShotComesBackAsNewWithTheNewPicture) {
  SpritePools pools;
  // Two different tags that go to the same pool, so either sprite may come back for any shot
  // picture.
  engine::RefPtr<engine::Sprite> first(wornSprite("bulletc1.png", tagCannonShell));
  engine::RefPtr<engine::Sprite> second(wornSprite("bulletc1.png", tagRocket));
  pools.keep(first.get());
  pools.keep(second.get());
  EXPECT_EQ(pools.sizes().shots, 2u);

  const engine::RefPtr<engine::Sprite> s = pools.shot("rocket.png");
  EXPECT_EQ(s.get(), second.get()) << "the newest kept one first";
  EXPECT_EQ(s->getFileName(), "rocket.png");
  EXPECT_FLOAT_EQ(s->getRotation(), 0);
  EXPECT_FLOAT_EQ(s->getScale(), 1);
  EXPECT_EQ(s->getOpacity(), 255);
  EXPECT_EQ(s->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(s->getUserData(), nullptr);
  EXPECT_EQ(pools.sizes().shots, 1u);

  // This takes the last kept sprite, so the next call finds the pool empty and has to create one.
  EXPECT_EQ(pools.shot("bulleth1.png").get(), first.get());
  const engine::RefPtr<engine::Sprite> made = pools.shot("bulleth1.png");
  ASSERT_TRUE(made) << "an empty pool makes a new one";
  EXPECT_NE(made.get(), first.get());
  EXPECT_EQ(made->getFileName(), "bulleth1.png");
}

TEST_F(SpritePoolsTest, KeepSortsByTagAndKindAndStopsAtTheCap) {
  struct Case {
    const char* what;
    int tag;
    bool acted;  // an ActedSprite rather than a plain sprite
    // Points at the count this case should raise, so one loop can check all the pools.
    size_t SpritePools::Sizes::*pool;
    size_t cap;
  };
  const Case cases[] = {
      {"shell", tagCannonShell, false, &SpritePools::Sizes::shots, SpritePools::kShotPool},
      {"bullet", tagHeliBullet, false, &SpritePools::Sizes::shots, SpritePools::kShotPool},
      {"wreck", tagWreck, true, &SpritePools::Sizes::wrecks, SpritePools::kWreckPool},
      {"stone", tagStone, true, &SpritePools::Sizes::stones, SpritePools::kStonePool},
  };
  for (const Case& c : cases) {
    SpritePools pools;
    std::vector<engine::RefPtr<engine::Sprite>> held;
    // Three more than the cap are offered, and the count must stop at the cap. The held list keeps
    // the refused ones alive as well.
    for (size_t i = 0; i < c.cap + 3; ++i) {
      // Stones are made from the wreck picture too: tag and class choose the pool, not the
      // picture.
      engine::Sprite* s = c.acted ? ActedSprite::create("wreck1.png", engine::DelayTime::create(1), true)
                                  : engine::Sprite::create("bulletc1.png");
      s->setTag(c.tag);
      held.emplace_back(s);
      pools.keep(s);
    }
    EXPECT_EQ(pools.sizes().*c.pool, c.cap) << c.what;
  }

  // Kinds that are not pooled, and a pooled tag on the wrong kind of node.
  SpritePools pools;
  std::vector<engine::RefPtr<engine::Node>> held;
  for (int tag : {int(tagCannon), int(tagShield), int(tagRiderHead), 0}) {
    held.emplace_back(engine::Sprite::create("bulletc1.png"));
    held.back()->setTag(tag);
    pools.keep(held.back().get());
  }
  held.emplace_back(engine::Sprite::create("wreck1.png"));
  held.back()->setTag(tagWreck);  // a plain sprite: no action to run again
  pools.keep(held.back().get());
  held.emplace_back(engine::Sprite::create("bulletc1.png"));
  held.back()->setTag(tagHelicopter);  // not a helicopter
  pools.keep(held.back().get());
  pools.keep(nullptr);
  // The counts are unsigned and cannot cancel out, so a sum of 0 means every pool stayed empty.
  const SpritePools::Sizes none = pools.sizes();
  EXPECT_EQ(none.shots + none.wrecks + none.stones + none.helicopters + none.pilots + none.trails, 0u);
}

TEST_F(SpritePoolsTest, AHelicopterOfAnotherWaveIsNotHandedOut) {
  SpritePools pools;
  // The test's own reference keeps the helicopter alive when the pool gives it up, so it can be
  // kept a second time below.
  engine::RefPtr<Helicopter> wave3(Helicopter::createForWave(3));
  ASSERT_TRUE(wave3);
  wave3->setTag(tagHelicopter);
  pools.keep(wave3.get());
  EXPECT_EQ(pools.sizes().helicopters, 1u);
  // A wave that does not match gives null rather than a new helicopter, so the caller has to be
  // ready to make one.
  EXPECT_FALSE(pools.helicopter(4)) << "it wears wave 3's stars";
  EXPECT_EQ(pools.sizes().helicopters, 0u) << "and is given up";

  pools.keep(wave3.get());
  EXPECT_EQ(pools.helicopter(3).get(), wave3.get());
}

TEST_F(SpritePoolsTest, FillMakesTheSparesAndDrawsNoRandomNumber) {
  engine::seedGameRand(77);
  // The first number after seeding. If fill drew even one, the number read after it would be a
  // later one in the sequence.
  const int expected = engine::gameRand();
  engine::seedGameRand(77);
  SpritePools pools;
  pools.fill(2);
  EXPECT_EQ(engine::gameRand(), expected);
  const SpritePools::Sizes s = pools.sizes();
  EXPECT_EQ(s.helicopters, SpritePools::kHelicopterSpares);
  EXPECT_EQ(s.wrecks, SpritePools::kWreckSpares);
  EXPECT_EQ(s.pilots, SpritePools::kPilotSpares);
  EXPECT_EQ(s.shots, SpritePools::kShotSpares);
  EXPECT_EQ(s.trails, 0u) << "a trail made ahead would draw its seed";
  const engine::RefPtr<Helicopter> h = pools.helicopter(2);
  ASSERT_TRUE(h);
  // The spare was built for the wave given to fill, which is why asking for wave 2 finds it.
  EXPECT_EQ(h->wave(), 2);
  EXPECT_TRUE(pools.pilot());
}

TEST_F(SpritePoolsTest, AKeptTrailDrawsAsANewOneDoes) {
  // A new trail and a kept one started anew take the same numbers from the
  // game's random sequence, so pooling never changes a seeded battle.
  SpritePools pools;
  engine::seedGameRand(5);
  const engine::RefPtr<tailSmoke> made = pools.trail();
  ASSERT_TRUE(made);
  // The next number marks how far creating the trail moved the sequence. Reading the same number
  // after the reused trail shows that both drew equally many.
  const int afterNew = engine::gameRand();
  made->stopSystem();
  EXPECT_TRUE(pools.keepTrail(made.get()));
  EXPECT_EQ(pools.sizes().trails, 1u);

  engine::seedGameRand(5);
  const engine::RefPtr<tailSmoke> again = pools.trail();
  EXPECT_EQ(again.get(), made.get());
  EXPECT_EQ(engine::gameRand(), afterNew);
  EXPECT_EQ(again->getTotalParticles(), SpritePools::kTrailParticles);

  std::vector<engine::RefPtr<tailSmoke>> more;
  // The pool is empty here, since its one trail is still held by made and again. These are all new
  // trails, and keeping them fills the pool exactly to its cap, which leaves no room for made.
  for (size_t i = 0; i < SpritePools::kTrailPool; ++i) more.push_back(pools.trail());
  for (auto& t : more) EXPECT_TRUE(pools.keepTrail(t.get()));
  EXPECT_FALSE(pools.keepTrail(made.get())) << "past the cap";
}

}  // namespace
