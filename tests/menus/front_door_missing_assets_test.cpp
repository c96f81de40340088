// The front-door screens with no pictures, fonts or sounds at all: every
// part is an empty node, and the screens still build, run, fire, page and
// move on without a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/file_utils.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "shell/about_layer.h"
#include "shell/splash_layer.h"
#include "tests/menus/screen_probe.h"

namespace {

using engine::Vec2;

class MissingAssetsTest : public flaktest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const std::string empty = tempDir() + "/no-resources";
    std::filesystem::create_directories(empty + "/ipad");
    engine::FileUtils::getInstance()->setResourceRoot(empty);
  }
  void TearDown() override {
    engine::FileUtils::getInstance()->setResourceRoot(FLAK_RESOURCES_DIR);
    ScreenTest::TearDown();
  }
};

TEST_F(MissingAssetsTest, EveryScreenStillRuns) {
  run(splashLayer::scene());
  for (int i = 0; i < 10; ++i) tap(Vec2(480, 320));
  mainMenuLayer* menu = waitFor<mainMenuLayer>(4.0f);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(missingAssetLines().empty());  // the player is told nothing, the log is

  // Empty tiles still hang and still take rockets.
  tap(Vec2(menu->cannonUp->getPositionX(), 500));
  tap(Vec2(10, 200));
  runSeconds(3);
  pressBack();
  pressBack();
  runSeconds(0.6f);

  run(PurchaseLayer::scene());
  PurchaseLayer* shop = flaktest::runningLayer<PurchaseLayer>();
  ASSERT_NE(shop, nullptr);
  touchDown(0, Vec2(480, 330));
  touchMove(0, Vec2(100, 330));
  touchUp(0, Vec2(100, 330));
  runSeconds(0.6f);
  // With zero-width dots the row is a point; the nearest page still wins.
  EXPECT_EQ(shop->getPositionX(), -360.0f);

  run(AboutLayer::scene());
  ASSERT_NE(flaktest::runningLayer<AboutLayer>(), nullptr);
  pressBack();
  EXPECT_NE(waitFor<mainMenuLayer>(), nullptr);
}

}  // namespace
