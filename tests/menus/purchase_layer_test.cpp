// The shop on the headless engine: the strip paged by dragging and by the
// dot row, the boards' sizes, buying with enough and too few coins, the
// free-coins offer and the way back.
#include "menus/purchase_layer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_board_layer.h"
#include "menus/zoom_button.h"
#include "tests/menus/screen_probe.h"

namespace {

using engine::Vec2;

class ShopTest : public flaktest::ScreenTest {
 protected:
  PurchaseLayer* open() {
    run(PurchaseLayer::scene());
    shop = flaktest::runningLayer<PurchaseLayer>();
    EXPECT_NE(shop, nullptr);
    return shop;
  }
  int litMarkers() const {
    int n = 0;
    for (engine::Sprite* m : shop->pageMarkers) n += m->isVisible() ? 1 : 0;
    return n;
  }
  // A drag on the strip (above the boards' buy buttons, below the prices).
  void drag(float dx) {
    touchDown(0, Vec2(480, 330));
    touchMove(0, Vec2(480 + 0.5f * dx, 330));
    touchMove(0, Vec2(480 + dx, 330));
    touchUp(0, Vec2(480 + dx, 330));
  }
  std::string prop(int i) const { return shop->propCountLabels[i]->getString(); }
  Vec2 dot(int i) const { return flaktest::screenCentre(shop->dotButtons[i]); }

  PurchaseLayer* shop = nullptr;
};

TEST_F(ShopTest, OpensOnTheFirstBoardWithBalanceAndProps) {
  gm();  // the manager sets up the saved wave (and its run props) first
  gs().coins = 1234;
  gs().stones = 5;
  gs().boughtStones = 10;
  gs().storms = 0;
  gs().boughtStorms = 0;
  gs().shields = 3;
  gs().boughtShields = 1;
  gs().restores = 2;
  gs().boughtRestores = 0;
  ASSERT_NE(open(), nullptr);
  runFrames(1);
  EXPECT_EQ(shop->getPositionX(), 0.0f);
  EXPECT_FLOAT_EQ(shop->boards[0]->getScale(), 1.0f);
  for (int i = 1; i < PurchaseLayer::kPages; ++i) EXPECT_FLOAT_EQ(shop->boards[i]->getScale(), 0.8f) << i;
  EXPECT_TRUE(shop->pageMarkers[0]->isVisible());
  EXPECT_EQ(litMarkers(), 1);
  EXPECT_EQ(shop->coinsLabel->getString(), "1234");
  EXPECT_EQ(prop(0), "X15");
  EXPECT_EQ(prop(1), "X0");
  EXPECT_EQ(prop(2), "X4");
  EXPECT_EQ(prop(3), "X2");
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(shop->boards[n - 1]->productIndex, n);
    EXPECT_EQ(shop->pagePositions[n - 1], -360.0f * float(n - 1));
  }
  auto* price = dynamic_cast<engine::Label*>(flaktest::findNamed(shop->boards[7], "price"));
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->getString(), "8000 coins");
  EXPECT_EQ(host.codes("geneAD"), (std::vector<int>{5, 2}));
}

TEST_F(ShopTest, DragSnapsToTheNearestPage) {
  struct Case {
    float dx;
    int page;
  };
  // -200 is nearer -360 than 0; -180 is a tie and the lower page wins;
  // far past the end is the last page; a drag right of the first stays.
  for (const Case c : {Case{-200, 1}, Case{-180, 0}, Case{-3000, 7}, Case{400, 0}}) {
    SCOPED_TRACE(c.dx);
    ASSERT_NE(open(), nullptr);
    drag(c.dx);
    EXPECT_FLOAT_EQ(shop->getPositionX(), c.dx);  // followed the finger
    runSeconds(0.25f);
    EXPECT_NE(shop->getPositionX(), -360.0f * float(c.page));  // still on its way
    runSeconds(0.3f);
    EXPECT_FLOAT_EQ(shop->getPositionX(), -360.0f * float(c.page));
    EXPECT_TRUE(shop->pageMarkers[c.page]->isVisible());
    EXPECT_EQ(litMarkers(), 1);
    EXPECT_EQ(shop->touchId, -1);
  }
}

TEST_F(ShopTest, BoardsShrinkWithDistanceFromThePage) {
  ASSERT_NE(open(), nullptr);
  touchDown(0, Vec2(480, 330));
  touchMove(0, Vec2(480 - 36, 330));  // board 1 a tenth of a page away
  runFrames(1);
  EXPECT_NEAR(shop->boards[0]->getScale(), 0.9f, 1e-5f);
  EXPECT_NEAR(shop->boards[1]->getScale(), 0.8f, 1e-5f);
  touchUp(0, Vec2(480 - 36, 330));
}

TEST_F(ShopTest, DotsPageInHalfASecondAPageAtMostTwo) {
  struct Case {
    int from, to;
    float seconds;
  };
  for (const Case c : {Case{0, 7, 2.0f}, Case{0, 1, 0.5f}, Case{0, 4, 2.0f}, Case{3, 1, 1.0f}}) {
    SCOPED_TRACE(c.to);
    ASSERT_NE(open(), nullptr);
    if (c.from != 0) {
      tap(dot(c.from));
      runSeconds(2.1f);
    }
    tap(dot(c.to));
    EXPECT_TRUE(shop->pageMarkers[c.to]->isVisible());
    runSeconds(c.seconds - 0.1f);
    EXPECT_NE(shop->getPositionX(), -360.0f * float(c.to));
    runSeconds(0.15f);
    EXPECT_FLOAT_EQ(shop->getPositionX(), -360.0f * float(c.to));
  }
  // The current page's dot: a move of no length, nothing changes.
  tap(dot(1));
  runFrames(2);
  EXPECT_FLOAT_EQ(shop->getPositionX(), -360.0f);
  EXPECT_EQ(shop->currentPage(), 1);
}

TEST_F(ShopTest, SlidingAlongTheDotsLightsTheMarkerThenTravelsOnRelease) {
  ASSERT_NE(open(), nullptr);
  const float dw = shop->dotButtons[0]->getContentSize().width;
  // Down on the strip just before the first dot, not on a dot.
  const Vec2 start(shop->dotStrip.getMinX() + 0.25f * dw, dot(0).y);
  touchDown(0, start);
  EXPECT_TRUE(shop->scrubbing);
  touchMove(0, Vec2(dot(3).x, start.y));
  EXPECT_TRUE(shop->pageMarkers[3]->isVisible());
  touchMove(0, Vec2(dot(5).x, start.y + 10));
  EXPECT_TRUE(shop->pageMarkers[5]->isVisible());
  EXPECT_EQ(litMarkers(), 1);
  runFrames(5);
  EXPECT_EQ(shop->getPositionX(), 0.0f);  // the strip waits for the release
  touchUp(0, Vec2(dot(5).x, start.y));
  EXPECT_FALSE(shop->scrubbing);
  runSeconds(1.0f);
  EXPECT_LT(shop->getPositionX(), 0.0f);
  runSeconds(1.1f);  // five pages from page 0: 2 s
  EXPECT_FLOAT_EQ(shop->getPositionX(), -1800.0f);
  EXPECT_EQ(shop->currentPage(), 5);

  // Past the ends of the strip: the first and the last page.
  touchDown(1, Vec2(dot(5).x + 0.75f * dw, start.y));  // between two dots
  touchMove(1, Vec2(5, start.y));
  EXPECT_EQ(shop->scrubTarget, 0);
  touchMove(1, Vec2(955, start.y));
  EXPECT_EQ(shop->scrubTarget, 7);
  touchUp(1, Vec2(955, start.y));
  runSeconds(2.1f);
  EXPECT_FLOAT_EQ(shop->getPositionX(), -2520.0f);
}

// A finger that comes down right on a dot slides just as well as one that
// comes down between dots; one that lifts where it landed taps that dot.
TEST_F(ShopTest, ASlideThatStartsOnADotStillSlides) {
  ASSERT_NE(open(), nullptr);
  touchDown(0, dot(2));
  EXPECT_TRUE(shop->scrubbing);
  EXPECT_TRUE(shop->dotButtons[2]->isSelected());  // the pressed dot still answers the finger
  touchMove(0, Vec2(dot(4).x, dot(4).y));
  EXPECT_TRUE(shop->pageMarkers[4]->isVisible());
  EXPECT_FALSE(shop->dotButtons[2]->isSelected());
  touchMove(0, Vec2(dot(6).x, dot(6).y + 5));
  EXPECT_TRUE(shop->pageMarkers[6]->isVisible());
  EXPECT_EQ(litMarkers(), 1);
  touchUp(0, Vec2(dot(6).x, dot(6).y + 5));
  EXPECT_FALSE(shop->scrubbing);
  runSeconds(2.1f);
  EXPECT_FLOAT_EQ(shop->getPositionX(), -360.0f * 6);
  EXPECT_EQ(shop->currentPage(), 6);

  // Down and up on dot 1 without moving: a tap on it.
  touchDown(0, dot(1));
  touchUp(0, dot(1));
  EXPECT_TRUE(shop->pageMarkers[1]->isVisible());
  EXPECT_FALSE(shop->dotButtons[1]->isSelected());
  runSeconds(2.1f);
  EXPECT_FLOAT_EQ(shop->getPositionX(), -360.0f);

  // Between dots without moving: the page stays.
  const float dw = shop->dotButtons[0]->getContentSize().width;
  touchDown(0, Vec2(dot(4).x + 0.75f * dw, dot(4).y));
  touchUp(0, Vec2(dot(4).x + 0.75f * dw, dot(4).y));
  runSeconds(0.6f);
  EXPECT_FLOAT_EQ(shop->getPositionX(), -360.0f);
  EXPECT_EQ(shop->touchId, -1);
}

TEST_F(ShopTest, OnlyOneFingerIsFollowed) {
  ASSERT_NE(open(), nullptr);
  touchDown(0, Vec2(480, 330));
  touchDown(1, Vec2(600, 330));
  touchMove(1, Vec2(100, 330));
  EXPECT_EQ(shop->getPositionX(), 0.0f);
  touchUp(1, Vec2(100, 330));
  EXPECT_EQ(shop->touchId, 0);
  touchMove(0, Vec2(280, 330));
  EXPECT_EQ(shop->getPositionX(), -200.0f);
  touchUp(0, Vec2(280, 330));
  EXPECT_EQ(shop->touchId, -1);
}

TEST_F(ShopTest, BuyingTakesThePriceOrChangesNothing) {
  struct Case {
    int coins;
    bool bought;
  };
  for (const Case c : {Case{8000, true}, Case{7999, false}}) {
    SCOPED_TRACE(c.coins);
    flaktest::purgeGameSingletons();
    gs().coins = c.coins;
    ASSERT_TRUE(gs().save());
    ASSERT_NE(open(), nullptr);
    const std::vector<std::string> before{prop(0), prop(1), prop(2), prop(3)};
    tap(dot(7));
    runSeconds(2.1f);
    const int clicks = played("click.mp3");
    engine::Node* buy = flaktest::findNamed(shop->boards[7], "buy");
    ASSERT_NE(buy, nullptr);
    tapNode(buy->getChildren()[0]);
    EXPECT_EQ(played("click.mp3"), clicks + 1);  // the click sounds either way
    EXPECT_EQ(gs().getCoins(), c.bought ? 0 : c.coins);
    EXPECT_EQ(shop->coinsLabel->getString(), std::to_string(gs().getCoins()));
    for (int i = 0; i < 4; ++i) {
      const int was = std::stoi(before[size_t(i)].substr(1));
      EXPECT_EQ(prop(i), "X" + std::to_string(was + (c.bought ? 10 : 0))) << i;
    }
    flaktest::ProfileBytes saved;
    saved.bytes = readProfile();
    ASSERT_EQ(saved.bytes.size(), 188u);
    EXPECT_EQ(saved.get32(56), c.bought ? 0 : c.coins);
  }
}

TEST_F(ShopTest, FreeCoinsOnlyWhenTheHostOffersThem) {
  host.answerGeneAD(8, 0);
  ASSERT_NE(open(), nullptr);
  engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, true);
  runFrames(1);
  EXPECT_EQ(flaktest::findNamed(shop, "morecoins"), nullptr);

  host.answerGeneAD(8, 1);
  engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, true);
  engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, false);
  runFrames(1);
  auto* button = dynamic_cast<ZoomButton*>(flaktest::findNamed(shop->overlay, "morecoins")->getChildren()[0]);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  const int coins = gs().getCoins();
  tapNode(button);
  EXPECT_FALSE(button->isVisible());
  EXPECT_EQ(host.count("geneAD", 6), 1);
  EXPECT_EQ(gs().getCoins(), coins + 500);
  EXPECT_EQ(shop->coinsLabel->getString(), std::to_string(coins + 500));
  // A hidden button takes no more taps.
  tapNode(button);
  EXPECT_EQ(gs().getCoins(), coins + 500);
  EXPECT_FALSE(inTransition());
}

TEST_F(ShopTest, BackKeyAndMenuButtonLeaveForTheMenu) {
  ASSERT_NE(open(), nullptr);
  pressBack();
  EXPECT_EQ(played("click.mp3"), 1);
  ASSERT_NE(waitFor<mainMenuLayer>(), nullptr);
  EXPECT_TRUE(logged("dealloc", "PurchaseLayer"));

  ASSERT_NE(open(), nullptr);
  tapNode(flaktest::findNamed(shop->overlay, "menu")->getChildren()[0]);
  ASSERT_NE(waitFor<mainMenuLayer>(), nullptr);
  EXPECT_EQ(logCount("dealloc", "PurchaseLayer"), 2);
}

}  // namespace
