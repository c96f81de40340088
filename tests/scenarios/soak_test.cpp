// The monkey soak: seeded random taps, drags, multi-touch, back and other
// keys, and trips to the background, on every screen the game has (splash,
// menu, exit notice, About, shop, battle, pause, game over, deals,
// challenge), fades included, for a set number of simulated minutes. Half
// the time the built-in player drives (so waves are won and the deal and
// game-over screens come up as in play), half the time only the monkey.
// After every save the profile must load back as the 188-byte layout with
// sane values. Crashes, leaks and out-of-bounds writes are the sanitizer
// build's to find.
//
//   FLAK_SOAK_MINUTES=60 build/asan/tests/test_scenarios --gtest_filter='MonkeySoak.*'
//
// runs the long soak (the default is a short one for ./check).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layer.h"
#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/menu.h"
#include "host/host_bridge.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/about_layer.h"
#include "shell/app_delegate.h"
#include "shell/autoplay.h"
#include "shell/splash_layer.h"
#include "tests/scenarios/monkey.h"
#include "tests/support/game_fixture.h"

namespace {

using flaktest::Monkey;
using flaktest::screenName;

class MonkeySoak : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    host_ = std::make_unique<ScopedHostOverride>(&host);
  }
  void TearDown() override {
    host_.reset();
    GameFixture::TearDown();
  }

  static float minutesFromEnvironment(float fallback) {
    const char* m = std::getenv("FLAK_SOAK_MINUTES");
    const float v = m ? float(std::atof(m)) : 0.0f;
    return v > 0 ? v : fallback;
  }

  // The profile after a save: the 188-byte layout, a wave 1..9, a max-life
  // row 1..9, deal flags 0/1, no negative coin or prop count.
  void checkProfile() {
    const std::vector<uint8_t> bytes = readProfile();
    ++savesChecked;
    if (bytes.size() != GameState::kFileSize) {
      ADD_FAILURE() << "profile is " << bytes.size() << " bytes after save #" << savesChecked;
      return;
    }
    const flaktest::ProfileBytes p{bytes};
    const int32_t level = p.get32(0), maxLife = p.get32(16), coins = p.get32(56);
    bool sane = level >= 1 && level <= 9 && maxLife >= 1 && maxLife <= 9 && coins >= 0;
    for (int f = 20; f < 24; ++f) sane = sane && bytes[size_t(f)] <= 1;
    for (int off = 24; off <= 52; off += 4) sane = sane && p.get32(size_t(off)) >= 0;
    if (!sane && insane++ < 5)
      ADD_FAILURE() << "save #" << savesChecked << " on " << screenName() << ": level " << level
                    << ", max-life row " << maxLife << ", coins " << coins;
  }

  // One leg of the tour: the screen it starts on (through the usual fade),
  // how long it lasts, and whether the built-in player drives.
  struct Leg {
    engine::Scene* (*door)();
    int seconds;
    bool player;
  };
  // A round of every screen, about four simulated minutes; the long soak
  // goes round again and again. The player's legs are long enough to win
  // a wave and reach the deal screen, or to lose and see the game over.
  static constexpr Leg kTour[] = {
      {splashLayer::scene, 8, false},         {mainMenuLayer::scene, 20, false},
      {AboutLayer::scene, 10, false},         {PurchaseLayer::scene, 15, false},
      {mainModeLayer::scene, 75, true},       {nullptr, 20, false},  // whatever the wave led to
      {mainModeLayer::scene, 25, false},      {challengeModeLayer::scene, 45, true},
      {challengeModeLayer::scene, 20, false},
  };

  // Runs the soak; returns the simulated seconds per screen.
  std::map<std::string, double> soak(float minutes, unsigned seed) {
    srand(seed);
    splashLayer::resetTapCount();
    AppDelegate* app = currentApp();
    if (!app) {
      flakNativeAppInit(nullptr);
      app = currentApp();
    }
    EXPECT_TRUE(app->applicationDidFinishLaunching());

    std::map<std::string, double> seconds;
    Autoplay player;
    const long frames = long(minutes * 60 * 60);
    const float dt = 1.0f / 60;
    bool autoplay = false;
    long nextLeg = 0;
    size_t legIndex = 0;
    for (long f = 0; f < frames && !HasFatalFailure(); ++f) {
      if (f == nextLeg) {
        const Leg& leg = kTour[legIndex++ % std::size(kTour)];
        nextLeg = f + leg.seconds * 60;
        autoplay = leg.player;
        // The host's answers change from leg to leg, so revives and ads
        // come and go.
        host.defaultGeneAD = rand() % 3 == 0 ? 0 : 1;
        host.defaultHasGS = rand() % 2;
        engine::Director* director = engine::Director::getInstance();
        if (leg.door && !director->isInTransition()) director->replaceScene(leg.door(), 0.5f);
      }
      if (autoplay) {
        player.update();
        monkey.frame(0.004f);
      } else {
        monkey.frame(0.08f);
      }
      seconds[screenName()] += dt;
      runFrames(1, dt);

      // Every save since the last frame is checked once (the file holds the
      // last one; a frame's earlier saves were written the same way).
      int saves = 0;
      for (const std::string& line : logLines) saves += line.find("write data done") != std::string::npos;
      if (saves > 0) checkProfile();
      saveLines += saves;
      missingAssets += long(missingAssetLines().size());
      logLines.clear();
      if (engine::Director::getInstance()->isEnding()) {
        // The exit notice's yes: the game ends. Start it again, as the
        // player would, on the same profile.
        engine::Director::getInstance()->reset();
        flaktest::purgeGameSingletons();
        ++relaunches;
        EXPECT_TRUE(currentApp()->applicationDidFinishLaunching());
      }
    }
    playerStats = player.stats();
    return seconds;
  }

  void report(const char* title, const std::map<std::string, double>& seconds) {
    double total = 0;
    std::string perScreen;
    for (const auto& [name, s] : seconds) {
      total += s;
      char part[64];
      std::snprintf(part, sizeof part, "%s%s %.2f", perScreen.empty() ? "" : ", ", name.c_str(), s / 60);
      perScreen += part;
    }
    const Monkey::Counts& c = monkey.counts;
    std::printf("[ soak     ] %s: %.2f simulated minutes: %s\n", title, total / 60, perScreen.c_str());
    std::printf(
        "[ soak     ] inputs: %ld monkey events (%ld taps, %ld button taps, %ld drags, %ld multi-touches, "
        "%ld back keys, %ld other keys, %ld background trips); player %ld touches, %ld moves, %ld keys; "
        "%d battles, %d revives, %d deals\n",
        c.events, c.taps, c.buttonTaps, c.drags, c.multiTouches, c.backKeys, c.otherKeys, c.backgrounds,
        playerStats.touches, playerStats.moves, playerStats.keys, playerStats.waves, playerStats.revives,
        playerStats.deals);
    std::printf("[ soak     ] %ld saves, %ld profile checks, %d insane, %d relaunches\n", saveLines,
                savesChecked, insane, relaunches);
  }

  ScriptedHost host;
  Monkey monkey;
  Autoplay::Stats playerStats;
  long savesChecked = 0, saveLines = 0, missingAssets = 0;
  int insane = 0, relaunches = 0;

 private:
  std::unique_ptr<ScopedHostOverride> host_;
};

TEST_F(MonkeySoak, EveryScreenTakesRandomInputAndEverySaveLoadsBack) {
  const float minutes = minutesFromEnvironment(4.5f);
  const std::map<std::string, double> seconds = soak(minutes, 1);
  report("all screens", seconds);

  // The soak must have gone where it claims to: the screens a player sees.
  for (const char* name :
       {"splash", "menu", "about", "shop", "battle", "pause", "game over", "deals", "challenge", "fade"})
    EXPECT_GT(seconds.count(name) ? seconds.at(name) : 0.0, 0.0) << name;
  EXPECT_GT(savesChecked, 10);
  EXPECT_EQ(insane, 0);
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
  EXPECT_EQ(insane, 0);
}

}  // namespace
