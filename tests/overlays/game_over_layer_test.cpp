// The game-over overlay: the score text of each way a battle ends, the
// completed run, the revive offer after a lost main-mode wave and the
// buttons and keys that leave it.
#include "overlays/game_over_layer.h"

#include <gtest/gtest.h>

#include "battle/challenge_mode_layer.h"
#include "engine/sprite.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/zoom_button.h"
#include "overlays/pause_layer.h"
#include "tests/overlays/around_battle_probe.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

// The picture a button shows (its normal image's file).
std::string pictureOf(engine::Node* item) {
  auto* b = dynamic_cast<ZoomButton*>(item);
  auto* s = b ? dynamic_cast<engine::Sprite*>(b->getNormalImage()) : nullptr;
  return s ? s->getFileName() : "";
}

class GameOver : public AroundBattleTest {
 protected:
  // An overlay on an empty screen, with the given result.
  GameOverLayer* showAlone(int score, int seconds) {
    engine::Scene* scene = engine::Scene::create();
    GameOverLayer* over = GameOverLayer::create(sharedGameContext());
    EXPECT_NE(over, nullptr);
    if (!over) return nullptr;
    over->setParams(score, seconds, nullptr);
    scene->addChild(over);
    runScene(scene);
    return over;
  }
  // Loses main-mode wave n the way the battle does.
  GameOverLayer* loseWave(int wave) {
    if (!startBattle(wave)) return nullptr;
    BattleAccess::setCannonLife(*battle, 0);
    battle->loseBattle();
    runFrames(1);
    std::vector<GameOverLayer*> over = childrenOf<GameOverLayer>(battle);
    return over.size() == 1 ? over[0] : nullptr;
  }
  std::vector<std::string> buttonPictures(GameOverLayer* over) {
    std::vector<std::string> out;
    for (engine::Node* n : over->gameOverMenu->getChildren()) out.push_back(pictureOf(n));
    return out;
  }
  engine::Node* buttonShowing(GameOverLayer* over, const std::string& picture) {
    for (engine::Node* n : over->gameOverMenu->getChildren())
      if (pictureOf(n) == picture) return n;
    return nullptr;
  }
  // A key other than back, so the battle underneath does not react.
  void pressAKey() {
    key(engine::KeyCode::MENU, true);
    key(engine::KeyCode::MENU, false);
    runFrames(1);
  }
};

TEST_F(GameOver, TheScoreTextFollowsTheWayTheBattleEnded) {
  struct Case {
    int score, seconds;
    const char* text;
    bool challenge;
  };
  const Case cases[] = {
      {47, 0, " 47000", false},                              // main-mode loss: 40 banked + 7 this wave
      {12, 95, " 95s / 12000", true},                        // challenge loss after 95 s
      {0, 0, " 0", false},                                   //
      {5, -3, " 5000", false},                               // seconds below 1 are not a challenge
      {3000000, 0, " 3000000000", false},                    // shown in full, not wrapped past int
      {-2, 1, " 1s / -2000", true},                          //
      {2000000000, 86400, " 86400s / 2000000000000", true},  // a day-long challenge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameOverLayer* over = showAlone(c.score, c.seconds);
    ASSERT_NE(over, nullptr);
    ASSERT_NE(over->scoreLabel, nullptr);
    EXPECT_EQ(over->scoreLabel->getString(), c.text);
    EXPECT_EQ(over->challengeMode, c.challenge);
    EXPECT_EQ(over->gameLayer, nullptr);
    // However long, the text stays on the card; a short one at its own size.
    const engine::Label* l = over->scoreLabel;
    const float half = 0.5f * l->getContentSize().width * l->getScaleX();
    const float cardRight =
        over->resultPicture->getPositionX() + 0.5f * over->resultPicture->getContentSize().width;
    EXPECT_LE(l->getPositionX() + half, cardRight);
    if (std::string(c.text).size() <= 12) {
      EXPECT_FLOAT_EQ(l->getScale(), 1.0f);
    }
  }
  EXPECT_LT(showAlone(2000000000, 86400)->scoreLabel->getScale(), 1.0f);
}

TEST_F(GameOver, ALostWaveShowsTheFailPictureGameOverAndFourButtons) {
  gs().level = 4;
  host.calls.clear();
  GameOverLayer* over = showAlone(7, 0);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(over->getOpacity(), 255);
  ASSERT_NE(over->resultPicture, nullptr);
  EXPECT_EQ(over->resultPicture->getFileName(), "pass_fail.png");
  EXPECT_EQ(over->resultPicture->getPosition(), engine::Vec2(480, 384));
  const engine::Size r = over->resultPicture->getContentSize();
  EXPECT_NEAR(over->scoreLabel->getPositionX(), 480 + 0.25f * r.width, 1e-3);
  EXPECT_NEAR(over->scoreLabel->getPositionY(), 384 - 0.19f * r.height, 1e-3);
  EXPECT_EQ(over->scoreLabel->getColor(), engine::Color3B(96, 85, 93));
  ASSERT_NE(over->headline, nullptr);
  EXPECT_EQ(over->headline->getString(), "GAME OVER");
  EXPECT_EQ(over->headline->getLocalZOrder(), 50);
  // The headline swells across the score's row: the score stays readable
  // on top of it.
  EXPECT_GT(over->scoreLabel->getLocalZOrder(), over->headline->getLocalZOrder());
  EXPECT_EQ(buttonPictures(over), (std::vector<std::string>{"againNormal.png", "mainNormal.png",
                                                            "shopNormal.png", "shareNormal.png"}));
  EXPECT_EQ(over->gameOverMenu->getPosition(), engine::Vec2(480, 96));
  // Ad 5 first, then the interstitial check (3), then 2.
  EXPECT_EQ(host.codes("geneAD"), (std::vector<int>{5, 3, 2}));
  // The headline swells to four times its size and fades out in 2 s.
  runSeconds(2.1f);
  EXPECT_NEAR(over->headline->getScale(), 4.0f, 1e-3);
  EXPECT_EQ(over->headline->getOpacity(), 0);
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(GameOver, ACompletedRunCongratulatesWithoutRestartButALostChallengeShowsItsOwnResult) {
  // With the saved main run complete (level 9): the run's end congratulates;
  // a challenge lost meanwhile is a challenge result with its restart.
  struct Case {
    int seconds;
    const char* picture;
    const char* headline;
    std::vector<std::string> buttons;
  } cases[] = {
      {0, "good_job.png", "CONGRATULATIONS", {"mainNormal.png", "shopNormal.png", "shareNormal.png"}},
      {95,
       "pass_fail.png",
       "GAME OVER",
       {"againNormal.png", "mainNormal.png", "shopNormal.png", "shareNormal.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    gs().level = 9;
    GameOverLayer* over = showAlone(45, c.seconds);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->resultPicture->getFileName(), c.picture);
    EXPECT_EQ(over->headline->getString(), c.headline);
    EXPECT_EQ(buttonPictures(over), c.buttons);
    EXPECT_EQ(over->scoreLabel->getString(), c.seconds ? " 95s / 45000" : " 45000");
    EXPECT_GT(over->scoreLabel->getLocalZOrder(), over->headline->getLocalZOrder());
    host.calls.clear();
    pressAKey();
    EXPECT_EQ(over->reviveMenus, 0);
    EXPECT_EQ(host.count("geneAD", 8), 0);
  }
}

TEST_F(GameOver, ALostWaveOffersARevivePerKeyPressOnlyWhenTheHostHasOne) {
  GameOverLayer* over = loseWave(3);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->gameLayer, battle);
  host.answerGeneAD(8, 0);
  pressAKey();
  EXPECT_EQ(host.count("geneAD", 8), 1);
  EXPECT_EQ(over->reviveMenus, 0);
  host.answerGeneAD(8, 1);
  pressAKey();
  pressAKey();
  EXPECT_EQ(over->reviveMenus, 2);
  int shown = 0;
  for (engine::Node* n : over->getChildren())
    if (n->getName() == "reviveMenu") {
      ++shown;
      EXPECT_EQ(n->getPosition(), engine::Vec2(480, 192));
    }
  EXPECT_EQ(shown, 2);
}

TEST_F(GameOver, ReviveContinuesTheSameBattleWithFullLifeUnderThePauseWhateverTheHostAnswers) {
  gm().toLevel(1);
  gs().maxLifeLevel = 2;  // 130
  GameOverLayer* over = loseWave(3);
  ASSERT_NE(over, nullptr);
  host.answerGeneAD(6, 0);
  pressAKey();
  engine::Node* revive = nullptr;
  for (engine::Node* n : over->getChildren())
    if (n->getName() == "reviveMenu") revive = n->getChildren().at(0);
  ASSERT_NE(revive, nullptr);
  const int coins = gs().coins;
  tapNode(revive);
  EXPECT_EQ(host.count("geneAD", 6), 1);
  EXPECT_TRUE(childrenOf<GameOverLayer>(battle).empty());
  EXPECT_EQ(logCount("dealloc", "GameOverLayer"), 1);
  EXPECT_EQ(layerOf<mainModeLayer>(), battle);
  EXPECT_EQ(battle->snapshot().cannonLife, 130);
  EXPECT_EQ(gs().coins, coins);
  EXPECT_TRUE(hud->isVisible());
  EXPECT_TRUE(gm().paused);
  EXPECT_TRUE(battle->isPaused());
  EXPECT_EQ(childrenOf<PauseLayer>(hud).size(), 1u);
  // Keys after the revive belong to the battle again: no menu, no offer.
  host.calls.clear();
  pressAKey();
  EXPECT_EQ(host.count("geneAD", 8), 0);
}

TEST_F(GameOver, RestartReplaysTheLostWaveWithTheLifeItStartedWith) {
  gm().toLevel(1);
  gs().life = 90;
  GameOverLayer* over = loseWave(4);
  ASSERT_NE(over, nullptr);
  tapNode(buttonShowing(over, "againNormal.png"));
  EXPECT_EQ(played("click.mp3"), 1);
  mainModeLayer* again = waitForScreen<mainModeLayer>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, battle);
  EXPECT_EQ(gs().level, 4);
  EXPECT_EQ(again->snapshot().cannonLife, 90);
  EXPECT_EQ(logCount("dealloc", "GameOverLayer"), 1);
}

TEST_F(GameOver, MenuShopAndShareAndTheBackKey) {
  GameOverLayer* over = showAlone(1, 0);
  ASSERT_NE(over, nullptr);
  tapNode(buttonShowing(over, "shareNormal.png"));
  EXPECT_EQ(host.count("shareME"), 1);
  EXPECT_EQ(played("click.mp3"), 1);
  runSeconds(1.0f);
  EXPECT_EQ(layerOf<GameOverLayer>(), over);

  tapNode(buttonShowing(over, "shopNormal.png"));
  EXPECT_EQ(played("click.mp3"), 2);
  EXPECT_NE(waitForScreen<PurchaseLayer>(), nullptr);
  EXPECT_EQ(logCount("dealloc", "GameOverLayer"), 1);

  over = showAlone(1, 0);
  ASSERT_NE(over, nullptr);
  tapNode(buttonShowing(over, "mainNormal.png"));
  EXPECT_EQ(played("click.mp3"), 3);
  EXPECT_NE(waitForScreen<mainMenuLayer>(), nullptr);

  // The back key goes straight to the menu, without a click.
  over = showAlone(1, 0);
  ASSERT_NE(over, nullptr);
  const int clicks = played("click.mp3");
  key(engine::KeyCode::BACK, true);
  key(engine::KeyCode::BACK, false);
  EXPECT_NE(waitForScreen<mainMenuLayer>(), nullptr);
  EXPECT_EQ(played("click.mp3"), clicks);
  EXPECT_EQ(logCount("dealloc", "GameOverLayer"), 3);
}

TEST_F(GameOver, RestartAfterAChallengeStartsANewChallenge) {
  GameOverLayer* over = showAlone(12, 95);
  ASSERT_NE(over, nullptr);
  tapNode(buttonShowing(over, "againNormal.png"));
  EXPECT_EQ(played("click.mp3"), 1);
  EXPECT_NE(waitForScreen<challengeModeLayer>(), nullptr);
  EXPECT_EQ(logCount("dealloc", "GameOverLayer"), 1);
}

}  // namespace
}  // namespace flaktest
