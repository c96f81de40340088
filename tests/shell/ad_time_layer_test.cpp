// The notice card before an interstitial, on the headless engine with a
// scripted host: what the player sees when, and what the host is asked.
#include "shell/ad_time_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

// Puts an ad card on a bare running screen, steps the game clock by hand and reads the scripted
// host's call log to see what was asked and in which order. The tests pin the card's two timed
// steps: a decision that asks code 7 shortly after the card is added, and a hand-over about a
// second later that asks code 4 and takes the card off the screen. A 0 answer to code 7 ends it at
// the first step.
class AdTimeLayerTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    setHostOverride(&host_);
    scene_ = engine::Scene::create();
    screen_ = engine::Layer::create();
    scene_->addChild(screen_);
    engine::Director::getInstance()->runWithScene(scene_);
    runFrames(1);
  }
  void TearDown() override {
    // Runs even when SetUp returned early, and comes before the base teardown so that nothing
    // there still reaches host_ through the override.
    setHostOverride(nullptr);
    GameFixture::TearDown();
  }

  // The card as showITWrapper adds it: on the calling screen at z-order 100.
  adTimeLayer* addCard() {
    // EXPECT, not ASSERT: gtest's fatal asserts need a void function. A failed create therefore
    // comes back as null to the caller.
    adTimeLayer* card = adTimeLayer::create();
    EXPECT_NE(card, nullptr);
    if (card != nullptr) screen_->addChild(card, 100);
    return card;
  }
  // Compares addresses only and never reads through card, so a card that has already left the
  // screen can be passed.
  bool onScreen(const engine::Node* card) const {
    for (const engine::Node* child : screen_->getChildren()) {
      if (child == card) return true;
    }
    return false;
  }

  ScriptedHost host_;
  engine::Scene* scene_ = nullptr;
  engine::Layer* screen_ = nullptr;
};

TEST_F(AdTimeLayerTest, TheCardIsABlackWindowWithTheNoticeInTheMiddle) {
  adTimeLayer* card = addCard();
  ASSERT_NE(card, nullptr);
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(card->getColor(), engine::Color3B(0, 0, 0));
  EXPECT_EQ(card->getOpacity(), 255);
  EXPECT_EQ(card->getContentSize(), win);
  ASSERT_EQ(card->getChildrenCount(), 1u);
  auto* notice = dynamic_cast<engine::Sprite*>(card->getChildren().front());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->getFileName(), "adtime.png");
  EXPECT_EQ(notice->getPosition(), engine::Vec2(win.width / 2, win.height / 2));
  EXPECT_EQ(notice->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_TRUE(host_.calls.empty());  // nothing is asked at creation
}

TEST_F(AdTimeLayerTest, AChineseDeviceGetsTheChineseNotice) {
  // Set before the card is made: the picture is checked without a frame in between, so a later
  // change would come too late.
  backend().setLanguage(engine::LanguageType::CHINESE);
  adTimeLayer* card = addCard();
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->getChildrenCount(), 1u);
  auto* notice = dynamic_cast<engine::Sprite*>(card->getChildren().front());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->getFileName(), "adtime-cn.png");
}

TEST_F(AdTimeLayerTest, HostReadyShowsTheCardForASecondThenAsksForTheAdOnce) {
  host_.answerGeneAD(7, 1);
  adTimeLayer* card = addCard();
  // Keeps the card alive after the screen drops it, since the checks below still read it.
  engine::RefPtr<adTimeLayer> hold(card);
  // The stops bracket both steps: the decision falls between 0.05 and 0.15 s, the hand-over
  // between 1.0 and 1.2 s.
  runSeconds(0.05f);
  EXPECT_FALSE(card->isVisible());
  EXPECT_TRUE(host_.calls.empty());
  runSeconds(0.1f);  // 0.15 s
  EXPECT_TRUE(card->isVisible());
  EXPECT_TRUE(onScreen(card));
  EXPECT_EQ(host_.codes("geneAD"), std::vector<int>{7});
  runSeconds(0.85f);  // 1.0 s
  EXPECT_TRUE(card->isVisible());
  EXPECT_TRUE(onScreen(card));
  EXPECT_EQ(host_.codes("geneAD"), std::vector<int>{7});
  runSeconds(0.2f);  // 1.2 s
  EXPECT_FALSE(onScreen(card));
  EXPECT_EQ(card->getParent(), nullptr);
  EXPECT_EQ(host_.codes("geneAD"), (std::vector<int>{7, 4}));
  // Well past the hand-over, so a timer that kept repeating would show up as a second 4 or 7.
  runSeconds(3.0f);
  EXPECT_EQ(host_.count("geneAD", 4), 1);
  EXPECT_EQ(host_.count("geneAD", 7), 1);
  EXPECT_EQ(card->getReferenceCount(), 1u);  // only our hold: the screen let go
}

TEST_F(AdTimeLayerTest, HostNotReadyNeverShowsTheCardNorAsksForTheAd) {
  host_.answerGeneAD(7, 0);
  adTimeLayer* card = addCard();
  engine::RefPtr<adTimeLayer> hold(card);
  runSeconds(0.2f);
  EXPECT_FALSE(card->isVisible());
  EXPECT_FALSE(onScreen(card));
  // Runs beyond the time a shown card would hand over, which proves that declining also cancels
  // the later request.
  runSeconds(3.0f);
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(host_.codes("geneAD"), std::vector<int>{7});
}

TEST_F(AdTimeLayerTest, OneLongFrameRunsTheDecisionBeforeTheHandOver) {
  // A stalled frame past both times: the decision still comes first, and a
  // card the host declined asks for nothing in the same frame.
  host_.answerGeneAD(7, 0);
  addCard();
  // The card may be freed within this frame, so the test keeps no pointer and looks at the log and
  // the child count.
  runFrames(1, 2.0f);
  EXPECT_EQ(host_.codes("geneAD"), std::vector<int>{7});
  EXPECT_EQ(screen_->getChildrenCount(), 0u);

  host_.calls.clear();
  host_.answerGeneAD(7, 1);
  addCard();
  runFrames(1, 2.0f);
  EXPECT_EQ(host_.codes("geneAD"), (std::vector<int>{7, 4}));
  EXPECT_EQ(screen_->getChildrenCount(), 0u);
}

TEST_F(AdTimeLayerTest, AScreenThatGoesAwayFirstTakesTheCardAndItsRequestWithIt) {
  host_.answerGeneAD(7, 1);
  adTimeLayer* card = addCard();
  engine::RefPtr<adTimeLayer> hold(card);
  // Between the two steps: the card is up and code 4 is still to come.
  runSeconds(0.5f);
  ASSERT_TRUE(card->isVisible());
  // The fixture holds no reference of its own to screen_, so it must not be used after this.
  screen_->removeFromParentAndCleanup(true);
  runSeconds(2.0f);
  EXPECT_EQ(host_.codes("geneAD"), std::vector<int>{7});
  EXPECT_FALSE(card->isRunning());
}

TEST_F(AdTimeLayerTest, ShowITWrapperAddsTheCardOnlyWhenTheHostWantsAnInterstitial) {
  host_.answerGeneAD(3, 0);
  GameManager::sharedGameManager()->showITWrapper(0, screen_);
  EXPECT_EQ(screen_->getChildrenCount(), 0u);
  EXPECT_EQ(host_.codes("geneAD"), std::vector<int>{3});

  host_.calls.clear();
  host_.answerGeneAD(3, 1);
  GameManager::sharedGameManager()->showITWrapper(0, screen_);
  ASSERT_EQ(screen_->getChildrenCount(), 1u);
  engine::Node* card = screen_->getChildren().front();
  EXPECT_NE(dynamic_cast<adTimeLayer*>(card), nullptr);
  EXPECT_EQ(card->getLocalZOrder(), 100);
  EXPECT_FALSE(card->isVisible());
  runSeconds(1.3f);
  // Code 3 comes from the wrapper, 7 and 4 from the card it added; 1.3 s is enough for both of the
  // card's steps.
  EXPECT_EQ(host_.codes("geneAD"), (std::vector<int>{3, 7, 4}));
  EXPECT_EQ(screen_->getChildrenCount(), 0u);
}

}  // namespace
