// A window that changes size under a screen (a phone turned, a page gone
// fullscreen, a window dragged): the screen lays itself out again within
// the frame and ends up where the same screen started at the new size
// would be, keeping its state. Read from the node tree, part by part.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/view.h"
#include "shell/about_layer.h"
#include "shell/splash_layer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/layout_probe.h"

namespace {

struct Px {
  int w, h;
};

// A screen as the player meets it: how it is built, what the player did on
// it before the window changed (a page turned, an overlay opened), and the
// parts the physics or the clock moves, which a layout cannot place.
struct ScreenCase {
  const char* name;
  std::function<engine::Scene*()> build;
  std::function<void()> setUp;  // may be empty
  flaktest::SkipNode skip;      // may be empty
  float settleSeconds = 1.0f;
};

struct SizePair {
  Px from, to;
};

std::string sizeName(Px p) { return std::to_string(p.w) + "x" + std::to_string(p.h); }

const SizePair kPairs[] = {
    {{1280, 720}, {2400, 1080}},  // 16:9 to 20:9
    {{2560, 1080}, {915, 412}},   // 21:9 to a small 20:9
    {{412, 915}, {915, 412}},     // portrait turned to landscape
    {{740, 360}, {1280, 720}},    // 18.5:9 to 16:9
    {{960, 640}, {1024, 768}},    // 3:2 to 4:3
    {{1024, 768}, {2560, 1080}},  // 4:3 to 21:9
};

const ScreenCase kScreens[] = {
    {"splash", [] { return splashLayer::scene(); }, {}, {}},
    {"about", [] { return AboutLayer::scene(); }, {}, {}},
};

class RelayoutTest : public flaktest::HostedGameFixture,
                     public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
 protected:
  RelayoutTest() : HostedGameFixture(11) {}

  void startAt(Px size) {
    backend().setFrameSize(size.w, size.h);
    engine::Director::getInstance()->setOpenGLView(
        engine::View::createWithFrameSize("flak", float(size.w), float(size.h)));
  }

  // Builds the screen, replays what the player did and lets it settle.
  void show(const ScreenCase& screen) {
    engine::Scene* scene = screen.build();
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->replaceScene(scene);
    runFrames(2);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    if (screen.setUp) screen.setUp();
    runSeconds(screen.settleSeconds);
  }

  std::vector<flaktest::NodeBox> snapshot(const ScreenCase& screen) {
    return flaktest::layoutOf(engine::Director::getInstance()->getRunningScene(), screen.skip);
  }
};

TEST_P(RelayoutTest, AResizedScreenMatchesTheScreenStartedAtTheNewSize) {
  const ScreenCase& screen = kScreens[std::get<0>(GetParam())];
  const SizePair& pair = kPairs[std::get<1>(GetParam())];
  startAt(pair.from);
  show(screen);
  engine::Scene* before = engine::Director::getInstance()->getRunningScene();
  const auto atOldSize = snapshot(screen);

  flaktest::resizeWindow(backend(), pair.to.w, pair.to.h);
  runFrames(1);
  ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), before) << "the screen was replaced";
  const auto resized = snapshot(screen);

  show(screen);  // the same screen, fresh, at the new size
  const auto fresh = snapshot(screen);
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(flaktest::layoutDifferences(resized, fresh), "");
  // The check can fail: the sizes differ, so the old layout does not match.
  EXPECT_NE(flaktest::layoutDifferences(atOldSize, fresh), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, RelayoutTest,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kScreens)),
                                            ::testing::Range(size_t(0), std::size(kPairs))),
                         [](const auto& info) {
                           const SizePair& p = kPairs[std::get<1>(info.param)];
                           return std::string(kScreens[std::get<0>(info.param)].name) + "_" +
                                  sizeName(p.from) + "_to_" + sizeName(p.to);
                         });

}  // namespace
