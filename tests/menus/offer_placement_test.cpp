// The reward offers sit where they cover no other button, on every window
// shape: the shop's free coins (on the first page and paged on), the deal
// screen's double earnings, the game-over overlay's revive. Landscape
// shapes, phones' and tablets', which is what the screens are drawn for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "menus/zoom_button.h"
#include "overlays/game_over_layer.h"
#include "tests/menus/screen_probe.h"

namespace {

using flaktest::screenBox;
using flaktest::Window;

bool overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
         b.getMinY() < a.getMaxY();
}

bool shownOnScreen(const engine::Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void menuItems(engine::Node* n, std::vector<engine::MenuItem*>& out) {
  if (!n->isVisible()) return;
  if (auto* item = dynamic_cast<engine::MenuItem*>(n)) out.push_back(item);
  for (engine::Node* c : n->getChildren()) menuItems(c, out);
}

class OfferPlacement : public flaktest::WindowShapeTest {
 protected:
  void offerUp() {
    engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, true);
    engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, false);
    runFrames(1);
  }
  // Every button on screen that the offer's button covers, by the name of
  // its menu (or its own).
  std::string coveredBy(const std::string& offerMenu) {
    std::vector<engine::MenuItem*> items;
    menuItems(engine::Director::getInstance()->getRunningScene(), items);
    const engine::MenuItem* offer = nullptr;
    for (engine::MenuItem* i : items)
      if (i->getParent() && i->getParent()->getName() == offerMenu) offer = i;
    if (!offer) return "no offer shown";
    const engine::Rect box = screenBox(offer);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), win.width);
    EXPECT_GE(box.getMinY(), 0.0f);
    EXPECT_LE(box.getMaxY(), win.height);
    std::string covered;
    for (engine::MenuItem* i : items) {
      if (i == offer || !shownOnScreen(i) || !overlap(box, screenBox(i))) continue;
      covered += " " + (i->getName().empty() && i->getParent() ? i->getParent()->getName() : i->getName());
    }
    return covered;
  }
};

TEST_P(OfferPlacement, NoOfferCoversAnotherButton) {
  run(PurchaseLayer::scene());
  offerUp();
  EXPECT_EQ(coveredBy("morecoins"), "") << "shop, first page";
  auto* shop = flaktest::runningLayer<PurchaseLayer>();
  ASSERT_NE(shop, nullptr);
  for (int page : {1, PurchaseLayer::kPages - 1}) {
    tapNode(shop->dotButtons[page]);
    runSeconds(2.5f);
    EXPECT_EQ(coveredBy("morecoins"), "") << "shop, page " << page + 1;
  }

  gm();
  gs().level = 2;
  run(weaponDealLayer::scene());
  offerUp();
  EXPECT_EQ(coveredBy("doubleCoinsMenu"), "") << "deal screen";

  run(mainModeLayer::scene());
  auto* battle = flaktest::runningLayer<mainModeLayer>();
  ASSERT_NE(battle, nullptr);
  battle->openGameOver(10, 20, battle);
  runFrames(1);
  offerUp();
  EXPECT_EQ(coveredBy("reviveMenu"), "") << "game-over overlay";
}

INSTANTIATE_TEST_SUITE_P(Windows, OfferPlacement,
                         ::testing::Values(Window{960, 640}, Window{1136, 640}, Window{1920, 1080},
                                           Window{1024, 768}, Window{2048, 1536}, Window{480, 320}));

}  // namespace
