// The monkey soak: seeded random taps, drags, multi-touch, back and other
// keys, and trips to the background, on every screen the game has (splash,
// menu, exit notice, About, shop, battle, pause, game over, deals,
// challenge), fades included, for a set number of simulated minutes. Half
// the time the built-in player drives (so waves are won and the deal and
// game-over screens come up as in play), half the time only the monkey.
// After every save the profile must hold what the game has, and nothing the
// player owns may have been lost (tests/scenarios/profile_watch.h). Crashes, leaks and out-of-bounds writes
// are the sanitizer build's to find.
//
//   FLAK_SOAK_MINUTES=60 build/asan/tests/test_scenarios --gtest_filter='MonkeySoak.*'
//
// runs the long soak (the default is a short one for ./check).
#include <filesystem>
#include <map>
#include <string>

#include "engine/file_utils.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/scenarios/monkey_soak.h"

namespace {

using flaktest::MonkeySoak;

TEST_F(MonkeySoak, EveryScreenTakesRandomInputAndEverySaveLoadsBack) {
  const float minutes = minutesFromEnvironment(4.5f);
  const std::map<std::string, double> seconds = soak(minutes, 1);
  report("all screens", seconds);

  // The soak must have gone where it claims to: the screens a player sees.
  for (const char* name :
       {"splash", "menu", "about", "shop", "battle", "pause", "game over", "deals", "challenge", "fade"})
    EXPECT_GT(seconds.count(name) ? seconds.at(name) : 0.0, 0.0) << name;
  EXPECT_GT(watch().counts.saves, 10);
  EXPECT_GT(watch().counts.gains, 10);
  EXPECT_EQ(watch().counts.failures, 0);
}

// The same tour with no pictures, sounds or font at all: every part is an
// empty node and every sound is silence, and each screen (battle, overlays,
// deals and challenge included) still builds and runs.
TEST_F(MonkeySoak, WithNoAssetsAtAllEveryScreenStillRuns) {
  const std::string empty = tempDir() + "/no-resources";
  std::filesystem::create_directories(empty + "/ipad");
  std::filesystem::create_directories(empty + "/iphone");
  engine::FileUtils::getInstance()->setResourceRoot(empty);
  const std::map<std::string, double> seconds = soak(minutesFromEnvironment(4.5f), 7);
  engine::FileUtils::getInstance()->setResourceRoot(FLAK_RESOURCES_DIR);
  report("no assets", seconds);
  for (const char* name : {"splash", "menu", "about", "shop", "battle", "challenge"})
    EXPECT_GT(seconds.count(name) ? seconds.at(name) : 0.0, 0.0) << name;
  EXPECT_GT(missingAssets, 0);
  EXPECT_EQ(watch().counts.failures, 0);
}

// The watch itself: the purchase as two saves it replaced (coins taken in
// one, props granted in the next) is a fault at each save, and so is a
// bought prop gone with no battle; the one-save purchase is not.
TEST_F(MonkeySoak, TheWatchTellsALossFromAPurchaseOrAUse) {
  flaktest::ProfileWatch watch([this] { return readProfile(); });
  watch.reportLosses = false;
  GameState* gs = GameState::sharedGameState();
  gs->incCoins(20000);
  ASSERT_TRUE(GameManager::sharedGameManager()->buyProduct(8));
  EXPECT_EQ(watch.counts.purchases, 1);
  EXPECT_EQ(watch.counts.failures, 0);
  gs->decCoins(GameManager::sharedGameManager()->getProductsPrice(1));  // paid ...
  EXPECT_EQ(watch.counts.failures, 1);
  gs->buyProduct(1);  // ... and granted a save later, for nothing
  EXPECT_EQ(watch.counts.failures, 2);
  gs->boughtShields -= 1;  // a use outside any battle
  gs->saveAndGoOn();
  EXPECT_EQ(watch.counts.failures, 3);
  EXPECT_EQ(watch.counts.uses, 0);
}

}  // namespace
