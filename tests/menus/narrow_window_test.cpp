// Windows narrower than 960 points (4:3 tablets, 853 points wide) fit their
// crowded rows: the title and its version plate on screen, the menu's
// bottom row clear of the cannon, the shop's dots clear of the prop panel,
// the battle's life board clear of the prop board. Wider windows keep the
// layout drawn for 960 exactly.
#include <gtest/gtest.h>

#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/zoom_button.h"
#include "overlays/battle_hud.h"
#include "tests/menus/screen_probe.h"

namespace {

using flaktest::Window;
class NarrowWindow : public flaktest::WindowShapeTest {};
using flaktest::screenBox;

TEST_P(NarrowWindow, CrowdedRowsFitAndWideWindowsKeepTheirLayout) {
  const bool narrow = GetParam().narrow;
  EXPECT_EQ(GameManager::isNarrowWindow(), narrow);

  run(mainMenuLayer::scene());
  auto* menu = flaktest::runningLayer<mainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  const engine::Rect first = screenBox(menu->titleTiles[0]);
  const engine::Rect plate = screenBox(menu->versionPlate);
  if (narrow) {
    EXPECT_GE(first.getMinX(), 0.0f);
    EXPECT_LE(screenBox(menu->titleTiles[mainMenuLayer::kTitleTiles - 1]).getMaxX(), width());
    EXPECT_GE(plate.getMinX(), 0.0f);
    EXPECT_LE(plate.getMaxX(), width());
  } else {
    // Drawn for 960: full size (the tiles swing from the first frame on).
    EXPECT_FLOAT_EQ(menu->titleTiles[0]->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(menu->versionPlate->getScale(), 1.0f);
  }
  float rowRight = 0;
  for (engine::Node* item : menu->ftMenu->getChildren())
    rowRight = std::max(rowRight, screenBox(item).getMaxX());
  EXPECT_LT(rowRight, screenBox(menu->cannonDown).getMinX());

  run(PurchaseLayer::scene());
  auto* shop = flaktest::runningLayer<PurchaseLayer>();
  ASSERT_NE(shop, nullptr);
  const engine::Rect lastDot = screenBox(shop->dotButtons[PurchaseLayer::kPages - 1]);
  float panelLeft = width();
  for (engine::Node* n : shop->overlay->getChildren())
    if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getFileName() == "prop_board.png")
      panelLeft = screenBox(s).getMinX();
  if (narrow) {
    EXPECT_LT(lastDot.getMaxX(), panelLeft);
  } else {
    EXPECT_NEAR(screenBox(shop->dotButtons[0]).getMidX(), width() / 2 - 5.25f * lastDot.size.width, 1.0f);
  }

  gm();
  run(mainModeLayer::scene());
  auto* hud = flaktest::runningLayer<BattleHud>();
  ASSERT_NE(hud, nullptr);
  float propLeft = width();
  for (ZoomButton* b : hud->propButtons) propLeft = std::min(propLeft, screenBox(b).getMinX());
  EXPECT_LT(screenBox(hud->lifeBoard).getMaxX(), propLeft);
  if (!narrow) {
    EXPECT_FLOAT_EQ(hud->lifeBoard->getPositionX(), width() / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, NarrowWindow,
                         ::testing::Values(Window{1024, 768, true}, Window{2048, 1536, true},
                                           Window{960, 640, false}, Window{1136, 640, false},
                                           Window{1920, 1080, false}));

}  // namespace
