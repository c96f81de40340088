// The deal screen between two waves: prices and the rules that offer each
// deal, purchases and their saving, the dollar display, the double-earnings
// offer, the buttons and keys, and a damaged max-life level.
#include "menus/weapon_deal_layer.h"

#include <gtest/gtest.h>

#include "engine/label.h"
#include "engine/sprite.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/zoom_button.h"
#include "tests/overlays/around_battle_probe.h"

namespace flaktest {
namespace {

// Profile offsets of the fields a purchase changes.
constexpr std::size_t kDollarsAt = 8, kLifeAt = 12, kMaxLifeLevelAt = 16, kFastCannonAt = 20;

class DealScreen : public AroundBattleTest {
 protected:
  // The run between waves `level - 1` and `level`, then the deal screen.
  weaponDealLayer* open(int dollars, int life = 100, int maxLifeLevel = 1, int level = 2) {
    gm();  // first use: a new run
    gs().level = level;
    gs().dollars = dollars;
    gs().life = life;
    gs().maxLifeLevel = maxLifeLevel;
    if (!gs().save()) {
      ADD_FAILURE() << "the profile could not be saved";
      return nullptr;
    }
    host.calls.clear();
    runScene(weaponDealLayer::scene());
    deals = layerOf<weaponDealLayer>();
    return deals;
  }
  std::string priceText(int n) {
    auto* label = dynamic_cast<engine::Label*>(deals->priceItems[size_t(n)]->getLabel());
    return label ? label->getString() : "?";
  }
  // Which deals can be tapped now, as a string of six 0/1.
  std::string offered() {
    std::string s;
    for (auto* item : deals->dealItems) s += item && item->isEnabled() ? '1' : '0';
    return s;
  }
  std::string ticked() {
    std::string s;
    for (auto* item : deals->dealItems) s += item && item->getSelectedIndex() == 1 ? '1' : '0';
    return s;
  }
  void buy(int n) { tapNode(deals->dealItems[size_t(n)]); }
  ProfileBytes saved() {
    ProfileBytes p;
    p.bytes = readProfile();
    return p;
  }
  engine::Node* button(const std::string& picture) {
    engine::Node* row = nullptr;
    for (engine::Node* n : deals->getChildren())
      if (n->getName() == "buttonMenu") row = n;
    if (!row) return nullptr;
    for (engine::Node* n : row->getChildren()) {
      auto* b = dynamic_cast<ZoomButton*>(n);
      auto* s = b ? dynamic_cast<engine::Sprite*>(b->getNormalImage()) : nullptr;
      if (s && s->getFileName() == picture) return n;
    }
    return nullptr;
  }
  std::vector<engine::Node*> doubleCoinButtons() {
    std::vector<engine::Node*> out;
    for (engine::Node* n : deals->getChildren())
      if (n->getName() == "doubleCoinsMenu") out.push_back(n->getChildren().at(0));
    return out;
  }
  weaponDealLayer* deals = nullptr;
};

TEST_F(DealScreen, OpensWithPricesInThousandsTheBalanceAndTheAdRequests) {
  ASSERT_NE(open(30), nullptr);
  const char* prices[] = {"10000", "10000", "25000", "60000", "120000", "240000"};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(priceText(n), prices[n]) << n;
  ASSERT_NE(deals->dollarsLabel, nullptr);
  EXPECT_EQ(deals->dollarsLabel->getString(), "30000");  // "%d" at first
  EXPECT_EQ(host.codes("geneAD"), (std::vector<int>{5, 3, 2}));
  EXPECT_EQ(deals->getColor(), engine::Color3B(128, 128, 128));
  // Prices and labels line up with their deal's row.
  for (int n = 0; n < 6; ++n) {
    const float rowY = deals->dealMenu->getPositionY() + deals->dealItems[size_t(n)]->getPositionY();
    EXPECT_NEAR(deals->priceItems[size_t(n)]->getParent()->getPositionY(), rowY, 1e-3) << n;
    EXPECT_EQ(deals->dealItems[size_t(n)]->getTag(), n);
  }
  EXPECT_GT(deals->dealItems[0]->getPositionY(), deals->dealItems[5]->getPositionY());
  EXPECT_EQ(deals->dealMenu->getPosition(), engine::Vec2(480 - 330, 0.5f * 640));
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(DealScreen, TheWorkedExampleMaxLifeThenTheRefillAtTheNewPrice) {
  ASSERT_NE(open(30), nullptr);
  EXPECT_EQ(offered(), "111000");
  buy(0);
  EXPECT_EQ(gs().dollars, 20);
  EXPECT_EQ(gs().maxLifeLevel, 2);
  EXPECT_EQ(priceText(1), "20000");
  EXPECT_EQ(priceText(0), "10000");  // the bought deal keeps its label
  EXPECT_EQ(offered(), "010000");    // 20 still covers the refill, not the 25 of deal 2
  EXPECT_EQ(ticked(), "100000");
  EXPECT_EQ(deals->dollarsLabel->getString(), "  20000");  // "%7d" from now on
  EXPECT_EQ(saved().get32(kDollarsAt), 20);
  EXPECT_EQ(saved().get32(kMaxLifeLevelAt), 2);

  buy(1);
  EXPECT_EQ(gs().dollars, 0);
  EXPECT_EQ(gs().life, 130);
  EXPECT_EQ(offered(), "000000");
  EXPECT_EQ(saved().get32(kLifeAt), 130);
  EXPECT_EQ(deals->dollarsLabel->getString(), "      0");
  // A disabled deal does not take a second tap.
  buy(1);
  EXPECT_EQ(gs().dollars, 0);
}

TEST_F(DealScreen, TheUpgradeChainOpensOneStepPerScreen) {
  ASSERT_NE(open(1000), nullptr);
  EXPECT_EQ(offered(), "111000");
  buy(2);
  EXPECT_TRUE(gs().fastCannon);
  EXPECT_EQ(saved().bytes[kFastCannonAt], 1);
  EXPECT_EQ(offered(), "110000");  // the double cannon waits for the next screen
  EXPECT_EQ(gs().dollars, 975);

  // The next screen offers it, with the fast cannon ticked.
  ASSERT_NE(open(975, 100, 1, 3), nullptr);
  EXPECT_EQ(ticked(), "001000");
  EXPECT_EQ(offered(), "110100");
  buy(3);
  ASSERT_NE(open(915, 100, 1, 4), nullptr);
  EXPECT_EQ(offered(), "110010");
  buy(4);
  ASSERT_NE(open(795, 100, 1, 5), nullptr);
  EXPECT_EQ(offered(), "110001");
  buy(5);
  EXPECT_EQ(gs().dollars, 555);
  ASSERT_NE(open(555, 100, 1, 6), nullptr);
  EXPECT_EQ(ticked(), "001111");
  EXPECT_EQ(offered(), "110000");
  ProfileBytes p = saved();
  for (std::size_t flag = 0; flag < 4; ++flag) EXPECT_EQ(p.bytes[kFastCannonAt + flag], 1) << flag;
}

TEST_F(DealScreen, WhatIsOfferedFollowsLifeAndDollars) {
  struct Case {
    int dollars, life, maxLifeLevel;
    const char* offered;
  };
  const Case cases[] = {
      {30, 59, 1, "011000"},    // 59 % of the maximum: the refill, not the upgrade
      {30, 60, 1, "111000"},    // 60 %: both
      {30, 78, 2, "111000"},    // 78 of 130 is exactly 60 %
      {30, 77, 2, "011000"},    // just under
      {9, 100, 1, "000000"},    // nothing is covered
      {25, -5, 1, "011000"},    // a cannon with no life left can still be refilled
      {60, 100, 4, "001000"},   // 80 for life at level 4
      {-40, 100, 1, "000000"},  // a damaged negative balance buys nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dollars << " dollars, life " << c.life << ", level "
                                    << c.maxLifeLevel);
    ASSERT_NE(open(c.dollars, c.life, c.maxLifeLevel), nullptr);
    EXPECT_EQ(offered(), c.offered);
  }
}

TEST_F(DealScreen, ADamagedMaxLifeLevelNeverOffersALifelessCannonOrDividesByZero) {
  struct Case {
    int maxLifeLevel;
    const char* offered;
    const char* price;
  };
  const Case cases[] = {
      {8, "011000", "1280000"},   // an upgrade from 8 would land on the lifeless row 9
      {9, "001000", "2560000"},   // row 9: a maximum of 0, neither life deal
      {10, "011000", "1280000"},  // outside the table: the refill to row 8's 300 only
      {0, "011000", "10000"},     // below the table: row 1's 100
      {-7, "011000", "10000"},   {7, "111000", "640000"},  // the last real upgrade is still sold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLifeLevel);
    ASSERT_NE(open(5000, 300, c.maxLifeLevel), nullptr);
    EXPECT_EQ(offered(), c.offered);
    EXPECT_EQ(priceText(1), c.price);
    // Every price fits its plate, the long ones shrunk to it, the short
    // ones at their own size.
    for (engine::MenuItemLabel* item : deals->priceItems) {
      auto* label = dynamic_cast<engine::Label*>(item->getLabel());
      ASSERT_NE(label, nullptr);
      EXPECT_LE(label->getContentSize().width * item->getScale(), 140.0f + 1e-3f) << label->getString();
      if (label->getString().size() <= 6) {
        EXPECT_FLOAT_EQ(item->getScale(), 1.0f) << label->getString();
      }
    }
  }
  // The refill on a damaged level fills to what the battle will use.
  ASSERT_NE(open(5000, 20, 10), nullptr);
  buy(1);
  EXPECT_EQ(gs().life, 300);
  EXPECT_EQ(gs().life, gm().getMaxLife());
}

TEST_F(DealScreen, EachKeyPressMayOfferDoubleEarningsAndEachButtonPaysOnce) {
  ASSERT_NE(open(30), nullptr);
  gm().lastWaveScore = 12;
  gs().score = 50;
  host.answerGeneAD(8, 0);
  key(engine::KeyCode::MENU, true);
  EXPECT_TRUE(doubleCoinButtons().empty());
  host.answerGeneAD(8, 1);
  key(engine::KeyCode::MENU, true);
  key(engine::KeyCode::MENU, true);
  ASSERT_EQ(doubleCoinButtons().size(), 2u);
  EXPECT_EQ(host.count("geneAD", 8), 3);
  engine::Node* first = doubleCoinButtons()[0];
  EXPECT_NEAR(first->getParent()->getPositionX(), 96 + first->getContentSize().width / 2, 1e-3);
  // In the top-left corner, clear of the button row (see offer_placement_test).
  EXPECT_NEAR(first->getParent()->getPositionY(), 640 - 2 - first->getContentSize().height / 2, 1e-3);
  runFrames(1);

  const std::vector<uint8_t> before = readProfile();
  host.answerGeneAD(6, 0);  // granted whatever the host answers
  // The newer button lies on top of the older one.
  engine::Node* top = doubleCoinButtons()[1];
  tapNode(top);
  EXPECT_FALSE(top->isVisible());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(host.count("geneAD", 6), 1);
  EXPECT_EQ(gs().dollars, 42);
  EXPECT_EQ(gs().score, 62);
  EXPECT_EQ(deals->dollarsLabel->getString(), "  42000");
  EXPECT_EQ(readProfile(), before);  // written with the next save
  // The one beneath pays once more.
  tapNode(top);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(host.count("geneAD", 6), 2);
  EXPECT_EQ(gs().dollars, 54);
  EXPECT_EQ(gs().score, 74);
  // The next purchase saves the doubled earnings with it.
  ASSERT_EQ(offered(), "111000");
  buy(2);
  EXPECT_EQ(gs().dollars, 29);
  EXPECT_EQ(saved().get32(kDollarsAt), 29);
  EXPECT_EQ(saved().get32(4), 74);
}

TEST_F(DealScreen, ThePlayersKeysNeverBringTheOfferAndTheBackKeyLeavesForTheMenu) {
  ASSERT_NE(open(30), nullptr);
  // Only the host's own key (MENU) asks for the offer; the keys a player
  // moves the focus and plays with never do.
  using K = engine::KeyCode;
  for (K k : {K::LEFT, K::RIGHT, K::UP, K::DOWN, K::TAB, K::BACKTAB, K::SPACE, K::A, K::D, K::P, K::DIGIT_1,
              K::DIGIT_4, K::OTHER}) {
    key(k, true);
    key(k, false);
  }
  key(K::BACK, true);
  EXPECT_EQ(host.count("geneAD", 8), 0);
  EXPECT_TRUE(doubleCoinButtons().empty());
  key(engine::KeyCode::BACK, false);
  EXPECT_NE(waitForScreen<mainMenuLayer>(), nullptr);
  EXPECT_EQ(played("click.mp3"), 0);
  EXPECT_EQ(logCount("dealloc", "weaponDealLayer"), 1);
}

TEST_F(DealScreen, ButtonsShareOrLeaveWithAClick) {
  ASSERT_NE(open(30), nullptr);
  tapNode(button("shareNormal.png"));
  EXPECT_EQ(host.count("shareME"), 1);
  EXPECT_EQ(played("click.mp3"), 1);
  runSeconds(1.0f);
  EXPECT_EQ(layerOf<weaponDealLayer>(), deals);

  tapNode(button("shopNormal.png"));
  EXPECT_EQ(played("click.mp3"), 2);
  EXPECT_NE(waitForScreen<PurchaseLayer>(), nullptr);

  ASSERT_NE(open(30), nullptr);
  tapNode(button("mainNormal.png"));
  EXPECT_NE(waitForScreen<mainMenuLayer>(), nullptr);
  EXPECT_EQ(logCount("dealloc", "weaponDealLayer"), 2);
}

TEST_F(DealScreen, ContinueStartsTheSavedWaveWithWhatWasBought) {
  ASSERT_NE(open(30, 40, 1, 3), nullptr);
  gm().toLevel(3);  // the wave the clock set up before opening the screen
  buy(1);           // refill 40 -> 100
  tapNode(button("continueNormal.png"));
  EXPECT_EQ(played("click.mp3"), 1);
  mainModeLayer* next = waitForScreen<mainModeLayer>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(gs().level, 3);
  EXPECT_EQ(next->snapshot().cannonLife, 100);
  EXPECT_EQ(next->snapshot().clock, 60);
  EXPECT_EQ(logCount("dealloc", "weaponDealLayer"), 1);
}

}  // namespace
}  // namespace flaktest
