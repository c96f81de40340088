// The main battle's HUD on its own: layout, the money line, the life bar's
// animation rule, pop-ups and the pause overlay's bookkeeping.
#include "overlays/main_mode_hud.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "menus/zoom_button.h"
#include "overlays/pause_layer.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace flaktest {
namespace {

class MainModeHud : public GameFixture {
 protected:
  // A fresh run at wave 1 (full life 100); `life` overrides the run's
  // life before the HUD is built.
  mainModeHud* startHud(int life = INT32_MIN) {
    GameManager::sharedGameManager()->toLevel(1);
    if (life != INT32_MIN) GameState::sharedGameState()->life = life;
    hud = mainModeHud::create(sharedGameContext());
    EXPECT_NE(hud, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(hud, 6);
    engine::Director::getInstance()->runWithScene(scene);
    runFrames(1);
    return hud;
  }
  std::vector<engine::Label*> labels() const {
    std::vector<engine::Label*> out;
    for (engine::Node* n : hud->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l);
    return out;
  }
  engine::Label* labelWith(const std::string& text) const {
    for (engine::Label* l : labels())
      if (l->getString() == text) return l;
    return nullptr;
  }
  mainModeHud* hud = nullptr;
};

TEST_F(MainModeHud, PlacesItsBoardsLabelsAndButtonsWhereTheLayoutSays) {
  GameState::sharedGameState()->coins = 321;
  ASSERT_NE(startHud(), nullptr);
  EXPECT_EQ(hud->timeDollarBoard->getPosition(), engine::Vec2(150, 608));
  EXPECT_EQ(hud->timeLabel->getString(), "60");
  EXPECT_FLOAT_EQ(hud->timeLabel->getPositionX(), 90.0f);
  EXPECT_FLOAT_EQ(hud->timeLabel->getPositionY(), 614.4f);
  EXPECT_EQ(hud->dollarsLabel->getString(), "      0");
  EXPECT_FLOAT_EQ(hud->dollarsLabel->getPositionX(), 222.0f);
  EXPECT_EQ(hud->lifeBackground->getPosition(), engine::Vec2(480, 16));
  EXPECT_EQ(hud->lifeBar->getPosition(), engine::Vec2(352, 16));
  EXPECT_EQ(hud->lifeBar->getAnchorPoint(), engine::Vec2(0, 0.5f));
  EXPECT_EQ(hud->lifeLabel->getFontSize(), 24.0f);
  const engine::Vec2 pause = hud->pauseButton->getParent()->getPosition();
  EXPECT_NEAR(pause.x, 0.99f * 960 - 32, 1e-3);
  EXPECT_NEAR(pause.y, 608, 1e-3);
  EXPECT_EQ(hud->coinsLabel->getString(), "321");
  EXPECT_NEAR(hud->coinsLabel->getPositionX(), 960 - 1.4f * 64 - 100 + 20, 1e-3);
  // Prop buttons in a row at 0.1 H, their count plates over the board.
  const engine::Node* propMenu = hud->propButtons[0]->getParent();
  EXPECT_NEAR(propMenu->getPositionY(), 64, 1e-3);
  EXPECT_NEAR(propMenu->getPositionX(), 960 - 0.525f * 290, 1e-3);
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(hud->propButtons[size_t(i)]->getPositionX() - hud->propButtons[size_t(i - 1)]->getPositionX(),
                60 + 0.2f * 60, 1e-3);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(hud->propCountLabels[size_t(i)]->getPositionX(),
                propMenu->getPositionX() + hud->propButtons[size_t(i)]->getPositionX(), 1e-3);
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(MainModeHud, MoneyLineAddsTheDealMoneyTimesAThousandInSevenColumns) {
  GameState::sharedGameState()->dollars = 12;
  ASSERT_NE(startHud(), nullptr);
  // toLevel(1) starts a new run (dollars 0); put the deal money back.
  GameState::sharedGameState()->dollars = 12;
  hud->numFiredChanged(3, 100, 42);
  EXPECT_EQ(hud->dollarsLabel->getString(), "  15000");
  EXPECT_EQ(hud->timeLabel->getString(), "42");
  hud->numFiredChanged(3, 100, 7);
  EXPECT_EQ(hud->timeLabel->getString(), " 7");
  EXPECT_EQ(hud->lifeLabel->getString(), "100 / 100");
}

TEST_F(MainModeHud, ANegativeLifeShowsZeroAndEmptiesTheBar) {
  ASSERT_NE(startHud(), nullptr);
  hud->numFiredChanged(0, 100, 60);
  runSeconds(0.6f);
  EXPECT_FLOAT_EQ(hud->lifeBar->getScaleX(), 1.0f);
  hud->numFiredChanged(0, -8, 60);
  EXPECT_EQ(hud->lifeLabel->getString(), "0 / 100");
  runSeconds(0.6f);
  EXPECT_FLOAT_EQ(hud->lifeBar->getScaleX(), 0.0f);
  EXPECT_FLOAT_EQ(hud->lifeBar->getScaleY(), 1.0f);
}

// The battle's first report comes a second in; the life must not be blank
// or wrong until then, and no life, however damaged, pushes the bar out of
// its frame (the text keeps the real numbers).
TEST_F(MainModeHud, LifeShowsFromTheFirstFrameAndTheBarStaysInItsFrame) {
  struct Case {
    int life;
    const char* text;
    float bar;
  };
  for (const Case c : {Case{37, "37 / 100", 0.37f}, Case{100, "100 / 100", 1.0f},
                       Case{9999, "9999 / 100", 1.0f}, Case{0, "0 / 100", 0.0f}, Case{-5, "0 / 100", 0.0f}}) {
    SCOPED_TRACE(c.life);
    ASSERT_NE(startHud(c.life), nullptr);
    EXPECT_EQ(hud->lifeLabel->getString(), c.text);
    ASSERT_NE(hud->lifeShadow, nullptr);
    EXPECT_EQ(hud->lifeShadow->getString(), c.text);
    EXPECT_NEAR(hud->lifeBar->getScaleX(), c.bar, 1e-5);
    // The battle's own reports keep the same picture.
    hud->numFiredChanged(0, c.life, 59);
    runSeconds(0.6f);
    EXPECT_EQ(hud->lifeLabel->getString(), c.text);
    EXPECT_NEAR(hud->lifeBar->getScaleX(), c.bar, 1e-5);
  }
  // A life that climbs past the maximum mid-battle stops at a full bar.
  ASSERT_NE(startHud(), nullptr);
  hud->numFiredChanged(0, 250, 59);
  runSeconds(0.6f);
  EXPECT_FLOAT_EQ(hud->lifeBar->getScaleX(), 1.0f);
  EXPECT_EQ(hud->lifeLabel->getString(), "250 / 100");
  EXPECT_EQ(hud->lifeShadow->getString(), "250 / 100");
}

// Every label that sits in a plate keeps to the plate's width whatever it
// shows, and is back at its own size once its text is short again.
TEST_F(MainModeHud, LabelsInPlatesShrinkToFitTheirPlates) {
  ASSERT_NE(startHud(), nullptr);
  GameState& gs = *GameState::sharedGameState();
  struct Plate {
    const char* what;
    engine::Label* label;
    float width;
    bool shrinksWhenLong;
  };
  const std::vector<Plate> plates = {
      {"clock", hud->timeLabel, BattleHud::kClockPlate, true},
      {"money", hud->dollarsLabel, BattleHud::kMoneyPlate, true},
      {"coins", hud->coinsLabel, BattleHud::kCoinsPlate, true},
      {"life", hud->lifeLabel, BattleHud::kLifePlate, false},  // "2147483647 / 100" still fits
      {"life shadow", hud->lifeShadow, BattleHud::kLifePlate, false},
      {"stones", hud->propCountLabels[0], BattleHud::kPropCountPlate, true},
      {"restores", hud->propCountLabels[3], BattleHud::kPropCountPlate, false},
  };
  auto shownWidth = [](const engine::Label* l) { return l->getContentSize().width * l->getScaleX(); };
  auto show = [&](int score, int life, int clock) {
    hud->numFiredChanged(score, life, clock);
    hud->updatePropMenu();
  };

  gs.coins = 4321;
  show(3, 80, 42);
  for (const Plate& p : plates) {
    SCOPED_TRACE(p.what);
    ASSERT_NE(p.label, nullptr);
    EXPECT_FLOAT_EQ(p.label->getScale(), 1.0f);
    EXPECT_LE(shownWidth(p.label), p.width);
  }

  gs.coins = INT32_MAX;
  gs.boughtStones = INT32_MAX;
  gs.dollars = 5000000;
  show(INT32_MAX, INT32_MAX, 99999);
  for (const Plate& p : plates) {
    SCOPED_TRACE(p.what);
    EXPECT_LE(shownWidth(p.label), p.width + 1e-3f);
    if (p.shrinksWhenLong) {
      EXPECT_LT(p.label->getScale(), 1.0f);
    }
    EXPECT_FLOAT_EQ(p.label->getScaleX(), p.label->getScaleY());  // evenly, not squashed
  }

  gs.coins = 5;
  gs.boughtStones = 0;
  gs.dollars = 0;
  show(1, 10, 7);
  for (const Plate& p : plates) {
    SCOPED_TRACE(p.what);
    EXPECT_FLOAT_EQ(p.label->getScale(), 1.0f);
  }
}

TEST_F(MainModeHud, RepeatedEqualLivesKeepOneBarAnimationAndANewLifeStartsFromWhereTheBarIs) {
  ASSERT_NE(startHud(), nullptr);
  hud->numFiredChanged(0, 50, 60);
  EXPECT_EQ(hud->lifeBar->getNumberOfRunningActions(), 1u);
  runSeconds(0.25f);
  hud->numFiredChanged(0, 50, 59);  // same life: the running animation goes on
  runSeconds(0.25f);
  // Finished on time, so it was never restarted.
  EXPECT_NEAR(hud->lifeBar->getScaleX(), 0.5f, 1e-4);
  hud->numFiredChanged(0, 100, 58);
  runSeconds(0.1f);
  const float mid = hud->lifeBar->getScaleX();
  EXPECT_GT(mid, 0.5f);
  EXPECT_LT(mid, 1.0f);
  hud->numFiredChanged(0, 0, 57);  // turns round from where it is
  EXPECT_EQ(hud->lifeBar->getNumberOfRunningActions(), 1u);
  runSeconds(0.02f);
  EXPECT_LT(hud->lifeBar->getScaleX(), mid);
}

TEST_F(MainModeHud, PopUpsSayIncOrDecInTheKindsColourAndGoAway) {
  ASSERT_NE(startHud(), nullptr);
  hud->ChangeScore(engine::Vec2(100, 200), 0, 3);
  hud->ChangeScore(engine::Vec2(100, 200), 1, 1);
  hud->ChangeScore(engine::Vec2(100, 200), 2, 0);
  engine::Label* kill = labelWith("Inc 3000");
  engine::Label* pilot = labelWith("Inc 1000");
  engine::Label* other = labelWith("Dec 0");
  ASSERT_TRUE(kill && pilot && other);
  EXPECT_EQ(kill->getColor(), engine::Color3B(255, 226, 4));
  EXPECT_EQ(pilot->getColor(), engine::Color3B(252, 143, 5));
  EXPECT_EQ(other->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(kill->getFontSize(), 20.0f);
  EXPECT_EQ(kill->getPosition(), engine::Vec2(100, 200));
  runSeconds(1.0f);
  EXPECT_NEAR(kill->getScale(), 1.5f, 0.02f);
  runSeconds(1.1f);
  EXPECT_FALSE(kill->isVisible());  // faded and hidden
  EXPECT_EQ(kill->getNumberOfRunningActions(), 0u);

  // The pop-ups are a ring made with the HUD: however many come, the HUD
  // holds no more labels, and a slot taken again shows its new text whole.
  const size_t before = labels().size();
  for (int i = 0; i < 3 * int(BattleHud::kPopUps); ++i) hud->ChangeScore(engine::Vec2(50, 60), 0, i + 1);
  EXPECT_EQ(labels().size(), before);
  engine::Label* last = labelWith("Inc " + std::to_string(3 * BattleHud::kPopUps) + "000");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->isVisible());
  EXPECT_EQ(last->getScale(), 1.0f);
  EXPECT_EQ(last->getOpacity(), 255);
  EXPECT_EQ(last->getPosition(), engine::Vec2(50, 60));
}

TEST_F(MainModeHud, PauseOpensOnceAndRemovePauseClosesIt) {
  ASSERT_NE(startHud(), nullptr);
  hud->actionPause(nullptr);
  EXPECT_TRUE(GameManager::sharedGameManager()->paused);
  EXPECT_FALSE(hud->pauseButton->isEnabled());
  for (ZoomButton* b : hud->propButtons) EXPECT_FALSE(b->isEnabled());
  hud->actionPause(nullptr);
  int overlays = 0;
  for (engine::Node* n : hud->getChildren()) overlays += dynamic_cast<PauseLayer*>(n) != nullptr;
  EXPECT_EQ(overlays, 1);
  ASSERT_TRUE(hud->pauseOverlay);
  EXPECT_EQ(hud->pauseOverlay->getLocalZOrder(), 100);
  EXPECT_FALSE(hud->pauseOverlay->challengeMode);
  hud->removePause();
  EXPECT_FALSE(GameManager::sharedGameManager()->paused);
  EXPECT_TRUE(hud->pauseButton->isEnabled());
  overlays = 0;
  for (engine::Node* n : hud->getChildren()) overlays += dynamic_cast<PauseLayer*>(n) != nullptr;
  EXPECT_EQ(overlays, 0);
  // Closing again with nothing open is harmless.
  hud->removePause();
  EXPECT_FALSE(GameManager::sharedGameManager()->paused);
}

}  // namespace
}  // namespace flaktest
