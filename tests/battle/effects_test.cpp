// The four particle effects on the engine's particle system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "battle/particle_effect.h"
#include "engine/game_random.h"
#include "engine/ref.h"
#include "tests/support/game_fixture.h"

namespace {

class EffectsTest : public flaktest::GameFixture {
 protected:
  // Takes a reference before the test looks at the system and hands the same pointer back, so
  // creation and keeping fit in one expression.
  engine::ParticleSystem* keep(engine::ParticleSystem* s) {
    held.emplace_back(s);
    return s;
  }
  std::vector<engine::RefPtr<engine::ParticleSystem>> held;
};

// One row of the burst table: make builds the effect for a given count, and total is both that
// count and the number of particles expected out.
struct Burst {
  const char* name;
  std::function<engine::ParticleSystem*(int)> make;
  int total;
};

TEST_F(EffectsTest, ABurstEmitsItsWholeCountInItsFirstUpdateWhateverTheFrameTime) {
  const Burst bursts[] = {{"littleExplosion", [](int n) { return littleExplosion::create(n); }, 30},
                          {"littleSmoke", [](int n) { return littleSmoke::create(n); }, 15},
                          {"bloodExplosion", [](int n) { return bloodExplosion::create(n); }, 75}};
  for (const Burst& b : bursts) {
    // The first two steps are shorter than the bursts' durations (0.03 s and 0.2 s, checked in
    // BlendAndEmitterPlacement), and the last is longer than both.
    for (float dt : {1e-4f, 1.0f / 60, 0.5f}) {
      // Reseeded for each effect and step, so one combination's draws don't depend on those before
      // it.
      engine::seedGameRand(3);
      engine::ParticleSystem* s = keep(b.make(b.total));
      // Leaves the test at once on null, before the calls through s below.
      ASSERT_NE(s, nullptr) << b.name;
      s->update(dt);
      EXPECT_EQ(s->getEmittedCount(), static_cast<unsigned long>(b.total)) << b.name << " dt " << dt;
      // Replayed: restart, and the next update is the whole burst again.
      for (int i = 0; i < 90; ++i) s->update(1.0f / 60);
      EXPECT_FALSE(s->isActive()) << b.name << " stops by itself";
      EXPECT_EQ(s->getParticleCount(), 0) << b.name << " has burnt out after 1.5 s";
      s->resetSystem();
      s->update(dt);
      // The same total, not twice it: the count has to start again at the reset, or
      // littleExplosion would read 60 here.
      EXPECT_EQ(s->getEmittedCount(), static_cast<unsigned long>(b.total)) << b.name << " replay, dt " << dt;
    }
  }
}

TEST_F(EffectsTest, TheRocketTrailNeverStops) {
  engine::ParticleSystem* s = keep(tailSmoke::create(15));
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->getDuration(), -1.0f);
  EXPECT_FLOAT_EQ(s->getEmissionRate(), 30.0f) << "twice its count each second";
  // Two minutes at 60 frames a second, 7200 updates.
  const int frames = 60 * 120;
  for (int i = 1; i <= frames; ++i) {
    s->update(1.0f / 60);
    ASSERT_TRUE(s->isActive()) << "frame " << i;
    // The first second is left out while the trail fills up: at 30 a second, ten particles take
    // about a third of a second to appear.
    if (i > 60) {
      ASSERT_GE(s->getParticleCount(), 10) << "frame " << i;
    }
  }
  // Up to 30 a second for two minutes; a little less, because a full pool
  // of 15 (lives up to 0.55 s) holds the next one back.
  EXPECT_GT(s->getEmittedCount(), 25ul * 120);
  // 3600 particles at the full rate plus one pool of 15 as slack, so 3615 at most; the lower bound
  // above is 3000.
  EXPECT_LE(s->getEmittedCount(), 30ul * 120 + 15);
}

TEST_F(EffectsTest, BlendAndEmitterPlacement) {
  struct Case {
    const char* name;
    // Borrowed: the reference is in held, which outlives this table.
    engine::ParticleSystem* s;
    engine::BlendFunc blend;
    float duration;
  } cases[] = {
      {"littleExplosion", keep(littleExplosion::create(30)), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED,
       0.03f},
      {"littleSmoke", keep(littleSmoke::create(15)), engine::BlendFunc::ADDITIVE, 0.2f},
      {"bloodExplosion", keep(bloodExplosion::create(75)), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED, 0.03f},
      {"tailSmoke", keep(tailSmoke::create(15)), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED, -1.0f},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.s, nullptr) << c.name;
    EXPECT_EQ(c.s->getBlendFunc(), c.blend) << c.name;
    EXPECT_EQ(c.s->getPosition(), engine::Vec2(480, 0)) << c.name;  // W / 2 on the 960-wide window
    EXPECT_EQ(c.s->getEmitterMode(), engine::ParticleSystem::Mode::GRAVITY) << c.name;
    EXPECT_EQ(c.s->getPositionType(), engine::ParticleSystem::PositionType::FREE) << c.name;
    EXPECT_FLOAT_EQ(c.s->getDuration(), c.duration) << c.name;
    // Wrapped in std::string to compare the characters; two plain char pointers would compare
    // addresses.
    EXPECT_EQ(c.s->isBlendAdditive(), std::string(c.name) == "littleSmoke") << c.name;
  }
  // The bursts' base life is 0: the rate is unbounded.
  EXPECT_TRUE(std::isinf(cases[0].s->getEmissionRate()));
  // The indices follow the order of the table, 0 for littleExplosion and 2 for bloodExplosion, so
  // moving a row means changing them too.
  EXPECT_TRUE(std::isinf(cases[2].s->getEmissionRate()));
}

// Zero and a negative count are both refused with null, so there is nothing to pass to keep.
TEST_F(EffectsTest, BadCountsGiveNoEffect) {
  EXPECT_EQ(littleExplosion::create(0), nullptr);
  EXPECT_EQ(tailSmoke::create(-3), nullptr);
}

}  // namespace
