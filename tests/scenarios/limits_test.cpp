// The battle at its limits: a battle that downs helicopters until every one
// of the 2040 pilot slots is used, a heap of stones that gives the solver
// more contacts in one step than the record holds, and a challenge battle
// kept alive for a long time under the built-in player, whose memory must
// stay flat. Out-of-bounds writes are the sanitizer build's to find.
//
//   FLAK_CHALLENGE_MINUTES=180 build/check/tests/test_scenarios --gtest_filter='Limits.LongChallenge*'
//
// runs three simulated hours (the default is a few minutes for ./check).
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "autoplay/autoplay.h"
#include "battle/challenge_mode_layer.h"
#include "battle/helicopter.h"
#include "engine/game_random.h"
#include "physics/physics.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

class Limits : public BattleScenario {
 protected:
  // Every node under root.
  static long nodes(const engine::Node* root) {
    long n = 1;
    for (const engine::Node* c : root->getChildren()) n += nodes(c);
    return n;
  }
  static long bodyCount(b2World* w) {
    long n = 0;
    for (b2Body* b = w ? w->GetBodyList() : nullptr; b; b = b->GetNext()) ++n;
    return n;
  }
};

TEST_F(Limits, ABattleThatUsesEveryPilotSlotGoesOnWithoutPilots) {
  toWave(2);
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  // The battle has had its share of kills already (the slots below were
  // used and their pilots are long gone); the last 150 come in play.
  BattleAccess::setPilotCount(*layer, BattleLayer::kMaxPilots - 150);
  // Helicopters knocked backwards as they come: the sweep downs each one,
  // with its explosion, its pilot and its three wrecks.
  int frames = 0;
  while (layer->snapshot().pilotCount < BattleLayer::kMaxPilots && frames < 1200 && !HasFatalFailure()) {
    if (frames % 2 == 0) {
      Helicopter* h = layer->addTargetInBox2d(
          engine::Vec2(float(60 + engine::gameRand() % 840), float(250 + engine::gameRand() % 300)));
      ASSERT_NE(h, nullptr);
      for (b2Body* b : bodies(tagHelicopter)) b->SetLinearVelocity(b2Vec2(-1, 0));
    }
    runFrames(1);
    ++frames;
  }
  EXPECT_EQ(layer->snapshot().pilotCount, BattleLayer::kMaxPilots);
  const int32_t scoreAtLimit = layer->snapshot().waveScore;

  // Past the limit the kills still pay, but no pilot bails out, and the
  // old pilots expire from every slot.
  for (int f = 0; f < 8 * 60; ++f) {
    if (f % 8 == 0) {
      layer->addTargetInBox2d(engine::Vec2(300, 400));
      for (b2Body* b : bodies(tagHelicopter)) b->SetLinearVelocity(b2Vec2(-1, 0));
    }
    runFrames(1);
  }
  EXPECT_EQ(layer->snapshot().pilotCount, BattleLayer::kMaxPilots);
  EXPECT_GT(layer->snapshot().waveScore, scoreAtLimit);
  EXPECT_EQ(count(tagPilot), 0);
  EXPECT_TRUE(layer->battleRunning() || !layer->clockRunning());
}

TEST_F(Limits, AHeapOfStonesOverflowsTheContactRecordSafely) {
  toWave(1);  // helicopters that never fire: the heap is all that happens
  gs().boughtStones = 100000;
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  int mostContacts = 0, droppedSeen = 0, mostStones = 0;
  for (int f = 0; f < 6 * 60 && !HasFatalFailure(); ++f) {
    if (f < 100) {
      for (int i = 0; i < 3; ++i) layer->actionProps(0);
    }
    runFrames(1);
    mostStones = std::max(mostStones, count(tagStone));
    // One extra step between frames, read before the frame clears it: the
    // record keeps the first 2048 and counts the rest.
    if (f % 30 == 29 && layer->world()) {
      BattleAccess::physics(*layer).step(1.0f / 60);
      const ContactListener& record = *layer->contactRecord();
      ASSERT_LE(record.count, ContactListener::kCapacity);
      mostContacts = std::max(mostContacts, record.count + record.dropped);
      droppedSeen += record.dropped;
      ASSERT_FALSE(layer->handleCollision() && layer->snapshot().cannonLife > 0);
      BattleAccess::physics(*layer).contacts().clear();
    }
  }
  EXPECT_GT(mostContacts, ContactListener::kCapacity) << "the heap never gave the solver enough contacts";
  EXPECT_GT(droppedSeen, 0);
  EXPECT_GT(mostStones, 250);
  runSeconds(2);  // and the battle goes on over the heap
  EXPECT_TRUE(layer->battleRunning());
}

class LongChallenge : public Limits {};

TEST_F(LongChallenge, MemoryStaysFlatForAsLongAsTheBattleLasts) {
  const char* env = std::getenv("FLAK_CHALLENGE_MINUTES");
  const int minutes = env && std::atoi(env) > 0 ? std::atoi(env) : 12;
  engine::Director::getInstance()->runWithScene(challengeModeLayer::scene());
  runFrames(1);
  challengeModeLayer* battle = nullptr;
  for (engine::Node* n : engine::Director::getInstance()->getRunningScene()->getChildren())
    if (auto* l = dynamic_cast<challengeModeLayer*>(n)) battle = l;
  ASSERT_NE(battle, nullptr);

  Autoplay player;
  long peakNodes = 0, peakBodies = 0, nodesAtWarm = 0;
  size_t heapAtWarm = 0, peakHeap = 0;
  const int warm = std::min(4, minutes / 3);
  for (int m = 0; m < minutes && !HasFatalFailure(); ++m) {
    for (int f = 0; f < 3600; ++f) {
      // The cannon is kept alive, so this one battle runs on and on.
      if (f % 120 == 0) BattleAccess::setCannonLife(*battle, battle->run().fullLife());
      player.update();
      runFrames(1);
    }
    // The fixture keeps every log line; hours of them are the test's own
    // memory, not the game's.
    logLines.clear();
    logLines.shrink_to_fit();
    backend().effectsPlayed.clear();
    bool same = false;
    for (engine::Node* c : engine::Director::getInstance()->getRunningScene()->getChildren())
      same = same || c == battle;
    ASSERT_TRUE(same && battle->battleRunning()) << "the battle ended at minute " << m;
    const long n = nodes(engine::Director::getInstance()->getRunningScene());
    const long b = bodyCount(battle->world());
    const size_t heap = mallinfo2().uordblks;  // 0 where the sanitizer runs the heap
    if (m == warm) {
      nodesAtWarm = n;
      heapAtWarm = heap;
    }
    if (m > warm) {
      peakNodes = std::max(peakNodes, n);
      peakHeap = std::max(peakHeap, heap);
    }
    peakBodies = std::max(peakBodies, b);
    if ((m + 1) % 30 == 0)
      std::printf("[ limits   ] minute %d: %ld nodes, %ld bodies, %zu heap bytes, %d pilots\n", m + 1, n, b,
                  heap, battle->snapshot().pilotCount);
  }
  std::printf(
      "[ limits   ] %d simulated minutes of challenge: %d s on the clock, %d pilots, score %d; "
      "nodes %ld at minute %d, at most %ld after; bodies at most %ld; heap %zu -> at most %zu bytes; %s\n",
      minutes, battle->snapshot().clock, battle->snapshot().pilotCount, battle->snapshot().waveScore,
      nodesAtWarm, warm, peakNodes, peakBodies, heapAtWarm, peakHeap, player.summary().c_str());
  EXPECT_GT(battle->snapshot().waveScore, 0);
  // Flat: a busy battle holds some 100 bodies and 200 nodes at its peaks
  // whatever its age, and the heap does not grow with time. Anything that
  // piles up for good (a body never swept away) crosses these within a
  // couple of simulated hours.
  EXPECT_LT(peakNodes, 320);
  EXPECT_LT(peakBodies, 250);
  if (heapAtWarm > 0) {
    EXPECT_LT(peakHeap, heapAtWarm + 3u * 1024 * 1024);
  }
}

}  // namespace
}  // namespace flaktest
