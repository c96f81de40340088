// A new player's prop hints: each prop button is named once per profile,
// one hint at a time, without pausing the battle, on no button, and held
// while the battle is paused; a battle after all four have shown has none.
#include <gtest/gtest.h>

#include "autoplay/autoplay.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "host/host_store.h"
#include "menus/zoom_button.h"
#include "overlays/battle_hud.h"
#include "overlays/pause_layer.h"
#include "tests/overlays/around_battle_probe.h"

namespace flaktest {
namespace {

class PropHints : public AroundBattleTest {
 protected:
  std::string hintShowing() const {
    if (!hud->propHint || !hud->propHint->isVisible()) return "";
    return static_cast<engine::Label*>(hud->propHint->getChildByName("text"))->getString();
  }
  // Every button of the HUD that the player can see and tap.
  std::vector<engine::Rect> buttonBoxes() const {
    std::vector<engine::Rect> out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      if (!n->isVisible()) return;
      if (auto* item = dynamic_cast<engine::MenuItem*>(n)) {
        const engine::Vec2 a = item->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b = item->convertToWorldSpace(
            engine::Vec2(item->getContentSize().width, item->getContentSize().height));
        out.push_back(engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y));
      }
      for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(hud);
    return out;
  }
  engine::Rect plateBox() const {
    engine::Node* plate = hud->propHint->getChildByName("plate");
    const engine::Vec2 a = plate->convertToWorldSpace(engine::Vec2(0, 0));
    return engine::Rect(a.x, a.y, plate->getContentSize().width, plate->getContentSize().height);
  }
};

TEST_F(PropHints, EachButtonIsNamedOnceOneAtATimeWhileTheBattleRuns) {
  ASSERT_NE(startBattle(3), nullptr);
  ASSERT_NE(hud, nullptr);
  runSeconds(BattleHud::kHintDelay - 0.1f);
  EXPECT_EQ(hintShowing(), "");
  runSeconds(0.2f);
  for (int prop = 0; prop < BattleHud::kProps; ++prop) {
    SCOPED_TRACE(prop);
    EXPECT_EQ(hintShowing(), BattleHud::hintText(prop));
    EXPECT_TRUE(HostStore::shared().hintShown(prop));
    EXPECT_TRUE(battle->battleRunning());
    EXPECT_FALSE(gm().paused);
    // Above the board, over no button, pointing at its own one.
    const engine::Rect plate = plateBox();
    for (const engine::Rect& b : buttonBoxes())
      EXPECT_FALSE(plate.getMinX() < b.getMaxX() && b.getMinX() < plate.getMaxX() &&
                   plate.getMinY() < b.getMaxY() && b.getMinY() < plate.getMaxY())
          << "over the button at " << b.getMinX() << "," << b.getMinY();
    const float pointerX = hud->propHint->getChildByName("pointer")->getPositionX() + 2;
    EXPECT_NEAR(pointerX, screenCentre(hud->propButtons[size_t(prop)]).x, 1.0f);
    EXPECT_GE(plate.getMinX(), 0.0f);
    EXPECT_LE(plate.getMaxX(), engine::Director::getInstance()->getWinSize().width);
    runSeconds(BattleHud::kHintSeconds);
    EXPECT_EQ(hintShowing(), "") << "a gap between two hints";
    runSeconds(BattleHud::kHintGap);
  }
  runSeconds(BattleHud::kHintSeconds + 2);
  EXPECT_EQ(hintShowing(), "");

  // The next battle (the same profile) names nothing.
  ASSERT_NE(startBattle(3), nullptr);
  runSeconds(BattleHud::kHintDelay + 2 * BattleHud::kHintSeconds);
  EXPECT_EQ(hud->propHint, nullptr);
}

TEST_F(PropHints, APausedBattleHoldsTheHintsAndTheyNeverPauseIt) {
  ASSERT_NE(startBattle(2), nullptr);
  runSeconds(BattleHud::kHintDelay + 0.1f);
  ASSERT_EQ(hintShowing(), BattleHud::hintText(0));
  hud->actionPause(nullptr);
  EXPECT_EQ(hintShowing(), "") << "the pause overlay's buttons come first";
  runSeconds(3 * BattleHud::kHintSeconds);
  EXPECT_FALSE(HostStore::shared().hintShown(1));
  hud->removePause();
  EXPECT_FALSE(battle->isPaused());
  EXPECT_EQ(hintShowing(), BattleHud::hintText(0)) << "held, not run through under the pause";
  runSeconds(BattleHud::kHintSeconds + BattleHud::kHintGap);
  EXPECT_EQ(hintShowing(), BattleHud::hintText(1));
  EXPECT_FALSE(battle->isPaused());

  // Paused by the button, resumed by the overlay's own Resume.
  tapNode(hud->pauseButton);
  ASSERT_TRUE(hud->pauseOverlay);
  EXPECT_EQ(hintShowing(), "");
  tapNode(findButton(hud->pauseOverlay.get(), "resumeNormal"));
  EXPECT_FALSE(battle->isPaused());
  EXPECT_EQ(hintShowing(), BattleHud::hintText(1));
}

}  // namespace
}  // namespace flaktest
