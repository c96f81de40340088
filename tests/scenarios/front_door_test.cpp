// A player's first minute, by taps only: the splash, the main menu, the
// shop and back, the About screen and back, then a new game.
#include <gtest/gtest.h>

#include <functional>

#include "battle/background_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "shell/about_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"
#include "tests/menus/screen_probe.h"

namespace {

class FrontDoorScenario : public flaktest::ScreenTest {};

TEST_F(FrontDoorScenario, SplashMenuShopAboutAndANewGameByTapsOnly) {
  splashLayer::resetTapCount();
  // Start-up runs the splash first.
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  runFrames(1);
  ASSERT_NE(flaktest::runningLayer<splashLayer>(), nullptr);
  EXPECT_TRUE(profileExists());

  mainMenuLayer* menu = waitFor<mainMenuLayer>(4.0f);
  ASSERT_NE(menu, nullptr);
  runSeconds(0.6f);  // the big buttons slide in

  tapNode(flaktest::findNamed(menu, "shop"));
  PurchaseLayer* shop = waitFor<PurchaseLayer>();
  ASSERT_NE(shop, nullptr);
  tapNode(flaktest::findNamed(shop->overlay, "menu")->getChildren()[0]);
  menu = waitFor<mainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  runSeconds(0.6f);

  tapNode(flaktest::findNamed(menu, "about"));
  AboutLayer* about = waitFor<AboutLayer>();
  ASSERT_NE(about, nullptr);
  engine::Node* buttons = flaktest::findNamed(about, "buttons");
  ASSERT_NE(buttons, nullptr);
  tapNode(buttons->getChildren().back());  // "Menu"
  menu = waitFor<mainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  runSeconds(0.6f);

  gs().level = 4;  // a saved run is replaced by the new one, once the player says so
  tapNode(flaktest::findNamed(menu, "newgame"));
  runSeconds(0.6f);
  engine::Node* answers = flaktest::findNamed(menu, "restartMenu");
  ASSERT_NE(answers, nullptr);
  tapNode(answers->getChildren().front());  // "yes"
  mainModeLayer* battle = waitFor<mainModeLayer>();
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(gs().level, 1);
  EXPECT_EQ(played("click.mp3"), 4);
  runSeconds(1);
  EXPECT_NE(flaktest::runningLayer<mainModeLayer>(), nullptr);
  EXPECT_TRUE(missingAssetLines().empty());
}

// The hidden mode reaches the battle: ten taps on the splash and the battle
// has no background picture; nine and it has.
TEST_F(FrontDoorScenario, TenthTapOnTheSplashBaresTheBattleSky) {
  for (int taps : {9, 10}) {
    SCOPED_TRACE(taps);
    flaktest::purgeGameSingletons();
    splashLayer::resetTapCount();
    run(splashLayer::scene());
    for (int i = 0; i < taps; ++i) tap(engine::Vec2(480, 320));
    mainMenuLayer* menu = waitFor<mainMenuLayer>(4.0f);
    ASSERT_NE(menu, nullptr);
    runSeconds(0.6f);
    tapNode(flaktest::findNamed(menu, "newgame"));
    ASSERT_NE(waitFor<mainModeLayer>(), nullptr);
    BackgroundLayer* sky = nullptr;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      if (auto* b = dynamic_cast<BackgroundLayer*>(n)) sky = b;
      for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->backgroundPicture == nullptr, taps == 10);
  }
}

}  // namespace
