// The rewards mode's native half: once a screen with a reward offer is on,
// one key press brings its offer up (once per visit, none for a visit that
// ends first), and taking a reward shows the stand-in card for its while.
#include "shell/reward_stand_in.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "autoplay/autoplay.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "host/host_store.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "shell/reward_card.h"
#include "tests/menus/screen_probe.h"
#include "tests/support/battle_access.h"

namespace {

class RewardStandInTest : public flaktest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    host.answerGeneAD(3, 0);  // what the desktop and web hosts answer in this mode
    host.answerGeneAD(7, 0);
    standIn = std::make_unique<RewardStandIn>();
  }
  void TearDown() override {
    standIn.reset();
    ScreenTest::TearDown();
  }
  // From the main menu to `next` through the usual half-second fade.
  void fadeTo(engine::Scene* (*make)()) {
    run(mainMenuLayer::scene());
    engine::Scene* next = make();  // after the frame that drained the pool
    ASSERT_NE(next, nullptr);
    engine::Director::getInstance()->replaceScene(next, 0.5f);
    runFrames(1);
  }
  int offersAsked() const { return host.count("geneAD", 8); }
  int keyPresses() const { return logCount("host.reward_key"); }
  int cards() const {
    return flaktest::countOf<RewardCard>(engine::Director::getInstance()->getRunningScene());
  }

  std::unique_ptr<RewardStandIn> standIn;
};

TEST_F(RewardStandInTest, EachScreenWithAnOfferGetsOneKeyPressShortlyAfterItIsOn) {
  struct Case {
    const char* name;
    float fade;  // seconds of fade before the screen takes keys
    std::function<void()> open;
  } cases[] = {
      {"shop", 0.5f, [this] { fadeTo(&PurchaseLayer::scene); }},
      {"deal screen", 0.5f,
       [this] {
         gm();
         gs().level = 2;
         fadeTo(&weaponDealLayer::scene);
       }},
      {"game-over overlay", 0.0f,
       [this] {
         run(mainModeLayer::scene());
         auto* battle = flaktest::runningLayer<mainModeLayer>();
         ASSERT_NE(battle, nullptr);
         battle->openGameOver(10, 20, battle);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    c.open();
    EXPECT_TRUE(standIn->offerPending());
    runSeconds(c.fade + RewardStandIn::kOfferDelay - 0.1f);
    EXPECT_EQ(offersAsked(), 0) << "too early";
    runSeconds(0.2f);
    EXPECT_EQ(offersAsked(), 1);
    runSeconds(3.0f);
    EXPECT_EQ(offersAsked(), 1) << "once per visit";
    EXPECT_FALSE(standIn->offerPending());
  }
}

TEST_F(RewardStandInTest, AVisitThatEndsBeforeTheOfferGetsNoKeyPress) {
  fadeTo(&PurchaseLayer::scene);
  runSeconds(0.5f + 0.3f);
  pressBack();  // back to the menu before the offer
  runSeconds(3.0f);
  EXPECT_EQ(keyPresses(), 0);
  EXPECT_FALSE(standIn->offerPending());

  // The game-over overlay left through Restart: no key press on the new battle.
  host.calls.clear();
  run(mainModeLayer::scene());
  auto* battle = flaktest::runningLayer<mainModeLayer>();
  ASSERT_NE(battle, nullptr);
  battle->openGameOver(10, 20, battle);
  runFrames(2);
  engine::Director::getInstance()->replaceScene(mainModeLayer::scene(), 0.5f);
  runSeconds(3.0f);
  EXPECT_EQ(keyPresses(), 0);
  EXPECT_EQ(offersAsked(), 0);
}

TEST_F(RewardStandInTest, TakingARewardShowsTheCardWhichHoldsTheScreenForItsWhile) {
  fadeTo(&PurchaseLayer::scene);
  runSeconds(0.5f + RewardStandIn::kOfferDelay + 0.1f);
  auto* shop = flaktest::runningLayer<PurchaseLayer>();
  ASSERT_NE(shop, nullptr);
  engine::Node* offer = flaktest::findNamed(shop->overlay, "morecoins");
  ASSERT_NE(offer, nullptr);
  const int coins = gs().getCoins();
  tapNode(offer->getChildren()[0]);
  EXPECT_EQ(gs().getCoins(), coins + 500);
  EXPECT_EQ(cards(), 1);
  // The Menu button under the card takes no tap while it shows.
  tapNode(flaktest::findNamed(shop->overlay, "menu")->getChildren()[0]);
  runSeconds(0.6f);
  EXPECT_FALSE(inTransition());
  EXPECT_EQ(flaktest::runningLayer<PurchaseLayer>(), shop);
  runSeconds(RewardCard::kSeconds - 0.6f);
  EXPECT_EQ(cards(), 0);
  tapNode(flaktest::findNamed(shop->overlay, "menu")->getChildren()[0]);
  EXPECT_TRUE(inTransition());
}

TEST_F(RewardStandInTest, TheFairHostBringsTheFreeCoinsUpOnceInItsWaitTheGenerousOneEveryVisit) {
  auto takeCoins = [this] {
    auto* shop = flaktest::runningLayer<PurchaseLayer>();
    engine::Node* offer = shop ? flaktest::findNamed(shop->overlay, "morecoins") : nullptr;
    if (offer) tapNode(offer->getChildren()[0]);
    runSeconds(RewardCard::kSeconds + 0.1f);
    return offer != nullptr;
  };
  for (RewardPolicy::Mode mode : {RewardPolicy::Mode::Fair, RewardPolicy::Mode::Generous}) {
    const bool fair = mode == RewardPolicy::Mode::Fair;
    SCOPED_TRACE(fair ? "fair" : "generous");
    standIn.reset();
    HostStore::shared().setCoinsWait(0);
    standIn = std::make_unique<RewardStandIn>(mode);
    const int coins = gs().getCoins();
    fadeTo(&PurchaseLayer::scene);
    runSeconds(0.5f + RewardStandIn::kOfferDelay + 0.1f);
    EXPECT_TRUE(takeCoins());
    fadeTo(&PurchaseLayer::scene);  // straight back in
    runSeconds(0.5f + RewardStandIn::kOfferDelay + 0.1f);
    EXPECT_EQ(takeCoins(), !fair);
    EXPECT_EQ(gs().getCoins(), coins + (fair ? 500 : 1000));
    EXPECT_EQ(logCount("host.reward_withheld", "free coins"), 1)
        << "only the fair host's second visit goes without";
  }
}

}  // namespace

namespace {

// After a revive: the card over the paused battle, its life bar, and the
// first tap as the card ends.
class AfterTheReviveCard : public RewardStandInTest {
 protected:
  // A lost wave revived through the host's offer; the card is up.
  mainModeLayer* revive() {
    run(mainModeLayer::scene());
    auto* battle = flaktest::runningLayer<mainModeLayer>();
    if (!battle) return nullptr;
    // Down to its last point, the bar nearly empty; then knocked out.
    BattleAccess::setCannonLife(*battle, 1);
    if (BattleHud* hud = BattleHud::of(battle)) hud->numFiredChanged(battle->snapshot().waveScore, 1, 30);
    runSeconds(0.6f);
    BattleAccess::setCannonLife(*battle, 0);
    battle->loseBattle();
    runSeconds(RewardStandIn::kOfferDelay + 0.1f);
    engine::Node* button = flaktest::findNamed(battle, "reviveMenu");
    if (!button || button->getChildren().empty()) return nullptr;
    tapNode(button->getChildren()[0]);
    return battle;
  }
  engine::MenuItem* resumeButton(mainModeLayer* battle) {
    auto* hud = BattleHud::of(battle);
    if (!hud || !hud->pauseOverlay) return nullptr;
    return findButton(hud->pauseOverlay.get(), "resumeNormal");
  }
};

TEST_F(AfterTheReviveCard, TheLifeBarFillsWhileTheBattleIsStillPaused) {
  mainModeLayer* battle = revive();
  ASSERT_NE(battle, nullptr);
  auto* hud = BattleHud::of(battle);
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(battle->isPaused());
  EXPECT_LT(hud->lifeBar->getScaleX(), 0.1f) << "the fill starts from the empty bar";
  runSeconds(0.6f);  // the bar's half-second fill
  EXPECT_TRUE(battle->isPaused());
  EXPECT_FLOAT_EQ(hud->lifeBar->getScaleX(), 1.0f) << "full life, full bar";
}

TEST_F(AfterTheReviveCard, ATapOnResumeAsTheCardEndsReachesIt) {
  struct Case {
    const char* name;
    float downBeforeEnd;  // seconds before the card ends that the finger lands
  } cases[] = {{"landed just before the end", 0.1f}, {"landed just after the end", -0.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mainModeLayer* battle = revive();
    ASSERT_NE(battle, nullptr);
    engine::MenuItem* resume = resumeButton(battle);
    ASSERT_NE(resume, nullptr);
    runSeconds(RewardCard::kSeconds - c.downBeforeEnd);
    const engine::Vec2 at = flaktest::screenCentre(resume);
    touchDown(0, at);
    runSeconds(0.2f);
    touchUp(0, at);
    runFrames(2);
    EXPECT_EQ(cards(), 0);
    EXPECT_FALSE(battle->isPaused()) << "the tap was lost";
  }
}

}  // namespace
