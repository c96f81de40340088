// Launch configuration: picture folder, content scale, design size, and the
// background/foreground reactions.
#include "shell/app_delegate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/game_fixture.h"

namespace {

// With this factory a launch runs a bare scene, so the tests look at configuration without any
// game screen being built.
engine::Node* emptyFirst() { return engine::Scene::create(); }

class AppDelegateTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    flaktest::GameFixture::SetUp();
    setFirstSceneFactory(emptyFirst);
  }
  void TearDown() override {
    // The factory is global, so it is reset here or it would carry over into later tests.
    setFirstSceneFactory(nullptr);
    flaktest::GameFixture::TearDown();
  }
  // Launches the way a device of that frame size would.
  void launchAt(float w, float h) {
    // The frame size goes in before the launch because folder, scale and visible width all follow
    // from it. The delegate dies when this helper returns; the tests read what it left in the
    // singletons.
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(w, h);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
  }
};

TEST_F(AppDelegateTest, FrameHeightChoosesFolderAndScale) {
  struct Case {
    float w, h;
    const char* folder;
    float scale;
    float visibleW;
  };
  const Case cases[] = {
      {480, 320, "iphone", 0.5f, 960},
      {481, 321, "ipad", 1.0f, 481.0f * 640 / 321},
      {960, 640, "ipad", 1.0f, 960},
      {640, 960, "ipad", 1.0f, 640.0f * 640 / 960},
      {1441, 961, "ipadhd", 2.0f, 1441.0f * 640 / 961},
      {1920, 1080, "ipadhd", 2.0f, 1920.0f * 640 / 1080},
      {2402, 1081, "ipadhd", 2.0f, 2402.0f * 640 / 1081},  // a 915x412 page at DPR 2.625
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
    launchAt(c.w, c.h);
    auto* d = engine::Director::getInstance();
    ASSERT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{c.folder});
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), c.scale);
    EXPECT_NEAR(d->getWinSize().width, c.visibleW, 0.5);  // whole points
    EXPECT_FLOAT_EQ(d->getWinSize().height, 640);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_NEAR(d->getAnimationInterval(), 1.0 / 60, 1e-6);
    ASSERT_NE(d->getRunningScene(), nullptr);
  }
}

// Fullscreen or a turned phone later in the run: the pictures already loaded
// stay those of the set chosen at launch, and so does the content scale.
TEST_F(AppDelegateTest, AFrameThatGrowsLaterKeepsItsSet) {
  launchAt(960, 640);
  auto* d = engine::Director::getInstance();
  d->getOpenGLView()->setFrameSize(2400, 1080);
  d->getOpenGLView()->setFrameSize(2560, 1440);
  EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{"ipad"});
  EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 1.0f);
}

// The launch takes the pictures' sizes from the MANIFEST: a huge file in
// place of a rotor is taken as missing in whichever set the frame chose,
// and a picture of its listed size loads.
TEST_F(AppDelegateTest, APictureFarBeyondItsListedSizeIsTakenAsMissingInEitherSet) {
  const engine::TextureCache::SizeTable table =
      readPictureSizes(std::string(FLAK_RESOURCES_DIR) + "/MANIFEST");
  ASSERT_EQ(table.count("helipropeller.png"), 1u);
  EXPECT_EQ(table.at("helipropeller.png"), engine::Size(24, 24));
  EXPECT_TRUE(readPictureSizes(tempDir() + "/no-such-MANIFEST").empty());

  const std::string res = tempDir() + "/res";
  std::filesystem::create_directories(res);
  std::filesystem::copy_file(std::string(FLAK_RESOURCES_DIR) + "/MANIFEST", res + "/MANIFEST");
  const engine::Color4B grey{120, 120, 120, 255};
  struct Case {
    float w, h;
    const char* folder;
    int scale;
  };
  for (const Case& c : {Case{960, 640, "ipad", 1}, Case{1920, 1080, "ipadhd", 2}}) {
    SCOPED_TRACE(c.folder);
    ASSERT_FALSE(
        flaktest::writePicture(res, std::string(c.folder) + "/helipropeller.png", 1200, 1200, grey).empty());
    ASSERT_FALSE(flaktest::writePicture(res, std::string(c.folder) + "/helibody.png", 150 * c.scale,
                                        50 * c.scale, grey)
                     .empty());
    flaktest::ScopedResourceRoot root(res);
    launchAt(c.w, c.h);
    EXPECT_FALSE(engine::Sprite::create("helipropeller.png")->hasTexture());
    EXPECT_EQ(logCount("asset.oversized", "helipropeller.png"), 1);
    EXPECT_TRUE(engine::Sprite::create("helibody.png")->hasTexture());
    logLines.clear();
  }
}

TEST_F(AppDelegateTest, BackgroundStopsFramesAndForegroundSetsTheFlag) {
  launchAt(960, 640);
  AppDelegate app;
  auto* director = engine::Director::getInstance();
  auto* gm = GameManager::sharedGameManager();
  // Cleared first, so that the later checks show which of the two events sets it.
  gm->resumedFromBackground = false;
  // Music has to be playing for the pause and the resume to be observable.
  engine::Audio::getInstance()->playBackgroundMusic("audio/bgaudio.mp3", true);

  app.applicationDidEnterBackground();
  EXPECT_FALSE(director->isAnimating());
  EXPECT_TRUE(backend().musicPaused);
  EXPECT_FALSE(gm->resumedFromBackground);

  // The sound switch is written only with the next save; going to the
  // background is that save, so a phone that ends the app keeps it.
  GameState::sharedGameState()->settings[0] = 0;
  app.applicationDidEnterBackground();
  // Asserting the size first keeps the read at offset 60 inside the data.
  ASSERT_EQ(readProfile().size(), 188u);
  EXPECT_EQ(flaktest::ProfileBytes{readProfile()}.get32(60), 0);

  app.applicationWillEnterForeground();
  EXPECT_TRUE(director->isAnimating());
  EXPECT_FALSE(backend().musicPaused);
  EXPECT_TRUE(gm->resumedFromBackground);
}

}  // namespace
