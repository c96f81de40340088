// The whole game is repeatable: the same seed, the same player and the same
// monkey, from the splash through the menu into waves, deal screens and
// whatever follows, give the same world every second (a hash of every
// body's transform and velocity, the screen, the score and the life) and
// the same profile file at the end. The single-wave check beside it
// (battle_determinism_test) looks at one battle's end; this one follows a
// run across screens, second by second.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "engine/game_random.h"
#include "host/host_bridge.h"
#include "tests/scenarios/monkey.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void mix(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(T v) {
    mix(&v, sizeof v);
  }
};

class RunDeterminism : public flaktest::GameFixture {
 protected:
  struct Run {
    std::vector<uint64_t> perSecond;
    std::vector<uint8_t> profile;
    int battleSeconds = 0;
    Autoplay::Stats stats;
  };

  Run play(int seconds) {
    Run out;
    ScriptedHost host;
    ScopedHostOverride scoped(&host);
    engine::seedGameRand(4242);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    Autoplay player;
    flaktest::Monkey monkey(2);
    for (int s = 0; s < seconds; ++s) {
      for (int f = 0; f < 60; ++f) {
        player.update();
        monkey.frame(0.01f);
        runFrames(1);
      }
      Hash h;
      const std::string screen = flaktest::screenName();
      h.mix(screen.data(), screen.size());
      if (auto* battle = flaktest::layerOf<BattleLayer>(engine::Director::getInstance()->getRunningScene())) {
        ++out.battleSeconds;
        h.add(battle->snapshot().waveScore);
        h.add(battle->snapshot().cannonLife);
        for (b2Body* b = battle->world() ? battle->world()->GetBodyList() : nullptr; b; b = b->GetNext()) {
          h.add(b->GetPosition().x);
          h.add(b->GetPosition().y);
          h.add(b->GetAngle());
          h.add(b->GetLinearVelocity().x);
          h.add(b->GetLinearVelocity().y);
        }
      }
      out.perSecond.push_back(h.h);
    }
    out.profile = readProfile();
    out.stats = player.stats();
    return out;
  }
};

TEST_F(RunDeterminism, TheSameSeedAndPlayerGiveTheSameWorldEverySecondAndTheSameProfile) {
  const int seconds = 200;
  const Run first = play(seconds);
  // Eventful enough to mean something: battles, a deal screen, saves.
  EXPECT_GT(first.battleSeconds, 100);
  EXPECT_GE(first.stats.waves, 2);
  EXPECT_GE(first.stats.deals, 1);
  ASSERT_EQ(first.profile.size(), 188u);

  TearDown();
  SetUp();
  const Run second = play(seconds);
  ASSERT_EQ(second.perSecond.size(), first.perSecond.size());
  for (size_t s = 0; s < first.perSecond.size(); ++s)
    ASSERT_EQ(second.perSecond[s], first.perSecond[s]) << "the runs part at second " << s + 1;
  EXPECT_EQ(second.profile, first.profile);
  EXPECT_EQ(second.stats.touches, first.stats.touches);
  EXPECT_EQ(second.stats.moves, first.stats.moves);
}

}  // namespace
