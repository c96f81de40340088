// A seeded wave with a scripted player, run twice from the same profile,
// ends in the same world: every body's transform and velocity, the score,
// the life and the coins.
#include <cstdio>
#include <cstring>

#include "engine/game_random.h"
#include "tests/scenarios/battle_scenario.h"

namespace flaktest {
namespace {

struct Outcome {
  uint64_t hash = 1469598103934665603ull;
  int waveScore = 0, pilots = 0, bodies = 0, life = 0, coins = 0;
  void mix(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  }
  void mix(float f) { mix(&f, sizeof f); }
  void mix(int v) { mix(&v, sizeof v); }
};

class BattleDeterminism : public BattleScenario {
 protected:
  Outcome playScriptedWave() {
    Outcome out;
    toWave(8);
    gs().rocketLauncher = 1;
    gs().fastRocket = 1;
    engine::seedGameRand(2024);
    if (!start()) return out;
    const engine::Vec2 c = barrel();
    for (int f = 0; f < 60 * 20; ++f) {
      if (f == 30) touchDown(0, c + engine::Vec2(-300, 400));
      // The player follows the oldest helicopter on screen.
      if (f > 30 && f % 10 == 0) {
        std::vector<b2Body*> h = bodies(tagHelicopter);
        engine::Vec2 aim = c + engine::Vec2(-300 + float(f % 600), 400);
        for (b2Body* b : h)
          if (b->GetPosition().x > 0) {
            aim = physics::spriteOf(b)->getPosition() + engine::Vec2(40, 0);
            break;
          }
        touchMove(0, aim);
      }
      if (f == 300) touchDown(1, c + engine::Vec2(200, 300));
      if (f == 420) touchUp(1, c + engine::Vec2(200, 300));
      if (f == 180) layer->actionProps(0);
      if (f == 360) layer->actionProps(1);
      if (f == 480) layer->actionProps(2);
      if (f == 900) touchUp(0, c);
      if (f == 960) layer->actionProps(3);
      runFrames(1);
    }
    for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext()) {
      out.mix(b->GetPosition().x);
      out.mix(b->GetPosition().y);
      out.mix(b->GetAngle());
      out.mix(b->GetLinearVelocity().x);
      out.mix(b->GetLinearVelocity().y);
      out.mix(physics::tagOf(b));
      ++out.bodies;
    }
    out.waveScore = layer->snapshot().waveScore;
    out.pilots = layer->snapshot().pilotCount;
    out.life = layer->snapshot().cannonLife;
    out.coins = gs().coins;
    out.mix(out.waveScore);
    out.mix(out.life);
    out.mix(out.coins);
    return out;
  }
};

// The hash of the seeded wave below as the game plays it today. A change
// that alters the game's behaviour (physics, spawning, the random draws,
// the scripted player) changes it, and that must be on purpose: then run
//   build/check/tests/test_scenarios --gtest_filter='BattleDeterminism.*'
// copy the hash it prints ("the wave now hashes to ..."), put it here and
// say in the commit why the game plays differently.
constexpr uint64_t kPinnedWaveHash = 0x44c69de7decab0d4ull;

TEST_F(BattleDeterminism, ASeededScriptedWaveRepeatsExactly) {
  const Outcome first = playScriptedWave();
  std::printf("the wave now hashes to 0x%016llxull\n", static_cast<unsigned long long>(first.hash));
  EXPECT_EQ(first.hash, kPinnedWaveHash) << "the seeded wave plays differently from the pinned one";
  // The run must have been eventful, or equal hashes prove little.
  EXPECT_GT(first.waveScore, 0);
  EXPECT_GT(first.pilots, 0);
  EXPECT_GT(first.bodies, 10);

  // A fresh engine, profile and battle: the same script.
  TearDown();
  SetUp();
  const Outcome second = playScriptedWave();
  EXPECT_EQ(second.waveScore, first.waveScore);
  EXPECT_EQ(second.pilots, first.pilots);
  EXPECT_EQ(second.bodies, first.bodies);
  EXPECT_EQ(second.life, first.life);
  EXPECT_EQ(second.coins, first.coins);
  EXPECT_EQ(second.hash, first.hash);
}

}  // namespace
}  // namespace flaktest
