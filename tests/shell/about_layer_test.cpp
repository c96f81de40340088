// The About screen: the two layouts, the buttons by version type, the
// version line and channel letters, the links, and the ways back.
#include "shell/about_layer.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "menus/main_menu_layer.h"
#include "menus/zoom_button.h"
#include "rules/links.h"
#include "tests/menus/screen_probe.h"

namespace {

using engine::Vec2;

// Each test opens an About screen built for a chosen version type, finds its parts by picture file
// or node name, and taps them, with the scripted host recording what reaches the platform. The
// lookups return null when a part is absent, so a test asserts on the result before using it.
class AboutTest : public flaktest::ScreenTest {
 protected:
  // Reports a failed creation with EXPECT, since gtest's ASSERT macros return void and can't be
  // used in a function that returns a value. The null goes back to the caller, whose own ASSERT
  // ends the test.
  AboutLayer* open(int verType = 5) {
    engine::Scene* scene = engine::Scene::create();
    AboutLayer* about = AboutLayer::createForVerType(verType);
    EXPECT_NE(about, nullptr);
    if (!about) return nullptr;
    scene->addChild(about);
    run(scene);
    return about;
  }
  // A window of w x h points.
  void window(float w, float h) {
    // Frame and design size are equal, so the fixed-height fit scales by 1 and the window comes
    // out exactly w points wide; the layout checks can then use plain fractions of w and h.
    engine::View* view = engine::View::createWithFrameSize("flak", w, h);
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(w, h, engine::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director::getInstance()->setOpenGLView(view);
    ASSERT_EQ(engine::Director::getInstance()->getWinSize(), engine::Size(w, h));
  }
  // Looks at direct children only and matches any part of the file name, so a folder in front of
  // it doesn't matter. The first match in child order wins.
  static engine::Sprite* sprite(engine::Node* about, const std::string& file) {
    for (engine::Node* n : about->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getFileName().find(file) != std::string::npos)
        return s;
    return nullptr;
  }
  // A dynamic_cast of null is null, so a missing node and one that is not a Menu look the same to
  // the caller.
  static engine::Menu* column(engine::Node* about) {
    return dynamic_cast<engine::Menu*>(flaktest::findNamed(about, "buttons"));
  }
};

TEST_F(AboutTest, LandscapeAndPortraitPlaceTheSamePartsDifferently) {
  struct Case {
    float w, h;
    float logoY, columnY, linkY, spacing;
  };
  // The fractions differ but two results coincide: the column is at 384 in both windows (0.6 * 640
  // and 0.4 * 960) and the links at 192. The logo really moves, from 320 to 672, and the spacing
  // is 32 in both.
  for (const Case c : {Case{960, 640, 0.5f * 640, 0.6f * 640, 0.3f * 640, 0.05f * 640},
                       Case{640, 960, 0.7f * 960, 0.4f * 960, 0.2f * 960, 0.05f * 640}}) {
    SCOPED_TRACE(c.w);
    // The window has to be set before open(), which builds the layout for the size of that moment.
    window(c.w, c.h);
    AboutLayer* about = open();
    ASSERT_NE(about, nullptr);
    engine::Sprite* logo = sprite(about, "logo.png");
    engine::Sprite* icon = sprite(about, "icon.png");
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(logo->getPositionY(), c.logoY);
    // The logo's x follows its own width and ignores the window, while the icon's follows the
    // window: 768 at 960 wide, 512 at 640.
    EXPECT_FLOAT_EQ(logo->getPositionX(), 0.75f * logo->getContentSize().width);
    EXPECT_FLOAT_EQ(icon->getPositionY(), c.logoY);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 0.8f * c.w);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.2f);

    engine::Menu* buttons = column(about);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->getPosition(), Vec2(0.5f * c.w, c.columnY));
    ASSERT_EQ(buttons->getChildrenCount(), 3u);
    const engine::Node* top = buttons->getChildren()[0];
    const engine::Node* next = buttons->getChildren()[1];
    // For items of equal height, the step from one to the next is half of each plus the gap, so
    // one full height plus the spacing.
    EXPECT_NEAR(top->getPositionY() - next->getPositionY(), top->getContentSize().height + c.spacing, 0.01f);
    engine::Node* links = flaktest::findNamed(about, "links");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->getPosition(), Vec2(0.5f * c.w, c.linkY));

    auto* version = dynamic_cast<engine::Label*>(flaktest::findNamed(about, "version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getPosition(), Vec2(0.5f * c.w, 0.1f * c.h));
  }
}

TEST_F(AboutTest, VersionTypesWithoutMoreGamesShowTwoButtons) {
  struct Case {
    int type;
    size_t buttons;
  };
  // Type 11 keeps its three buttons between 10 and 12, which have two, so a simple range check on
  // the type would not pass.
  for (const Case c : {Case{5, 3}, Case{7, 2}, Case{10, 2}, Case{12, 2}, Case{11, 3}}) {
    SCOPED_TRACE(c.type);
    AboutLayer* about = open(c.type);
    ASSERT_NE(about, nullptr);
    engine::Menu* buttons = column(about);
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->getChildrenCount(), c.buttons);
    // Share is always first and the way back always last.
    auto* first = dynamic_cast<ZoomButton*>(buttons->getChildren().front());
    auto* last = dynamic_cast<ZoomButton*>(buttons->getChildren().back());
    ASSERT_TRUE(first && first->mainLabel && last && last->mainLabel);
    EXPECT_EQ(first->mainLabel->getString(), "Share");
    EXPECT_EQ(last->mainLabel->getString(), "Menu");
  }
}

TEST_F(AboutTest, VersionLineCarriesTheChannelLetter) {
  // The letter is picked by position counting from 1: type 5 gives the fifth of "BTAOGHSQFMNV", G.
  // Types outside 1 to 12, 0 included, fall back to X.
  EXPECT_EQ(AboutLayer::versionLine(5), "Version 3.63-G");
  EXPECT_EQ(AboutLayer::versionLine(0), "Version 3.63-X");
  EXPECT_EQ(AboutLayer::versionLine(65), "Version 3.63-X");
  EXPECT_EQ(AboutLayer::getVendorCh(), 'G');
  const std::string letters = "BTAOGHSQFMNV";
  for (int v = 1; v <= 12; ++v) EXPECT_EQ(AboutLayer::channelLetter(v), letters[size_t(v - 1)]) << v;
  for (int v : {-1, 13, 64, 1000}) EXPECT_EQ(AboutLayer::channelLetter(v), 'X') << v;

  for (int type : {5, 0, 65}) {
    AboutLayer* about = open(type);
    ASSERT_NE(about, nullptr);
    auto* version = dynamic_cast<engine::Label*>(flaktest::findNamed(about, "version"));
    ASSERT_NE(version, nullptr);
    // Ties the label on screen to the static function, so the strings checked above are also what
    // the player reads.
    EXPECT_EQ(version->getString(), AboutLayer::versionLine(type));
  }
}

TEST_F(AboutTest, ButtonsReachTheHostAndTheMenu) {
  AboutLayer* about = open();
  ASSERT_NE(about, nullptr);
  // Counted before any tap: opening the screen is enough to make this call.
  EXPECT_EQ(host.count("geneAD", 2), 1);
  engine::Menu* buttons = column(about);
  ASSERT_NE(buttons, nullptr);
  // A reference into the live menu, so the item that leaves the screen is tapped last.
  const auto& items = buttons->getChildren();
  ASSERT_EQ(items.size(), 3u);

  tapNode(items[0]);
  EXPECT_EQ(host.count("shareME"), 1);
  tapNode(items[1]);
  ASSERT_EQ(host.count("openURL"), 1);
  EXPECT_EQ(host.calls.back().text, links::kMoreGames);
  // One link on a device that is not Chinese-language: the policy page.
  engine::Node* linkRow = flaktest::findNamed(about, "links");
  ASSERT_NE(linkRow, nullptr);
  ASSERT_EQ(linkRow->getChildrenCount(), 1u);
  tapNode(linkRow->getChildren()[0]);
  EXPECT_EQ(host.calls.back().text, links::kPrivacy);

  // A tap on nothing goes nowhere.
  tap(Vec2(5, 600));
  runFrames(1);
  // Still the two from the more-games button and the policy link.
  EXPECT_EQ(host.count("openURL"), 2);

  tapNode(items[2]);
  EXPECT_EQ(played("click.mp3"), 0);  // leaving the About screen is silent
  EXPECT_NE(waitFor<mainMenuLayer>(), nullptr);
}

TEST_F(AboutTest, BackKeyLeavesForTheMenu) {
  ASSERT_NE(open(), nullptr);
  // Another key must not start the way back; two frames give it time to take effect before the
  // check.
  engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, false);
  runFrames(2);
  EXPECT_FALSE(inTransition());
  pressBack();
  EXPECT_NE(waitFor<mainMenuLayer>(), nullptr);
}

TEST_F(AboutTest, ChineseDeviceGetsPicturesAndTwoLegalLinks) {
  backend().setLanguage(engine::LanguageType::CHINESE);
  for (int type : {5, 12}) {
    SCOPED_TRACE(type);
    // The host's record outlives each screen, so it is emptied for the openURL count of 2 to hold
    // for each type.
    host.calls.clear();
    AboutLayer* about = open(type);
    ASSERT_NE(about, nullptr);
    engine::Menu* buttons = column(about);
    ASSERT_NE(buttons, nullptr);
    auto* share = dynamic_cast<ZoomButton*>(buttons->getChildren().front());
    ASSERT_NE(share, nullptr);
    auto* picture = dynamic_cast<engine::Sprite*>(share->getNormalImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->getFileName().find("about_share.png"), std::string::npos);
    // The words are in the picture here, so the label is there but empty.
    EXPECT_EQ(share->mainLabel->getString(), "");

    engine::Node* linkRow = flaktest::findNamed(about, "links");
    ASSERT_NE(linkRow, nullptr);
    ASSERT_EQ(linkRow->getChildrenCount(), 2u);
    tapNode(linkRow->getChildren()[0]);
    tapNode(linkRow->getChildren()[1]);
    ASSERT_EQ(host.count("openURL"), 2);
    // The two taps made the last two calls, in order: the agreement is next to last, the policy
    // last.
    EXPECT_EQ(host.calls[host.calls.size() - 2].text, links::kUserAgreement);
    EXPECT_EQ(host.calls.back().text, links::kPrivacyCN);

    // Only the builds that name the maker carry the contact line.
    int labels = 0;
    // Only direct children are counted, so texts inside the link row or the button menu don't add
    // to the version line and the contact line.
    for (engine::Node* n : about->getChildren())
      if (dynamic_cast<engine::Label*>(n)) ++labels;
    EXPECT_EQ(labels, type == 12 ? 2 : 1);
  }
}

}  // namespace
