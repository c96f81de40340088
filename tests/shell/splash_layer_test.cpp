// The splash screen on the headless engine: how long it stays with the host
// answering yes or no, the sound setting it applies, the privacy link and
// the hidden mode armed by the tenth tap.
#include "shell/splash_layer.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "menus/main_menu_layer.h"
#include "rules/links.h"
#include "tests/menus/screen_probe.h"

namespace {

using engine::Vec2;

class SplashTest : public flaktest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    splashLayer::resetTapCount();
  }
  void startSplash() {
    run(splashLayer::scene());
    splash = flaktest::runningLayer<splashLayer>();
    ASSERT_NE(splash, nullptr);
  }
  bool onSplash() const { return !inTransition() && flaktest::runningLayer<splashLayer>() != nullptr; }

  splashLayer* splash = nullptr;
  // Centre of the screen: the start picture, no link there.
  const Vec2 kMiddle{480, 320};
};

TEST_F(SplashTest, LeavesAtTheFirstTickWhenTheHostSaysYes) {
  startSplash();
  runSeconds(2.9f);
  EXPECT_TRUE(onSplash());
  EXPECT_EQ(host.count("hasGS", 51), 0);
  runSeconds(0.2f);
  EXPECT_EQ(host.count("hasGS", 51), 1);
  EXPECT_TRUE(inTransition());
  EXPECT_NE(waitFor<mainMenuLayer>(), nullptr);
  // The menu is up; the splash does not ask again.
  runSeconds(4);
  EXPECT_EQ(host.count("hasGS", 51), 1);
}

TEST_F(SplashTest, StaysWhileTheHostSaysNoAndLeavesAtTheNextTick) {
  host.answerHasGS(51, 0);
  startSplash();
  runSeconds(7.0f);  // ticks at 3 s and 6 s, both "no"
  EXPECT_EQ(host.count("hasGS", 51), 2);
  EXPECT_TRUE(onSplash());
  host.answerHasGS(51, 1);
  runSeconds(1.9f);  // 8.9 s: no tick yet
  EXPECT_TRUE(onSplash());
  runSeconds(0.2f);  // the 9 s tick
  EXPECT_EQ(host.count("hasGS", 51), 3);
  EXPECT_NE(waitFor<mainMenuLayer>(), nullptr);
}

TEST_F(SplashTest, SecondClockTellsTheHostOnceAfterASecond) {
  startSplash();
  runSeconds(0.9f);
  EXPECT_EQ(host.count("hasGS", 91), 0);
  runSeconds(0.2f);
  EXPECT_EQ(host.count("hasGS", 91), 1);
  host.answerHasGS(51, 0);
  runSeconds(5);
  EXPECT_EQ(host.count("hasGS", 91), 1);
}

TEST_F(SplashTest, AppliesTheStoredSoundSetting) {
  struct Case {
    int stored;
    int applied;
  };
  // -1 is "never chosen" (on); a damaged value is taken as on as well.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-1, 1}, Case{7, 1}}) {
    SCOPED_TRACE(c.stored);
    engine::Audio::getInstance()->setEffectsVolume(0.5f);
    engine::Audio::getInstance()->setBackgroundMusicVolume(0.5f);
    gs().settings[0] = c.stored;
    startSplash();
    EXPECT_EQ(engine::Audio::getInstance()->getEffectsVolume(), float(c.applied));
    EXPECT_EQ(engine::Audio::getInstance()->getBackgroundMusicVolume(), float(c.applied));
    EXPECT_EQ(backend().musicVolume, float(c.applied));
    EXPECT_EQ(gs().settings[0], c.applied);
  }
}

TEST_F(SplashTest, FirstLaunchWritesTheProfile) {
  ASSERT_FALSE(profileExists());
  startSplash();
  EXPECT_TRUE(profileExists());
}

TEST_F(SplashTest, ShowsTheLinkAndTheVersionAtTheBottomRight) {
  startSplash();
  engine::Label* version = nullptr;
  engine::Label* link = nullptr;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* l = dynamic_cast<engine::Label*>(n)) {
      if (l->getString() == "Ver 3.63") version = l;
      if (l->getString() == "Privacy Policy") link = l;
    }
    for (engine::Node* c : n->getChildren()) walk(c);
  };
  walk(splash);
  ASSERT_NE(version, nullptr);
  ASSERT_NE(link, nullptr);
  const Vec2 v = flaktest::screenCentre(version);
  const Vec2 l = flaktest::screenCentre(link);
  EXPECT_NEAR(v.x + 0.5f * version->getContentSize().width, 0.99f * 960, 0.5f);
  EXPECT_GT(l.y, v.y);  // the link sits just above the version
  EXPECT_LT(l.y, 0.2f * 640);

  // The link opens the policy for the device language and is not a tap.
  tap(l);
  runFrames(1);
  ASSERT_EQ(host.count("openURL"), 1);
  EXPECT_EQ(host.calls.back().text, links::kPrivacy);
  EXPECT_EQ(splashLayer::tapCount(), 0);
}

TEST_F(SplashTest, NineTapsChangeNothingTenArmTheHiddenMode) {
  for (int taps : {9, 10}) {
    SCOPED_TRACE(taps);
    flaktest::purgeGameSingletons();
    splashLayer::resetTapCount();
    engine::Director::getInstance()->setDisplayStats(false);
    startSplash();
    const int coinsBefore = gs().getCoins();
    for (int i = 0; i < taps; ++i) tap(kMiddle);
    runFrames(1);
    // Nothing happens before the splash leaves.
    EXPECT_EQ(gs().getCoins(), coinsBefore);
    ASSERT_NE(waitFor<mainMenuLayer>(4.0f), nullptr);
    const bool armed = taps == 10;
    EXPECT_EQ(gs().getCoins(), coinsBefore + (armed ? 5000 : 0));
    EXPECT_EQ(engine::Director::getInstance()->isDisplayStats(), armed);
    EXPECT_EQ(gm().debugMode, armed);
  }
  // The 5000 coins are saved at once.
  flaktest::ProfileBytes saved;
  saved.bytes = readProfile();
  ASSERT_EQ(saved.bytes.size(), 188u);
  EXPECT_EQ(saved.get32(56), 5000);
}

}  // namespace
