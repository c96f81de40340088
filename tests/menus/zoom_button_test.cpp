// ZoomButton on the headless engine: pictures of known sizes made in the
// test's own resource folder, the button in a menu of a running scene, and
// touches delivered through the menu as a player's would be.
#include "menus/zoom_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Color3B;
using engine::Vec2;

// Size of every generated picture, and so of the buttons built from them. Caption positions follow
// from it: the centre is (48, 32), 0.6 of the height is 38.4 and 0.2 is 12.8.
constexpr float kButtonW = 96, kButtonH = 64;
// Both the position a button is given and the point the tests touch. The two agree because the
// menu sits at the origin.
const Vec2 kAt(200, 200);

// SetUp writes the pictures and starts a scene with an empty menu; each test then builds a button
// and, where it needs touches or running actions, hands it to place(). Buttons that are only
// inspected for captions or stars may stay outside the scene.
class ZoomButtonTest : public flaktest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // code below would go on with a half-built engine.
    if (HasFatalFailure()) return;
    // Our own pictures at absolute paths, so sizes and positions are known
    // exactly; the stars and the font come from the game's resources.
    const std::string dir = tempDir() + "/pictures";
    std::filesystem::create_directories(dir);
    for (const char* name : {"button.png", "pressed.png", "disabled.png"}) {
      picture(dir + "/" + name, int(kButtonW), int(kButtonH));
    }
    pictureDir_ = dir;

    scene_ = engine::Scene::create();
    menu_ = engine::Menu::create();
    menu_->setPosition(0, 0);
    scene_->addChild(menu_);
    engine::Director::getInstance()->runWithScene(scene_);
    runFrames(1);
  }

  // Returns void because ASSERT_TRUE can only be used in a function without a return value. The
  // pixel count is multiplied as size_t, 96 x 64 = 6144 for a button.
  static void picture(const std::string& path, int w, int h) {
    std::vector<engine::Color4B> pixels(size_t(w) * size_t(h), engine::Color4B(40, 90, 200, 255));
    ASSERT_TRUE(engine::HeadlessBackend::writePNG(path, w, h, pixels)) << path;
  }

  // Puts the button in the running menu at kAt.
  ZoomButton* place(ZoomButton* b) {
    // EXPECT rather than ASSERT, since this function returns a value; the null check below then
    // does the early exit.
    EXPECT_NE(b, nullptr);
    if (b == nullptr) return nullptr;
    b->setPosition(kAt);
    menu_->addChild(b);
    runFrames(1);
    return b;
  }

  ZoomButton* plain() {
    return place(ZoomButton::initFromNormalImage3(img("button.png"), "Go", 24, nullptr));
  }

  // The zoom is found by its tag, so this tells a zoom in progress from one that has ended: a
  // finished action is no longer found on the button.
  bool zooming(ZoomButton* b) const { return b->getActionByTag(ZoomButton::kZoomActionTag) != nullptr; }

  // One of the test's own pictures, by absolute path.
  std::string img(const char* name) const { return pictureDir_ + "/" + name; }

  engine::Scene* scene_ = nullptr;
  engine::Menu* menu_ = nullptr;
  std::string pictureDir_;
};

// The growth is a factor of 1.2 on the button's own scale, not a fixed target: 0.8 x 1.2 = 0.96.
// At 0.05 s the zoom is still between the two values, and by 0.15 s it has arrived.
TEST_F(ZoomButtonTest, AScaledButtonGrowsByTheFactorAndReturnsToItsScale) {
  ZoomButton* b = plain();
  b->setScale(0.8f);
  touchDown(0, kAt);
  EXPECT_TRUE(b->isSelected());
  EXPECT_TRUE(zooming(b));
  runSeconds(0.05f);
  EXPECT_GT(b->getScale(), 0.8f);
  EXPECT_LT(b->getScale(), 0.96f);
  runSeconds(0.1f);
  EXPECT_NEAR(b->getScale(), 0.96f, 1e-4);
  EXPECT_FALSE(zooming(b));
  // The press stored the scale it started from; the release below shrinks back to this value, not
  // to 1.
  EXPECT_FLOAT_EQ(b->restingScale, 0.8f);

  touchUp(0, kAt);
  EXPECT_TRUE(zooming(b));
  runSeconds(0.15f);
  EXPECT_NEAR(b->getScale(), 0.8f, 1e-4);
}

// Guards against drift. If a press took the current scale as its base, pressing at 1.1 on the way
// down would aim for 1.32, and each round would leave the button larger. Four rounds would make
// such an error add up.
TEST_F(ZoomButtonTest, PressingDuringTheShrinkZoomsFromTheRestingScale) {
  ZoomButton* b = plain();
  for (int round = 0; round < 4; ++round) {
    touchDown(0, kAt);
    runSeconds(0.15f);
    touchUp(0, kAt);
    runFrames(2);  // part-way back down
    ASSERT_TRUE(zooming(b));
    // Confirms that the next press really lands in mid-shrink, well above the resting 1.0;
    // otherwise the round would prove nothing.
    EXPECT_GT(b->getScale(), 1.05f);
    touchDown(0, kAt);
    runSeconds(0.15f);
    EXPECT_NEAR(b->getScale(), 1.2f, 1e-4) << "round " << round;
    EXPECT_FLOAT_EQ(b->restingScale, 1.0f);
    touchUp(0, kAt);
    runSeconds(0.15f);
    EXPECT_NEAR(b->getScale(), 1.0f, 1e-4);
  }
  // A screen that rescales a resting button is honoured at the next press.
  b->setScale(0.5f);
  touchDown(0, kAt);
  runSeconds(0.15f);
  // The new base is taken because no zoom was running at the press: 0.5 x 1.2 = 0.6.
  EXPECT_NEAR(b->getScale(), 0.6f, 1e-4);
  touchUp(0, kAt);
}

TEST_F(ZoomButtonTest, ATwoImageButtonShowsItsPressedImageInsteadOfGrowing) {
  ZoomButton* b = place(ZoomButton::itemFromNormalImage4(img("button.png"), img("pressed.png"), nullptr));
  ASSERT_NE(b->getSelectedImage(), nullptr);
  EXPECT_EQ(b->getDisabledImage(), nullptr);
  touchDown(0, kAt);
  EXPECT_FALSE(zooming(b));
  EXPECT_TRUE(b->getSelectedImage()->isVisible());
  runSeconds(0.15f);
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  // The release still runs its scale-to, to the initial resting scale.
  touchUp(0, kAt);
  EXPECT_TRUE(zooming(b));
  runSeconds(0.15f);
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(b->restingScale, 1.0f);
}

// An empty name counts as no pressed image, so the press falls back to growing instead of swapping
// pictures.
TEST_F(ZoomButtonTest, WithAnEmptyPressedImageTheFourthFormZoomsLikeTheOthers) {
  ZoomButton* b = place(ZoomButton::itemFromNormalImage4(img("button.png"), "", nullptr));
  EXPECT_EQ(b->getSelectedImage(), nullptr);
  touchDown(0, kAt);
  runSeconds(0.15f);
  EXPECT_NEAR(b->getScale(), 1.2f, 1e-4);
  touchUp(0, kAt);
  runSeconds(0.15f);
  EXPECT_NEAR(b->getScale(), 1.0f, 1e-4);
}

// noZoom has to hold for the release as well as the press. A release that still ran its scale-to
// could pull the button away from the 0.7 the screen gave it. The tint is independent of the zoom
// and ends with the release.
TEST_F(ZoomButtonTest, NoZoomLeavesTheScaleAloneAndDarkenOnPressTints) {
  ZoomButton* b = plain();
  b->noZoom = true;
  b->darkenOnPress = true;
  b->setScale(0.7f);
  touchDown(0, kAt);
  EXPECT_FALSE(zooming(b));
  EXPECT_EQ(b->getColor(), Color3B(128, 128, 128));
  runSeconds(0.15f);
  touchUp(0, kAt);
  EXPECT_FALSE(zooming(b));
  EXPECT_EQ(b->getColor(), Color3B(255, 255, 255));
  runSeconds(0.15f);
  EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
}

TEST_F(ZoomButtonTest, ATapActivatesWithTheButtonAsSender) {
  engine::Node* sender = nullptr;
  int calls = 0;
  // The callback captures the locals by reference, which works because the taps all happen before
  // the test returns.
  ZoomButton* b = place(ZoomButton::initFromNormalImage3(img("button.png"), "Go", 24, [&](engine::Node* s) {
    sender = s;
    ++calls;
  }));
  tap(kAt);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, b);
  b->setEnabled(false);
  tap(kAt);
  EXPECT_EQ(calls, 1);
}

TEST_F(ZoomButtonTest, CaptionsSitWhereEachFormPutsThem) {
  // The third form: one caption in the middle, even an empty one.
  ZoomButton* empty = place(ZoomButton::initFromNormalImage3(img("button.png"), "", 30, nullptr));
  ASSERT_NE(empty->mainLabel, nullptr);
  EXPECT_EQ(empty->mainLabel->getParent(), empty);
  EXPECT_EQ(empty->mainLabel->getString(), "");
  EXPECT_EQ(empty->mainLabel->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(empty->mainLabel->getFontSize(), 30);
  EXPECT_EQ(empty->mainLabel->getFontFile(), "fonts/space.ttf");
  EXPECT_EQ(empty->mainLabel->getPosition(), Vec2(kButtonW * 0.5f, kButtonH * 0.5f));
  EXPECT_EQ(empty->mainLabel->getColor(), Color3B(255, 255, 255));
  EXPECT_EQ(empty->subLabel, nullptr);
  EXPECT_EQ(empty->getSelectedImage(), nullptr);
  EXPECT_EQ(empty->getDisabledImage(), nullptr);

  // The first form: a number and a text line.
  ZoomButton* one = ZoomButton::initFromNormalImage1(img("button.png"), -42, "coins", nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(one->mainLabel, nullptr);
  ASSERT_NE(one->subLabel, nullptr);
  // The number is turned into the caption with its sign kept.
  EXPECT_EQ(one->mainLabel->getString(), "-42");
  EXPECT_FLOAT_EQ(one->mainLabel->getFontSize(), 40);
  EXPECT_EQ(one->mainLabel->getPosition(), Vec2(kButtonW * 0.5f, kButtonH * 0.6f));
  EXPECT_EQ(one->subLabel->getString(), "coins");
  EXPECT_FLOAT_EQ(one->subLabel->getFontSize(), 20);
  EXPECT_EQ(one->subLabel->getPosition(), Vec2(kButtonW * 0.5f, kButtonH * 0.2f));
  EXPECT_EQ(one->subLabel->getLocalZOrder(), 100);

  // The fifth form: the number as in the first, and the text is not shown.
  ZoomButton* five = ZoomButton::initFromNormalImage5(img("button.png"), 8, 2, "hidden text", nullptr);
  ASSERT_NE(five, nullptr);
  ASSERT_NE(five->mainLabel, nullptr);
  EXPECT_EQ(five->mainLabel->getString(), "8");
  EXPECT_EQ(five->mainLabel->getPosition(), Vec2(kButtonW * 0.5f, kButtonH * 0.6f));
  EXPECT_EQ(five->subLabel, nullptr);
  // Looks through the children themselves, because a null subLabel alone would not rule out a text
  // label added without being stored there.
  for (engine::Node* child : five->getChildren()) {
    if (auto* label = dynamic_cast<engine::Label*>(child)) {
      EXPECT_NE(label->getString(), "hidden text");
    }
  }
}

// Only 1 to 3 light any stars. Counts outside that range are not clamped: 4 gives three grey
// stars, not three yellow ones, and so does -1.
TEST_F(ZoomButtonTest, StarCountsLightTheRowFromTheLeft) {
  struct Case {
    int stars;
    const char* first;
    const char* second;
    const char* third;
  };
  const Case cases[] = {
      {3, "yellowstar.png", "yellowstar.png", "yellowstar.png"},
      {2, "yellowstar.png", "yellowstar.png", "greystar.png"},
      {1, "yellowstar.png", "greystar.png", "greystar.png"},
      {0, "greystar.png", "greystar.png", "greystar.png"},
      {4, "greystar.png", "greystar.png", "greystar.png"},
      {-1, "greystar.png", "greystar.png", "greystar.png"},
  };
  for (const Case& c : cases) {
    ZoomButton* b = ZoomButton::initFromNormalImage5(img("button.png"), 1, c.stars, "", nullptr);
    ASSERT_NE(b, nullptr);
    engine::Sprite* row[] = {b->star1, b->star2, b->star3};
    const char* expected[] = {c.first, c.second, c.third};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(row[i], nullptr) << c.stars;
      EXPECT_EQ(row[i]->getFileName(), expected[i]) << "stars " << c.stars << ", star " << i + 1;
      // The stars stand at x = 24, 48 and 72 on the 96-wide picture. Their z-order of 0 keeps them
      // beneath the captions, which use 100.
      EXPECT_EQ(row[i]->getPosition(), Vec2(24.0f * float(i + 1), 20)) << c.stars;
      EXPECT_EQ(row[i]->getLocalZOrder(), 0);
      EXPECT_EQ(row[i]->getParent(), b);
    }
  }
}

// Without a picture for the disabled state, colour has to show it: the button turns light grey and
// the captions take a colour of their own. Enabling sets both back to white.
TEST_F(ZoomButtonTest, DisablingWithoutADisabledImageGreysImageAndCaptions) {
  ZoomButton* b = place(ZoomButton::initFromNormalImage1(img("button.png"), 5, "left", nullptr));
  b->setEnabled(false);
  EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(b->getColor(), Color3B(200, 200, 200));
  EXPECT_EQ(b->mainLabel->getColor(), Color3B(190, 170, 2));
  EXPECT_EQ(b->subLabel->getColor(), Color3B(190, 170, 2));
  EXPECT_TRUE(b->mainLabel->isVisible());  // hiding is opt-in
  b->setEnabled(true);
  EXPECT_EQ(b->getColor(), Color3B(255, 255, 255));
  EXPECT_EQ(b->mainLabel->getColor(), Color3B(255, 255, 255));
  EXPECT_EQ(b->subLabel->getColor(), Color3B(255, 255, 255));

  // Set while the button is enabled, the flag takes effect at the next setEnabled(false). It
  // covers the main caption only; the sub caption stays in view.
  b->hideMainLabelWhenDisabled = true;
  b->setEnabled(false);
  EXPECT_FALSE(b->mainLabel->isVisible());
  EXPECT_TRUE(b->subLabel->isVisible());
  b->setEnabled(true);
  EXPECT_TRUE(b->mainLabel->isVisible());
}

// With a disabled picture, setEnabled swaps which image is visible and leaves the colour alone in
// both directions.
TEST_F(ZoomButtonTest, DisablingWithADisabledImageLeavesColoursToThePicture) {
  ZoomButton* b = place(
      ZoomButton::initFromNormalImage2(img("button.png"), img("pressed.png"), img("disabled.png"), nullptr));
  ASSERT_NE(b->getDisabledImage(), nullptr);
  b->setEnabled(false);
  EXPECT_EQ(b->getColor(), Color3B(255, 255, 255));
  EXPECT_TRUE(b->getDisabledImage()->isVisible());
  EXPECT_FALSE(b->getNormalImage()->isVisible());
  // Enabling does not repaint either: a colour a screen gave it stays.
  b->setColor(Color3B(10, 20, 30));
  b->setEnabled(true);
  EXPECT_EQ(b->getColor(), Color3B(10, 20, 30));
  EXPECT_TRUE(b->getNormalImage()->isVisible());
}

// Enabling restores the caption's colour but not the stars, so a screen that wants them back must
// show them itself.
TEST_F(ZoomButtonTest, DisablingHidesTheStarsForGood) {
  ZoomButton* b = place(ZoomButton::initFromNormalImage5(img("button.png"), 3, 3, "", nullptr));
  b->setEnabled(false);
  for (engine::Sprite* star : {b->star1, b->star2, b->star3}) EXPECT_FALSE(star->isVisible());
  b->setEnabled(true);
  for (engine::Sprite* star : {b->star1, b->star2, b->star3}) EXPECT_FALSE(star->isVisible());
  EXPECT_EQ(b->mainLabel->getColor(), Color3B(255, 255, 255));
}

TEST_F(ZoomButtonTest, MissingPicturesStillGiveAButton) {
  // Empty names give no images at all; an unknown file gives an empty sprite.
  ZoomButton* none = ZoomButton::initFromNormalImage2("", "", "", nullptr);
  ASSERT_NE(none, nullptr);
  // Code that reads the normal image must therefore allow for null, even on a button that was
  // created successfully.
  EXPECT_EQ(none->getNormalImage(), nullptr);
  ZoomButton* lost = place(ZoomButton::initFromNormalImage3("no-such-button.png", "Go", 24, nullptr));
  ASSERT_NE(lost, nullptr);
  ASSERT_NE(lost->mainLabel, nullptr);
  // The empty sprite has no size, so the middle of the button works out as (0, 0).
  EXPECT_EQ(lost->mainLabel->getPosition(), Vec2(0, 0));
  // Called directly instead of by touch, as a button without size leaves a finger nothing to hit.
  // The frames afterwards let any scale action run on the empty sprite.
  lost->selected();
  lost->unselected();
  lost->setEnabled(false);
  runFrames(3);
  // The unknown file leaves its trace in the log, not in the return value.
  EXPECT_FALSE(missingAssetLines().empty());
}

}  // namespace
