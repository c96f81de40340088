// Odd windows: as small as 320x200, as tall as 640x1136, and the extremes
// the desktop's --size accepts. With the fixed-height fit every window is
// 640 points high and anything from a few to thousands of points wide, so
// each screen's layout, the spawner's bands and the aiming formulas meet
// widths they were never drawn for. No screen may crash, divide by zero or
// put a node or body at a position that is not a number.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "autoplay/autoplay.h"
#include "battle/challenge_mode_layer.h"
#include "engine/game_random.h"
#include "engine/view.h"
#include "host/host_bridge.h"
#include "tests/scenarios/monkey.h"
#include "tests/support/battle_access.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

struct Window {
  int width, height;
};

void PrintTo(const Window& w, std::ostream* os) { *os << w.width << "x" << w.height; }

class WindowSizeTest : public flaktest::GameFixture, public ::testing::WithParamInterface<Window> {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine::seedGameRand(77);
    host_ = std::make_unique<ScopedHostOverride>(&host);
    const Window w = GetParam();
    backend().setFrameSize(w.width, w.height);
    engine::Director::getInstance()->setOpenGLView(
        engine::View::createWithFrameSize("flak", float(w.width), float(w.height)));
  }
  void TearDown() override {
    host_.reset();
    GameFixture::TearDown();
  }

  // Every node under root has a finite position, scale and rotation.
  static bool finiteTree(const engine::Node* n, std::string& where) {
    const engine::Vec2 p = n->getPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(n->getScaleX()) ||
        !std::isfinite(n->getScaleY()) || !std::isfinite(n->getRotation())) {
      where = "node tag " + std::to_string(n->getTag()) + " '" + n->getName() + "'";
      return false;
    }
    for (const engine::Node* c : n->getChildren())
      if (!finiteTree(c, where)) return false;
    return true;
  }

  static bool finiteWorld(b2World* world) {
    if (!world) return true;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
      if (!b->GetPosition().IsValid() || !std::isfinite(b->GetAngle()) || !b->GetLinearVelocity().IsValid())
        return false;
    return true;
  }

  // A screen for `seconds`, with the monkey (and the player in battles),
  // checking the scene every quarter second.
  void visit(engine::Scene* scene, float seconds, bool withPlayer) {
    // Null: stay on the screen that is running.
    if (scene) engine::Director::getInstance()->replaceScene(scene, 0.5f);
    for (int f = 0, n = int(seconds * 60); f < n; ++f) {
      if (withPlayer) player.update();
      monkey.frame(withPlayer ? 0.01f : 0.1f);
      runFrames(1);
      seen.insert(flaktest::screenName());
      if (f % 15) continue;
      engine::Scene* running = engine::Director::getInstance()->getRunningScene();
      std::string where;
      ASSERT_TRUE(!running || finiteTree(running, where)) << flaktest::screenName() << ": " << where;
      if (auto* battle = flaktest::layerOf<BattleLayer>(running)) {
        ASSERT_TRUE(finiteWorld(battle->world())) << flaktest::screenName();
      }
    }
  }

  ScriptedHost host;
  std::set<std::string> seen;
  flaktest::Monkey monkey{2};
  Autoplay player;

 private:
  std::unique_ptr<ScopedHostOverride> host_;
};

TEST_P(WindowSizeTest, EveryScreenRunsWithFiniteLayout) {
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  EXPECT_EQ(win.height, 640.0f);
  EXPECT_GT(win.width, 0.0f);
  runSeconds(4);  // the splash and its way to the menu

  visit(mainMenuLayer::scene(), 8, false);
  visit(AboutLayer::scene(), 4, false);
  visit(PurchaseLayer::scene(), 6, false);
  visit(mainModeLayer::scene(), 30, true);
  visit(mainModeLayer::scene(), 12, false);
  visit(weaponDealLayer::scene(), 6, false);
  visit(challengeModeLayer::scene(), 30, true);
  visit(challengeModeLayer::scene(), 12, false);
  // A lost battle: the game-over overlay on this window.
  visit(mainModeLayer::scene(), 2, false);
  if (auto* battle = flaktest::layerOf<BattleLayer>(engine::Director::getInstance()->getRunningScene())) {
    BattleAccess::setCannonLife(*battle, 0);
    battle->loseBattle();
  }
  visit(nullptr, 6, false);
  EXPECT_GT(monkey.counts.events, 100);
  for (const char* name : {"menu", "about", "shop", "battle", "deals", "challenge", "game over"})
    EXPECT_EQ(seen.count(name), 1u) << name << " never came up";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowSizeTest,
                         ::testing::Values(Window{320, 200}, Window{640, 1136}, Window{64, 8192},
                                           Window{8192, 64}, Window{960, 640}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
