// The built-in player on the headless engine: from the splash screen it
// reaches a battle by taps alone, shoots helicopters down, clears waves and
// buys deals between them; after a lost battle it revives when offered and
// otherwise plays again.
#include "autoplay/autoplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/game_random.h"
#include "host/host_bridge.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/game_over_layer.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/app_delegate.h"
#include "shell/reward_stand_in.h"
#include "tests/support/battle_access.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

class AutoplayTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine::seedGameRand(5);
    host_ = std::make_unique<ScopedHostOverride>(&host);
    // The desktop's default host: its key brings the offers up.
    standIn = std::make_unique<RewardStandIn>();
  }
  void TearDown() override {
    standIn.reset();
    host_.reset();
    GameFixture::TearDown();
  }
  // The player decides, then the frame runs: as in the desktop's loop.
  void play(float seconds, Autoplay& who) {
    for (int i = 0, n = int(seconds * 60); i < n; ++i) {
      who.update();
      runFrames(1);
    }
  }
  void play(float seconds) { play(seconds, player); }
  // A battle at wave 8 whose cannon has just been knocked out.
  mainModeLayer* lostBattle() {
    GameManager::sharedGameManager()->toLevel(8);
    engine::Director::getInstance()->runWithScene(mainModeLayer::scene());
    runFrames(1);
    mainModeLayer* battle = flaktest::runningLayer<mainModeLayer>();
    if (!battle) return nullptr;
    BattleAccess::setCannonLife(*battle, 0);
    battle->loseBattle();
    return battle;
  }
  ScriptedHost host;  // answers yes to every request, as the demo host does
  Autoplay player;
  AppDelegate app;
  std::unique_ptr<RewardStandIn> standIn;

 private:
  std::unique_ptr<ScopedHostOverride> host_;
};

TEST_F(AutoplayTest, FromTheSplashItClearsTheFirstWavesAndBuysDeals) {
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  play(10);
  ASSERT_NE(flaktest::runningLayer<mainModeLayer>(), nullptr)
      << "the menu's new game was not reached by taps";
  EXPECT_EQ(player.stats().waves, 1);

  play(60);  // the first wave: its helicopters never fire
  GameState* gs = GameState::sharedGameState();
  EXPECT_GE(gs->level, 2);
  EXPECT_GE(gs->coins, 25) << "too few helicopters shot down in the first wave";

  play(150);  // two more waves and the deal screens between them
  EXPECT_GE(gs->level, 3);
  EXPECT_GE(player.stats().deals, 2);
  EXPECT_TRUE(gs->fastCannon) << "the cheapest upgrade comes first";
  EXPECT_GT(player.stats().moves, 100);  // it follows its targets
  EXPECT_GE(player.stats().waves, 3);
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(AutoplayTest, ALostBattleIsRevivedWhenOfferedAndPlayedAgainWhenNot) {
  // Knocked out: the game-over overlay opens; the host's key makes it
  // offer the revive, and the player takes it.
  mainModeLayer* battle = lostBattle();
  ASSERT_NE(battle, nullptr);
  play(4);
  EXPECT_EQ(player.stats().revives, 1);
  EXPECT_GE(battle->snapshot().cannonLife, 1);
  EXPECT_TRUE(battle->battleRunning());
  EXPECT_EQ(flaktest::runningLayer<mainModeLayer>(), battle);

  // The same battle lost again: the fair host has no second revive for it,
  // and the player's own keys bring none, so it starts the wave again.
  BattleAccess::setCannonLife(*battle, 0);
  battle->loseBattle();
  play(4);
  EXPECT_EQ(player.stats().revives, 1);
  EXPECT_EQ(player.stats().restarts, 1);
  mainModeLayer* again = flaktest::runningLayer<mainModeLayer>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(player.stats().waves, 2);  // a new battle scene, not the old one
  EXPECT_TRUE(again->battleRunning());

  // A new try is a new battle: its loss is offered a revive again.
  BattleAccess::setCannonLife(*again, 0);
  again->loseBattle();
  play(4);
  EXPECT_EQ(player.stats().revives, 2);
  EXPECT_EQ(flaktest::runningLayer<mainModeLayer>(), again);
}

// The desktop's demo host: no stand-in presses the host's key, the offers
// come up on the Menu key alone, and every request is answered yes. The
// player presses the key on the game-over overlay and takes the revive,
// every time (nothing limits a demo host).
TEST_F(AutoplayTest, InDemoModeItBringsTheReviveUpWithTheMenuKeyAndTakesIt) {
  standIn.reset();
  Autoplay demoPlayer(true);
  mainModeLayer* battle = lostBattle();
  ASSERT_NE(battle, nullptr);
  play(4, demoPlayer);
  EXPECT_EQ(demoPlayer.stats().revives, 1);
  EXPECT_EQ(demoPlayer.stats().restarts, 0);
  EXPECT_GE(battle->snapshot().cannonLife, 1);
  EXPECT_TRUE(battle->battleRunning());
  EXPECT_EQ(flaktest::runningLayer<mainModeLayer>(), battle);

  BattleAccess::setCannonLife(*battle, 0);
  battle->loseBattle();
  play(4, demoPlayer);
  EXPECT_EQ(demoPlayer.stats().revives, 2);
  EXPECT_EQ(flaktest::runningLayer<mainModeLayer>(), battle);
  EXPECT_TRUE(battle->battleRunning());

  // The player that waits for a stand-in's key waits in vain here: it
  // plays the wave again.
  BattleAccess::setCannonLife(*battle, 0);
  battle->loseBattle();
  play(4);
  EXPECT_EQ(player.stats().revives, 0);
  EXPECT_EQ(player.stats().restarts, 1);
}

TEST_F(AutoplayTest, WithCoinsToSpareALostWaveSendsItToTheShopForShieldsAndRefills) {
  GameManager::sharedGameManager()->toLevel(5);
  GameState* gs = GameState::sharedGameState();
  gs->coins = 3500;
  host.defaultGeneAD = 0;  // no revive on offer
  engine::Director::getInstance()->runWithScene(mainModeLayer::scene());
  runFrames(1);
  mainModeLayer* battle = flaktest::runningLayer<mainModeLayer>();
  ASSERT_NE(battle, nullptr);
  BattleAccess::setCannonLife(*battle, 0);
  battle->loseBattle();
  play(20);  // game over, the shop, its page, the buy, the menu, continue
  EXPECT_EQ(player.stats().purchases, 1);
  EXPECT_EQ(gs->boughtShields, 5);
  EXPECT_EQ(gs->boughtRestores, 5);
  EXPECT_LT(gs->coins, 3500 - 3000 + 500);  // paid 3000; the continued wave pays a little back
  EXPECT_EQ(gs->level, 5);
  EXPECT_NE(flaktest::runningLayer<mainModeLayer>(), nullptr) << "the run was not continued after the shop";
}

// Counts near the int32 limit (a damaged or edited profile) are plenty:
// the sum of two of them must not wrap round to "few left".
TEST_F(AutoplayTest, HugeBoughtCountsSendItToNoShop) {
  GameManager::sharedGameManager()->toLevel(5);
  GameState* gs = GameState::sharedGameState();
  gs->coins = 3500;
  gs->boughtStones = gs->boughtStorms = gs->boughtShields = gs->boughtRestores = INT32_MAX;
  host.defaultGeneAD = 0;
  engine::Director::getInstance()->runWithScene(mainModeLayer::scene());
  runFrames(1);
  mainModeLayer* battle = flaktest::runningLayer<mainModeLayer>();
  ASSERT_NE(battle, nullptr);
  BattleAccess::setCannonLife(*battle, 0);
  battle->loseBattle();
  play(20);
  EXPECT_EQ(player.stats().purchases, 0);
  EXPECT_GE(gs->coins, 3500);
}

}  // namespace
