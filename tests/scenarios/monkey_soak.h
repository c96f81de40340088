#pragma once
// The monkey soak's fixture, shared by the soak with a scripted host
// (tests/scenarios) and the one with the real Java host in a JVM
// (tests/jni): seeded random taps, drags, multi-touch, back and other keys,
// and trips to the background, on every screen the game has, fades
// included, for a set number of simulated minutes. Half the time the
// built-in player drives, half the time only the monkey. Every save is
// checked by a ProfileWatch: nothing the player owns may be lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/game_random.h"
#include "host/host_bridge.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "shell/about_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"
#include "tests/scenarios/monkey.h"
#include "tests/scenarios/profile_watch.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_host.h"

namespace flaktest {

class MonkeySoak : public GameFixture {
 protected:
  // scriptedHost false: the bridge talks to whatever host the process has
  // (the real Java one in a JVM).
  explicit MonkeySoak(bool scriptedHost = true) : scriptedHost_(scriptedHost) {}
  void SetUp() override {
    GameFixture::SetUp();
    if (scriptedHost_) host_ = std::make_unique<ScopedHostOverride>(&host);
    watch_ = std::make_unique<ProfileWatch>([this] { return readProfile(); });
  }
  void TearDown() override {
    watch_.reset();
    host_.reset();
    GameFixture::TearDown();
  }

  static float minutesFromEnvironment(float fallback) {
    const char* m = std::getenv("FLAK_SOAK_MINUTES");
    const float v = m ? float(std::atof(m)) : 0.0f;
    return v > 0 ? v : fallback;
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
    engine::seedGameRand(seed);
    splashLayer::resetTapCount();
    AppDelegate* app = currentApp();
    if (!app || !scriptedHost_) {
      // The real host keeps the JVM's environment; the scripted one needs none.
      flakNativeAppInit(scriptedHost_ ? nullptr : reinterpret_cast<JNIEnv_*>(getJNIEnv()));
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
        if (scriptedHost_) {
          host.defaultGeneAD = engine::gameRand() % 3 == 0 ? 0 : 1;
          host.defaultHasGS = engine::gameRand() % 2;
        }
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
      watch_->frame();

      saveLines += logCount("save.done");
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
    const ProfileWatch::Counts& w = watch_->counts;
    std::printf(
        "[ soak     ] %ld saves, %ld checked after each save: %ld with coins won, %ld purchases, %ld bought "
        "props used, %ld losses; %d relaunches\n",
        saveLines, w.saves, w.gains, w.purchases, w.uses, w.failures, relaunches);
  }

  const ProfileWatch& watch() const { return *watch_; }

  ScriptedHost host;
  Monkey monkey;
  Autoplay::Stats playerStats;
  long saveLines = 0, missingAssets = 0;
  int relaunches = 0;

 private:
  bool scriptedHost_;
  std::unique_ptr<ScopedHostOverride> host_;
  std::unique_ptr<ProfileWatch> watch_;
};

}  // namespace flaktest
