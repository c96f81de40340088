// A window that changes size under a screen (a phone turned, a page gone
// fullscreen, a window dragged): the screen lays itself out again within
// the frame and ends up where the same screen started at the new size
// would be, keeping its state. Read from the node tree, part by part.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layer.h"
#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "engine/particle.h"
#include "engine/view.h"
#include "host/host_store.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "menus/zoom_button.h"
#include "overlays/battle_hud.h"
#include "physics/physics.h"
#include "rules/game_state.h"
#include "shell/about_layer.h"
#include "shell/reward_card.h"
#include "shell/splash_layer.h"
#include "tests/support/battle_access.h"
#include "tests/support/game_fixture.h"
#include "tests/support/layout_probe.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

struct Px {
  int w, h;
};

// A screen as the player meets it: how it is built, what the player did on
// it before the window changed (a page turned, an overlay opened), and the
// parts the physics or the clock moves, which a layout cannot place.
struct ScreenCase {
  const char* name;
  std::function<engine::Scene*()> build;
  std::function<void(ScriptedHost&)> setUp;  // may be empty
  flaktest::SkipNode skip;                   // may be empty
  // A part (by path) that must still show after the resize: the state the
  // player left the screen in (an open overlay, a page). Empty: none.
  const char* mustShow = "";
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
    {{915, 412}, {412, 915}},     // landscape turned upright
};

void pressBack() {
  engine::Director::getInstance()->injectKey(engine::KeyCode::BACK, true);
  engine::Director::getInstance()->injectKey(engine::KeyCode::BACK, false);
}

// The title swings on its pins and rockets fly: the physics places them.
bool movedByTheMenuWorld(const engine::Node* n) {
  return n->getTag() == tagTitleTile || n->getTag() == tagCannonShell ||
         dynamic_cast<const engine::ParticleSystem*>(n) != nullptr;
}

// What the battle's physics and effects move: bodies other than the
// cannon and its shield, and particle bursts.
bool movedByTheBattle(const engine::Node* n) {
  const int tag = n->getTag();
  return (tag >= tagHelicopter && tag <= tagRiderLegRight && tag != tagCannon && tag != tagShield) ||
         dynamic_cast<const engine::ParticleSystem*>(n) != nullptr;
}

BattleLayer* runningBattle() { return flaktest::runningLayer<BattleLayer>(); }

const ScreenCase kScreens[] = {
    {"splash", [] { return splashLayer::scene(); }, {}, {}},
    {"about", [] { return AboutLayer::scene(); }, {}, {}},
    {"menu", [] { return mainMenuLayer::scene(); }, {}, movedByTheMenuWorld},
    {"menu_exit_notice", [] { return mainMenuLayer::scene(); },
     [](ScriptedHost& host) {
       host.answerHasGS(52, 0);  // the host leaves the back key to the game
       pressBack();              // asks for an interstitial only
       pressBack();              // the exit question
     },
     movedByTheMenuWorld, "Menu:exitMenu"},
    {"shop", [] { return PurchaseLayer::scene(); }, {}, {}},
    {"shop_page_3_offer",
     [] { return PurchaseLayer::scene(); },
     [](ScriptedHost&) {
       auto* shop = flaktest::runningLayer<PurchaseLayer>();
       ASSERT_NE(shop, nullptr);
       shop->actionChapter(shop->dotButtons[3]);
       engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, true);  // free coins offered
     },
     {},
     "Menu:morecoins",
     2.5f},
    {"battle", [] { return mainModeLayer::scene(); }, {}, movedByTheBattle},
    {"challenge", [] { return challengeModeLayer::scene(); }, {}, movedByTheBattle},
    {"challenge_paused", [] { return challengeModeLayer::scene(); },
     [](ScriptedHost&) {
       BattleHud* hud = BattleHud::of(runningBattle());
       ASSERT_NE(hud, nullptr);
       hud->actionPause(nullptr);
     },
     movedByTheBattle, "PauseLayer"},
    {"battle_game_over", [] { return mainModeLayer::scene(); },
     [](ScriptedHost&) {
       BattleLayer* battle = runningBattle();
       ASSERT_NE(battle, nullptr);
       BattleAccess::setCannonLife(*battle, 0);
       battle->loseBattle();
       engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, true);  // a revive offered
     },
     movedByTheBattle, "Menu:reviveMenu"},
    {"deals_reward_card",
     [] { return weaponDealLayer::scene(); },
     [](ScriptedHost&) {
       // The card a taken reward shows over the screen, part-way through.
       engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
       scene->addChild(RewardCard::create(), RewardCard::kZOrder);
     },
     {},
     "RewardCard",
     0.5f},
    {"menu_restart_question",
     [] {
       GameState::sharedGameState()->level = 3;  // a run to continue
       return mainMenuLayer::scene();
     },
     [](ScriptedHost&) {
       auto* menu = flaktest::runningLayer<mainMenuLayer>();
       ASSERT_NE(menu, nullptr);
       menu->actionNewGame(nullptr);  // asks before throwing the run away
     },
     movedByTheMenuWorld, "Node:restartQuestion"},
    {"deals", [] { return weaponDealLayer::scene(); }, {}, {}},
    {"deals_double_offer",
     [] { return weaponDealLayer::scene(); },
     [](ScriptedHost&) {
       // The host's key asks it for a reward; it has one.
       engine::Director::getInstance()->injectKey(engine::KeyCode::MENU, true);
     },
     {},
     "Menu:doubleCoinsMenu"},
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
    engine::seedGameRand(31);  // both starts draw the same battle
    // And both are a new player's: the same prop hint shows in both.
    std::remove((engine::FileUtils::getInstance()->getWritablePath() + "/" + HostStore::kFileName).c_str());
    HostStore::shared().load();
    engine::Scene* scene = screen.build();
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->replaceScene(scene);
    runFrames(2);
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    if (screen.setUp) screen.setUp(host);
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

  // Laid out again at once, before the next frame draws, and compared at
  // the same age as the fresh start below.
  flaktest::resizeWindow(backend(), pair.to.w, pair.to.h);
  const auto resized = snapshot(screen);
  runFrames(1);
  ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), before) << "the screen was replaced";

  show(screen);  // the same screen, fresh, at the new size
  const auto fresh = snapshot(screen);
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(flaktest::layoutDifferences(resized, fresh), "");
  if (*screen.mustShow) {
    bool shown = false;
    for (const flaktest::NodeBox& b : resized)
      shown = shown || (b.shown && b.path.find(screen.mustShow) != std::string::npos);
    EXPECT_TRUE(shown) << screen.mustShow << " is no longer up";
  }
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

// A resize during a fade reaches the screen coming in, whether it comes
// before the black middle (the new screen not yet on) or after it.
class FadeRelayoutTest : public flaktest::HostedGameFixture {
 protected:
  FadeRelayoutTest() : HostedGameFixture(13) {}
};

TEST_F(FadeRelayoutTest, TheScreenComingInIsLaidOutForTheNewSize) {
  for (int framesIn : {6, 20}) {  // of the 30-frame fade: before and after the middle
    SCOPED_TRACE(framesIn);
    auto* director = engine::Director::getInstance();
    backend().setFrameSize(1280, 720);
    director->setOpenGLView(engine::View::createWithFrameSize("flak", 1280, 720));
    director->replaceScene(mainMenuLayer::scene());
    runFrames(2);
    director->replaceScene(PurchaseLayer::scene(), 0.5f);
    runFrames(framesIn);
    ASSERT_TRUE(director->isInTransition());
    flaktest::resizeWindow(backend(), 2400, 1080);
    runSeconds(1.0f);
    ASSERT_FALSE(director->isInTransition());
    ASSERT_NE(flaktest::runningLayer<PurchaseLayer>(), nullptr);
    const auto resized = flaktest::layoutOf(director->getRunningScene());

    director->replaceScene(PurchaseLayer::scene());
    runFrames(2);
    ASSERT_NE(flaktest::runningLayer<PurchaseLayer>(), nullptr);
    EXPECT_EQ(flaktest::layoutDifferences(resized, flaktest::layoutOf(director->getRunningScene())), "");
  }
}

// The title hangs from pins across the top: after a resize the pins are
// where a menu started at the new size puts them, each piece keeps its
// swing, a piece already knocked down stays down, the walls stand at the
// new edges and the cannon keeps its aim.
class MenuRelayoutTest : public flaktest::HostedGameFixture {
 protected:
  MenuRelayoutTest() : HostedGameFixture(5) {}

  static std::vector<b2Vec2> pins(mainMenuLayer* menu) {
    std::vector<b2Vec2> out;
    for (b2Joint* j = menu->getWorld()->GetJointList(); j; j = j->GetNext()) out.push_back(j->GetAnchorA());
    std::sort(out.begin(), out.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x; });
    return out;
  }
  static float rightWall(mainMenuLayer* menu) {
    float x = 0;
    for (b2Fixture* f = menu->groundBody->GetFixtureList(); f; f = f->GetNext()) {
      const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
      x = std::max({x, edge->m_vertex1.x, edge->m_vertex2.x});
    }
    return x * PTM_RATIO;
  }
};

TEST_F(MenuRelayoutTest, TheTitleRehangsAtTheNewPinsAndTheCannonKeepsItsAim) {
  for (const SizePair& pair : {SizePair{{1280, 720}, {2560, 1080}}, SizePair{{412, 915}, {915, 412}}}) {
    SCOPED_TRACE(sizeName(pair.from) + " to " + sizeName(pair.to));
    auto* director = engine::Director::getInstance();
    backend().setFrameSize(pair.from.w, pair.from.h);
    director->setOpenGLView(
        engine::View::createWithFrameSize("flak", float(pair.from.w), float(pair.from.h)));
    director->replaceScene(mainMenuLayer::scene());
    runFrames(2);
    auto* menu = flaktest::runningLayer<mainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    runSeconds(0.5f);
    // Aimed low to the left (its rocket misses the title).
    const engine::Vec2 pivot = menu->cannonUp->getPosition();
    menu->fireAt(pivot + engine::Vec2(-600, 40));
    const float aim = menu->cannonUp->getRotation();
    ASSERT_NE(aim, 0.0f);
    // Tile 3 knocked off its pin, as a rocket's hit does.
    b2Body* fallen = nullptr;
    for (b2Body* b = menu->getWorld()->GetBodyList(); b; b = b->GetNext())
      if (physics::spriteOf(b) == menu->titleTiles[3]) fallen = b;
    ASSERT_NE(fallen, nullptr);
    menu->getWorld()->DestroyJoint(fallen->GetJointList()->joint);
    runSeconds(1.5f);
    const size_t pinCount = pins(menu).size();
    ASSERT_EQ(pinCount, size_t(mainMenuLayer::kTitleTiles));  // five tiles and the plate

    flaktest::resizeWindow(backend(), pair.to.w, pair.to.h);
    const float width = director->getWinSize().width;
    const std::vector<b2Vec2> moved = pins(menu);
    EXPECT_EQ(moved.size(), pinCount);
    EXPECT_EQ(menu->cannonUp->getRotation(), aim);
    EXPECT_NEAR(rightWall(menu), width, 0.01f);
    EXPECT_NEAR(menu->cannonUp->getPositionX(), 0.5f * width - 1, 0.01f);
    for (b2Body* b = menu->getWorld()->GetBodyList(); b; b = b->GetNext())
      if (physics::spriteOf(b) == menu->titleTiles[3]) {
        EXPECT_EQ(b->GetJointList(), nullptr) << "back on its pin";
      }
    runSeconds(0.5f);
    for (b2Body* b = menu->getWorld()->GetBodyList(); b; b = b->GetNext()) {
      const b2Vec2 p = b->GetPosition();
      EXPECT_TRUE(p.x >= 0 && p.x * PTM_RATIO <= width)
          << "a piece outside the walls at x " << p.x * PTM_RATIO;
    }

    const float scale = menu->titleTiles[0]->getScale();
    director->replaceScene(mainMenuLayer::scene());  // the resized menu goes
    runFrames(2);
    auto* fresh = flaktest::runningLayer<mainMenuLayer>();
    ASSERT_NE(fresh, nullptr);
    std::vector<b2Vec2> want = pins(fresh);
    // The fresh menu's tile 3 still hangs.
    ASSERT_EQ(want.size(), moved.size() + 1);
    for (const b2Vec2& p : moved) {
      const bool found = std::any_of(want.begin(), want.end(), [&](b2Vec2 w) {
        return std::fabs(w.x - p.x) < 1e-3f && std::fabs(w.y - p.y) < 1e-3f;
      });
      EXPECT_TRUE(found) << "a pin at " << p.x * PTM_RATIO << "," << p.y * PTM_RATIO
                         << " where a fresh menu has none";
    }
    EXPECT_EQ(fresh->titleTiles[0]->getScale(), scale);
  }
}

}  // namespace
