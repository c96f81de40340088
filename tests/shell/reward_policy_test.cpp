// The desktop and web hosts' reward policy and the store it keeps beside
// the profile: the fair host offers a revive once per battle and free coins
// once per stretch of play (remembered across restarts), the generous one
// every time; a store that is missing, damaged or from a newer game lets
// the reward be offered, says so in the log, and leaves the profile alone.
#include "host/reward_policy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/file_utils.h"
#include "host/host_store.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace {

class RewardPolicyTest : public flaktest::GameFixture {
 protected:
  std::string storePath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + "/" + HostStore::kFileName;
  }
  std::string storeText() const {
    std::ifstream in(storePath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The store as a host starting now reads it.
  HostStore& restarted() {
    HostStore& store = HostStore::shared();
    store.load();
    return store;
  }
};

using Offer = RewardOffer;

TEST_F(RewardPolicyTest, TheFairHostRevivesOncePerBattleAndDoublesOncePerDealScreen) {
  RewardPolicy fair(RewardPolicy::Mode::Fair, restarted());
  RewardPolicy generous(RewardPolicy::Mode::Generous, restarted());
  for (RewardPolicy* p : {&fair, &generous}) {
    p->battleStarts();
    EXPECT_TRUE(p->mayOffer(Offer::Revive));
    p->taken(Offer::Revive);
    p->screenOpens(Offer::DoubleEarnings);
    p->taken(Offer::DoubleEarnings);
  }
  // The revived battle lost again; the same deal screen asked again.
  EXPECT_FALSE(fair.mayOffer(Offer::Revive));
  EXPECT_FALSE(fair.mayOffer(Offer::DoubleEarnings));
  EXPECT_TRUE(generous.mayOffer(Offer::Revive));
  EXPECT_TRUE(generous.mayOffer(Offer::DoubleEarnings));
  // The next try and the next deal screen.
  fair.battleStarts();
  fair.screenOpens(Offer::DoubleEarnings);
  EXPECT_TRUE(fair.mayOffer(Offer::Revive));
  EXPECT_TRUE(fair.mayOffer(Offer::DoubleEarnings));
}

TEST_F(RewardPolicyTest, FreeCoinsWaitForTheirStretchOfPlayAcrossARestart) {
  ASSERT_TRUE(GameState::sharedGameState()->saveData());
  const std::vector<uint8_t> profile = readProfile();
  {
    RewardPolicy fair(RewardPolicy::Mode::Fair, restarted());
    EXPECT_TRUE(fair.mayOffer(Offer::FreeCoins)) << "a new player";
    fair.taken(Offer::FreeCoins);
    EXPECT_FALSE(fair.mayOffer(Offer::FreeCoins));
    fair.played(RewardPolicy::kFreeCoinsEverySeconds / 2);
    EXPECT_FALSE(fair.mayOffer(Offer::FreeCoins));
    // The generous host is not held back by the fair one's wait.
    EXPECT_TRUE(RewardPolicy(RewardPolicy::Mode::Generous, HostStore::shared()).mayOffer(Offer::FreeCoins));
  }  // the game ends
  {
    RewardPolicy fair(RewardPolicy::Mode::Fair, restarted());
    EXPECT_NEAR(fair.coinsWait(), RewardPolicy::kFreeCoinsEverySeconds / 2, 0.01f);
    fair.played(RewardPolicy::kFreeCoinsEverySeconds / 2 - 1);
    EXPECT_FALSE(fair.mayOffer(Offer::FreeCoins));
    fair.played(1.5f);
    EXPECT_TRUE(fair.mayOffer(Offer::FreeCoins));
  }
  EXPECT_EQ(readProfile(), profile) << "the host keeps nothing in the profile";
}

TEST_F(RewardPolicyTest, ABadStoreLetsTheRewardBeOfferedWithALogLine) {
  const std::string good = [&] {
    RewardPolicy fair(RewardPolicy::Mode::Fair, restarted());
    fair.taken(Offer::FreeCoins);
    return storeText();
  }();
  std::string flipped = good;
  flipped[flipped.find("coins-wait ") + 11] = '1';  // a digit changed: the check fails
  struct Case {
    const char* name;
    bool write;
    std::string text;
    const char* line;
  } cases[] = {
      {"missing", false, "", "host.store_new"},
      {"empty", true, "", "host.store_damaged"},
      {"garbage", true, "\x7f\x01not a store\n", "host.store_damaged"},
      {"a digit changed", true, flipped, "host.store_damaged"},
      {"cut short", true, good.substr(0, good.size() / 2), "host.store_damaged"},
      {"a newer game", true, "flak host 9\ncoins-wait 100.000\nhints 0\ncheck 00000000\n",
       "host.store_newer"},
      // Well formed, but longer than this host ever waits (a clock or a game
      // from elsewhere).
      {"a wait from the future", true, "", "host.store_future"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(storePath().c_str());
    if (std::string(c.name) == "a wait from the future") {
      HostStore& s = restarted();
      s.setCoinsWait(RewardPolicy::kFreeCoinsEverySeconds * 10);
      ASSERT_TRUE(s.save());
    } else if (c.write) {
      std::ofstream(storePath(), std::ios::binary) << c.text;
    }
    const int before = logCount(c.line);
    RewardPolicy fair(RewardPolicy::Mode::Fair, restarted());
    EXPECT_TRUE(fair.mayOffer(Offer::FreeCoins));
    EXPECT_EQ(logCount(c.line), before + 1);
    // Taken, the store is whole again and holds the wait.
    fair.taken(Offer::FreeCoins);
    EXPECT_EQ(restarted().status(), HostStore::Status::Loaded);
    EXPECT_FALSE(RewardPolicy(RewardPolicy::Mode::Fair, HostStore::shared()).mayOffer(Offer::FreeCoins));
  }
}

TEST_F(RewardPolicyTest, HintsShownAreRememberedOnePerPropButton) {
  HostStore& store = restarted();
  store.markHintShown(2);
  store.markHintShown(7);  // no such button: ignored
  HostStore& again = restarted();
  for (int prop = 0; prop < HostStore::kHints; ++prop) EXPECT_EQ(again.hintShown(prop), prop == 2) << prop;
}

// The web host keeps the folder in the browser's storage when it is told
// of a save: every save that reached the file is told, and no other.
TEST_F(RewardPolicyTest, TheSaveObserverHearsOfEverySaveThatReachedTheFile) {
  int told = 0;
  HostStore::setSaveObserver([&told] { ++told; });
  struct Unset {
    ~Unset() { HostStore::setSaveObserver(nullptr); }
  } unset;
  HostStore& store = restarted();
  store.markHintShown(1);
  store.markHintShown(1);  // shown already: nothing to save
  EXPECT_EQ(told, 1);
  // A folder where the save writes its new copy first: the save fails (as
  // root too) and is not told.
  const std::string beside = storePath() + ".new";
  std::filesystem::create_directory(beside);
  EXPECT_FALSE(store.save());
  EXPECT_EQ(told, 1);
  std::filesystem::remove(beside);
  EXPECT_TRUE(store.save());
  EXPECT_EQ(told, 2);
}

}  // namespace
