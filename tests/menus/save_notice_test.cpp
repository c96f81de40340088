// The notice that progress is not being saved: on the menu and the
// game-over overlay while saves are off, with the reason, inside the window
// and clear of the title and the result card at every shape and after a
// resize; nowhere while saves work.
#include "menus/save_notice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/view.h"
#include "menus/main_menu_layer.h"
#include "overlays/game_over_layer.h"
#include "rules/game_context.h"
#include "tests/menus/screen_probe.h"

namespace {

using flaktest::screenBox;
using flaktest::Window;

class SaveNoticeShapes : public flaktest::WindowShapeTest {
 protected:
  // A profile that is there and cannot be read: the game plays without
  // saving from its first look at the profile.
  void stopSaving() {
    flaktest::purgeGameSingletons();
    ASSERT_TRUE(std::filesystem::create_directory(profilePath()));
    ASSERT_EQ(GameState::sharedGameState()->notSavingReason(), "the saved profile cannot be read");
  }
  SaveNotice* notice() {
    return dynamic_cast<SaveNotice*>(
        flaktest::findNamed(engine::Director::getInstance()->getRunningScene(), SaveNotice::kName));
  }
  // Inside the window and wholly above `below` (the highest part under it).
  void expectPlaced(SaveNotice* n, engine::Node* below) {
    ASSERT_NE(n, nullptr);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Rect box = screenBox(n);
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), win.width);
    EXPECT_LE(box.getMaxY(), win.height);
    if (below) {
      EXPECT_GT(box.getMinY(), screenBox(below).getMaxY());
    }
  }
  void resizeTo(int w, int h) {
    backend().setFrameSize(w, h);
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(float(w), float(h));
    runFrames(1);
  }
};

TEST_P(SaveNoticeShapes, TheMenuAndTheGameOverSayWhyProgressIsNotSaved) {
  stopSaving();
  run(mainMenuLayer::scene());
  auto* menu = flaktest::runningLayer<mainMenuLayer>();
  ASSERT_NE(menu, nullptr);
  SaveNotice* n = notice();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->label()->getString(), "Progress is not being saved: the saved profile cannot be read");
  expectPlaced(n, menu->titleTiles[0]);
  // A window turned to another shape places it again.
  resizeTo(GetParam().height * 2, GetParam().height);
  expectPlaced(notice(), nullptr);
  resizeTo(GetParam().width, GetParam().height);
  expectPlaced(notice(), nullptr);

  engine::Scene* scene = engine::Scene::create();
  GameOverLayer* over = GameOverLayer::create(sharedGameContext());
  ASSERT_NE(over, nullptr);
  over->setParams(120, 30, nullptr);
  scene->addChild(over);
  run(scene);
  expectPlaced(notice(), over->resultPicture);
}

TEST_P(SaveNoticeShapes, NothingIsShownWhileSavesWork) {
  run(mainMenuLayer::scene());
  EXPECT_EQ(notice(), nullptr);
  engine::Scene* scene = engine::Scene::create();
  GameOverLayer* over = GameOverLayer::create(sharedGameContext());
  ASSERT_NE(over, nullptr);
  scene->addChild(over);
  run(scene);
  EXPECT_EQ(notice(), nullptr);
}

// 16:9 to 21:9 phones, a 4:3 tablet and a tiny desktop window.
INSTANTIATE_TEST_SUITE_P(Windows, SaveNoticeShapes,
                         ::testing::Values(Window{1920, 1080}, Window{2340, 1080}, Window{2520, 1080},
                                           Window{1024, 768, true}, Window{320, 240, true}));

}  // namespace
