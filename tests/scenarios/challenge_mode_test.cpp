// The challenge battle: a fixed fresh start every time, the count-up clock
// with no end of wave, rockets only, props from the per-battle counts and
// then the shop's stock, its rewards, the one-finger aiming rule, the spawn
// band inside the screen, its HUD and its game over.
#include <cmath>
#include <cstdio>
#include <string>

#include "battle/challenge_mode_layer.h"
#include "battle/fake_state.h"
#include "battle/pilot.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "engine/view.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "tests/menus/screen_probe.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

class Challenge : public BattleScenarioOf<challengeModeLayer> {
 protected:
  // A challenge battle with the spawner off, so nothing shoots unasked.
  void startQuiet() {
    ASSERT_NE(start(), nullptr);
    stopSpawner();
  }
  FakeState& fake() { return *FakeState::sharedGameState(); }
  // A point (dx, dy) whole points from the barrel's pivot: the aiming rule
  // truncates the offsets toward zero, so half a point further out keeps
  // them exact.
  engine::Vec2 fromBarrel(float dx, float dy) const {
    const auto out = [](float v) { return v + (v < 0 ? -0.5f : 0.5f); };
    return barrel() + engine::Vec2(out(dx), out(dy));
  }
  template <class T>
  T* firstOf(engine::Node* parent) const {
    return engine::firstChildOfType<T>(parent);
  }
  // A helicopter bullet that falls straight down onto the cannon.
  void bulletOnTheCannon() {
    const float alpha = Helicopter::getGunRelatedAlpha(), d = 0.025f * 960;
    layer->heliFireAt(engine::Vec2(480 + d * std::sin(alpha), 200 + d * std::cos(alpha)), 90.0f, 0.0f);
  }
  int savedCoins() {
    ProfileBytes p;
    p.bytes = readProfile();
    return p.bytes.size() == 188 ? p.get32(56) : -1;
  }
  // The start positions of the helicopters one spawner run sends for a
  // seed and barrel rotation.
  std::vector<engine::Vec2> spawned(unsigned seed, float barrelRotation) {
    BattleAccess::setBarrelRotation(*layer, barrelRotation);
    const size_t had = bodies(tagHelicopter).size();
    engine::seedGameRand(seed);
    layer->gameLogic(0);
    std::vector<engine::Vec2> at;
    const std::vector<b2Body*> now = bodies(tagHelicopter);
    for (size_t i = had; i < now.size(); ++i) at.push_back(physics::spriteOf(now[i])->getPosition());
    return at;
  }
};

TEST_F(Challenge, EveryBattleStartsFromTheFixedSetWhateverCameBefore) {
  // A main run far from the challenge's set, and a FakeState left dirty.
  gs().level = 3;
  gs().life = 37;
  gs().maxLifeLevel = 9;
  gs().rocketLauncher = 0;
  fake().life = 5;
  fake().killReward = 99;
  fake().rocketLauncher = 0;
  fake().stones = 7;
  fake().spawnInterval = 0.01f;
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(layer->snapshot().cannonLife, 240);
  EXPECT_EQ(layer->snapshot().clock, 0);
  EXPECT_EQ(fake().life, 240);
  EXPECT_EQ(fake().killReward, 8);
  EXPECT_EQ(fake().rocketLauncher, 1);
  EXPECT_EQ(fake().stones, 0);
  EXPECT_FLOAT_EQ(fake().spawnInterval, 1.0f);
  EXPECT_EQ(gs().life, 37);  // the saved run is not the challenge's
  for (engine::Node* n : layer->getChildren())
    if (auto* l = dynamic_cast<engine::Label*>(n)) {
      EXPECT_EQ(l->getString().find("WAVE"), std::string::npos);
    }
  // One spawner run in the first 1.1 s at the challenge's 1 s interval
  // (the dirty 0.01 s would have sent a hundred): one helicopter or three.
  runFrames(65);
  EXPECT_TRUE(count(tagHelicopter) == 1 || count(tagHelicopter) == 3) << count(tagHelicopter);

  // A battle left with little life, then a new one: full life again.
  BattleAccess::setCannonLife(*layer, 12);
  fake().life = 1;
  BattleHud* hud = BattleHud::of(layer);
  ASSERT_TRUE(hud);
  ASSERT_TRUE(hud->pauseButton);
  hud->actionPause(nullptr);
  ASSERT_TRUE(hud->pauseOverlay);
  EXPECT_TRUE(hud->pauseOverlay->challengeMode);
  hud->pauseOverlay->actionRestart(nullptr);
  runSeconds(1.0f);
  challengeModeLayer* again = runningLayer<challengeModeLayer>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, layer);
  EXPECT_EQ(logCount("dealloc", "challengeModeLayer"), 1);
  EXPECT_EQ(again->snapshot().cannonLife, 240);
  EXPECT_EQ(again->snapshot().clock, 0);
  EXPECT_FALSE(gm().paused);
}

TEST_F(Challenge, TheClockCountsUpFromZeroAndNoWaveEverEnds) {
  startQuiet();
  EXPECT_EQ(hud->timeLabel->getString(), " 0");
  runSeconds(3.0f);
  EXPECT_EQ(layer->snapshot().clock, 3);
  EXPECT_EQ(hud->timeLabel->getString(), " 3");
  // Paused time is not survived time.
  hud->actionPause(nullptr);
  runSeconds(2.0f);
  EXPECT_EQ(layer->snapshot().clock, 3);
  hud->removePause();
  // Well past a main-mode wave's minute: no deal screen, nothing banked.
  const int level = gs().level, score = gs().score, dollars = gs().dollars;
  runSeconds(62.0f);
  EXPECT_EQ(layer->snapshot().clock, 65);
  EXPECT_EQ(hud->timeLabel->getString(), "65");
  EXPECT_EQ(runningLayer<challengeModeLayer>(), layer);
  EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
  EXPECT_TRUE(layer->isScheduled("clockIt"));
  EXPECT_EQ(gs().level, level);
  EXPECT_EQ(gs().score, score);
  EXPECT_EQ(gs().dollars, dollars);
}

TEST_F(Challenge, AHeldTouchFiresOnlyRocketsAtTheShortReload) {
  // Bought upgrades of the saved run do not matter: FakeState's do.
  gs().rocketLauncher = 0;
  gs().fastRocket = 0;
  startQuiet();
  touchDown(0, fromBarrel(0, 300));
  std::vector<double> shots;
  const double t0 = engine::Director::getInstance()->getTotalTime();
  for (int f = 0; f < 3 * 60; ++f) {
    const int before = played("audio/rocket.mp3");
    runFrames(1);
    if (played("audio/rocket.mp3") == before) continue;
    shots.push_back(engine::Director::getInstance()->getTotalTime() - t0);
    auto* newest = static_cast<engine::Sprite*>(withTag(tagRocket).back());
    const std::string& file = newest->getFileName();
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "rocket2.png");
  }
  touchUp(0, fromBarrel(0, 300));
  EXPECT_EQ(played("audio/gun.mp3"), 0);
  EXPECT_EQ(count(tagCannonShell), 0);
  ASSERT_GE(shots.size(), 6u);
  // 12 ticks of the 30-a-second shot clock: 0.4 s a rocket.
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 0.4, 1.5 / 60);
}

struct PropCase {
  int prop;
  int perBattle, bought;            // before the use
  int perBattleAfter, boughtAfter;  // after it
  bool used;
};

class ChallengeProp : public Challenge, public ::testing::WithParamInterface<PropCase> {
 protected:
  // Whether the prop's effect is on the field.
  bool effectSeen(int prop) {
    switch (prop) {
      case 0:
        return count(tagStone) == 3;
      case 1:
        return played("audio/wind.mp3") == 1;
      case 2:
        return layer->snapshot().shieldShown;
      default:
        return layer->snapshot().cannonLife == 240;
    }
  }
};

TEST_P(ChallengeProp, SpendsThePerBattleCountThenTheShopsStockAndNothingWithout) {
  const PropCase& c = GetParam();
  GameState* gs = GameState::sharedGameState();
  int32_t* const shopStock[] = {&gs->boughtStones, &gs->boughtStorms, &gs->boughtShields,
                                &gs->boughtRestores};
  *shopStock[c.prop] = c.bought;
  startQuiet();
  *layer->run().perRunProp(c.prop) = c.perBattle;
  BattleAccess::setCannonLife(*layer, 100);
  layer->actionProps(c.prop);
  runFrames(1);  // the wind blows in the frame step
  EXPECT_EQ(effectSeen(c.prop), c.used);
  EXPECT_EQ(*layer->run().perRunProp(c.prop), c.perBattleAfter);
  EXPECT_EQ(*shopStock[c.prop], c.boughtAfter);
  EXPECT_EQ(layer->run().boughtProp(c.prop), shopStock[c.prop]);
  EXPECT_EQ(fake().stones + fake().storms + fake().shields + fake().restores, c.perBattleAfter);
  char shown[16];
  std::snprintf(shown, sizeof shown, "X%d", c.perBattleAfter + c.boughtAfter);
  EXPECT_EQ(hud->propCountLabels[size_t(c.prop)]->getString(), shown);
  // The HUD started from FakeState's empty counts plus the stock.
  if (!c.used) {
    EXPECT_EQ(layer->snapshot().cannonLife, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Props, ChallengeProp,
                         ::testing::Values(PropCase{0, 0, 2, 0, 1, true}, PropCase{1, 0, 2, 0, 1, true},
                                           PropCase{2, 0, 2, 0, 1, true}, PropCase{3, 0, 2, 0, 1, true},
                                           PropCase{0, 0, 0, 0, 0, false}, PropCase{1, 0, 0, 0, 0, false},
                                           PropCase{2, 0, 0, 0, 0, false}, PropCase{3, 0, 0, 0, 0, false},
                                           PropCase{0, 1, 2, 0, 2, true}, PropCase{3, 1, 0, 0, 0, true}),
                         [](const ::testing::TestParamInfo<PropCase>& i) {
                           return "prop" + std::to_string(i.param.prop) + "_" +
                                  std::to_string(i.param.perBattle) + "and" + std::to_string(i.param.bought);
                         });

TEST_F(Challenge, ARefillSetsTheChallengesFullLifeWhateverTheMainRowSays) {
  gs().boughtRestores = 2;
  startQuiet();
  for (int row : {1, 9}) {  // main mode's full life below and above 240
    gs().maxLifeLevel = row;
    ASSERT_NE(gm().getMaxLife(), 240);
    BattleAccess::setCannonLife(*layer, 20);
    layer->actionProps(3);
    EXPECT_EQ(layer->snapshot().cannonLife, 240) << row;
    EXPECT_EQ(hud->lifeLabel->getString(), "240 / 240") << row;
  }
  EXPECT_EQ(gs().boughtRestores, 0);
}

TEST_F(Challenge, AKillPaysEightAndAPilotHitFourInScoreAndCoins) {
  gs().coins = 10;
  startQuiet();
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(360, 380));
  ASSERT_NE(heli, nullptr);
  touchDown(0, heli->getPosition());
  for (int f = 0; f < 6 * 60 && layer->snapshot().waveScore == 0; ++f) {
    if (heli->getParent()) touchMove(0, heli->getPosition() + engine::Vec2(0, 10));
    runFrames(1);
  }
  // Checked in the frame of the kill: later rockets may find its pilot.
  ASSERT_EQ(layer->snapshot().waveScore, 8) << "a rocket kill";
  EXPECT_EQ(gs().coins, 18);
  EXPECT_EQ(savedCoins(), 18);
  EXPECT_EQ(hud->dollarsLabel->getString(), "   8000");

  // A rocket on a pilot's torso: (8 + 1) / 2.
  layer->addPilotAtPosition(engine::Vec2(300, 300));
  Pilot* pilot = BattleAccess::pilot(*layer, layer->snapshot().pilotCount - 1);
  ASSERT_NE(pilot, nullptr);
  BattleAccess::reload(*layer, 100);
  const size_t rocketsBefore = bodies(tagRocket).size();
  layer->cannonAutoFireRocket();
  ASSERT_EQ(bodies(tagRocket).size(), rocketsBefore + 1);
  ContactListener* record = layer->contactRecord();
  record->clear();
  record->contacts[0] = {bodies(tagRocket).back()->GetFixtureList(),
                         pilot->getTorso()->body->GetFixtureList()};
  record->count = 1;
  EXPECT_FALSE(layer->handleCollision());
  EXPECT_EQ(layer->snapshot().waveScore, 12);
  EXPECT_EQ(gs().coins, 22);
  EXPECT_EQ(savedCoins(), 22);
}

TEST_F(Challenge, OneFingerDraggedWhileFiringHalvesTheRemainingAnglePerMove) {
  startQuiet();
  touchDown(0, fromBarrel(0, 300));
  runFrames(1);
  EXPECT_TRUE(layer->snapshot().firing);
  EXPECT_NEAR(layer->snapshot().barrelRotation, 0.0f, 1e-4);
  EXPECT_FLOAT_EQ(layer->snapshot().spreadAngle, 5.0f);
  // The finger is 45 degrees right of the barrel: each move closes half of
  // what is left, and the spread is that half.
  const float expected[][2] = {{22.5f, 22.5f}, {33.75f, 11.25f}, {39.375f, 5.625f}};
  for (const auto& e : expected) {
    touchMove(0, fromBarrel(300, 300));
    runFrames(1);
    EXPECT_NEAR(layer->snapshot().barrelRotation, e[0], 1e-3);
    EXPECT_NEAR(layer->snapshot().spreadAngle, e[1], 1e-3);
  }
  // Level with the barrel or below: nothing changes.
  const float r = layer->snapshot().barrelRotation;
  touchMove(0, fromBarrel(-200, 0));
  runFrames(1);
  EXPECT_FLOAT_EQ(layer->snapshot().barrelRotation, r);
  EXPECT_TRUE(layer->snapshot().firing);
  // Lifted, the cannon stops; the next touch aims straight at itself.
  touchUp(0, fromBarrel(-200, 0));
  runFrames(1);
  EXPECT_FALSE(layer->snapshot().firing);
  touchDown(1, fromBarrel(-300, 300));
  runFrames(1);
  EXPECT_NEAR(layer->snapshot().barrelRotation, -45.0f, 1e-3);
  EXPECT_FLOAT_EQ(layer->snapshot().spreadAngle, 5.0f);
  touchUp(1, fromBarrel(-300, 300));
  runFrames(1);
  // Under the pause overlay the barrel stays put.
  hud->actionPause(nullptr);
  touchDown(2, fromBarrel(300, 420));
  runFrames(1);
  EXPECT_NEAR(layer->snapshot().barrelRotation, -45.0f, 1e-3);
  EXPECT_FALSE(layer->snapshot().firing);
}

TEST_F(Challenge, HelicoptersStartInsideTheScreenBelowTheBandTop) {
  startQuiet();
  const float H = 640;
  const int minY = static_cast<int>(88.0 * 1.5 + double(barrel().y));
  const int top = static_cast<int>(H - 0.13 * H);  // 556
  int formations = 0, singles = 0;
  for (float rotation : {-45.0f, 60.0f}) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
      const std::vector<engine::Vec2> at = spawned(seed, rotation);
      ASSERT_TRUE(at.size() == 1u || at.size() == 3u);
      (at.size() == 3u ? formations : singles)++;
      for (size_t i = 0; i < at.size(); ++i) {
        const engine::Vec2& p = at[i];
        EXPECT_EQ(p.x, i == 1 ? -59.0f : -75.0f);  // a formation's middle one sits 16 further right
        EXPECT_GE(p.y, float(minY));
        EXPECT_LT(p.y, float(top));
      }
      if (at.size() == 1u && rotation > 50) {
        EXPECT_GE(at[0].y, float(minY + (top - minY) / 2));
      }
    }
  }
  EXPECT_GT(formations, 0);
  EXPECT_GT(singles, 0);
}

TEST_F(Challenge, AWindowTooShortForTheBandsSpawnsAtTheBandBottom) {
  // 160 points high: the band top (139) is below its bottom, and the
  // formation band and half band have no room for a draw.
  engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
      960, 160, engine::ResolutionPolicy::FIXED_HEIGHT);
  startQuiet();
  ASSERT_EQ(layer->winSize().height, 160.0f);
  const int minY = static_cast<int>(88.0 * 1.5 + double(barrel().y));
  ASSERT_GT(minY, layer->spawnBandTop());
  runSeconds(2.0f);  // the battle runs on such a window
  EXPECT_EQ(layer->snapshot().clock, 2);
  int formations = 0;
  for (float rotation : {-45.0f, 60.0f}) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
      const std::vector<engine::Vec2> at = spawned(seed, rotation);
      ASSERT_FALSE(at.empty());
      EXPECT_EQ(at[0].y, float(minY)) << seed;
      if (at.size() == 3u) {
        ++formations;
        EXPECT_NEAR(at[2].y, minY + 0.26f * 160, 1e-3);
      }
    }
  }
  EXPECT_GT(formations, 0);
  runFrames(30);  // and the world steps with them
  EXPECT_GT(count(tagHelicopter), 0);
}

TEST_F(Challenge, TheHudShowsTheChallengesMoneyLineFullLifeAndCoins) {
  gs().coins = 321;
  gs().maxLifeLevel = 1;
  gs().dollars = 50;  // the main run's money is not the challenge's
  gs().boughtShields = 3;
  startQuiet();
  EXPECT_EQ(hud->dollarsLabel->getString(), "0");
  EXPECT_FLOAT_EQ(hud->dollarsLabel->getFontSize(), 28.0f);
  EXPECT_FLOAT_EQ(hud->timeLabel->getFontSize(), 28.0f);
  EXPECT_FLOAT_EQ(hud->coinsLabel->getFontSize(), 28.0f);
  EXPECT_EQ(hud->coinsLabel->getString(), "321");
  const float pw = hud->pauseButton->getContentSize().width;
  engine::Sprite* coin = nullptr;
  for (engine::Node* n : hud->getChildren())
    if (auto* s = dynamic_cast<engine::Sprite*>(n);
        s && s->getFileName().find("shop_coins.png") != std::string::npos)
      coin = s;
  ASSERT_NE(coin, nullptr);
  EXPECT_NEAR(coin->getPositionX(), 960 - 1.6f * pw - coin->getContentSize().width / 2, 1e-3);
  EXPECT_EQ(hud->propCountLabels[0]->getString(), "X0");
  EXPECT_EQ(hud->propCountLabels[2]->getString(), "X3");

  BattleAccess::setCannonLife(*layer, 120);
  hud->numFiredChanged(5, layer->snapshot().cannonLife, 7);
  EXPECT_EQ(hud->dollarsLabel->getString(), "   5000");
  EXPECT_EQ(hud->lifeLabel->getString(), "120 / 240");
  EXPECT_FLOAT_EQ(hud->shownLifeFraction, 0.5f);
  EXPECT_EQ(hud->timeLabel->getString(), " 7");
}

TEST_F(Challenge, AfterACompletedMainRunTheChallengeStillShowsItsOwnResultAndNoWave) {
  gs().level = 9;  // the saved main run is complete
  startQuiet();
  hud->actionPause(nullptr);
  ASSERT_NE(hud->pauseOverlay.get(), nullptr);
  EXPECT_TRUE(hud->pauseOverlay->challengeMode);
  EXPECT_FALSE(hud->pauseOverlay->waveLabel && hud->pauseOverlay->waveLabel->isVisible());
  hud->removePause();

  runSeconds(2.0f);
  BattleAccess::setCannonLife(*layer, 4);
  bulletOnTheCannon();
  for (int f = 0; f < 60 && layer->snapshot().cannonLife > 0; ++f) runFrames(1);
  GameOverLayer* over = firstOf<GameOverLayer>(layer);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->resultPicture->getFileName(), "pass_fail.png");
  EXPECT_EQ(over->headline->getString(), "GAME OVER");
  EXPECT_EQ(over->scoreLabel->getString().find("2s / "), 1u);
  bool restart = false;
  for (engine::Node* n : over->gameOverMenu->getChildren()) {
    auto* b = dynamic_cast<ZoomButton*>(n);
    auto* s = b ? dynamic_cast<engine::Sprite*>(b->getNormalImage()) : nullptr;
    restart = restart || (s && s->getFileName() == "againNormal.png");
  }
  EXPECT_TRUE(restart);
}

TEST_F(Challenge, TheGameOverShowsScoreAndSecondsAndItsRestartStartsANewChallenge) {
  host.defaultGeneAD = 1;  // a revive would be on offer in main mode
  startQuiet();
  runSeconds(3.0f);
  BattleAccess::setWaveScore(*layer, 12);
  BattleAccess::setCannonLife(*layer, 4);
  bulletOnTheCannon();
  for (int f = 0; f < 60 && layer->snapshot().cannonLife > 0; ++f) runFrames(1);
  ASSERT_LE(layer->snapshot().cannonLife, 0);
  GameOverLayer* over = firstOf<GameOverLayer>(layer);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->getLocalZOrder(), 100);
  ASSERT_NE(over->scoreLabel, nullptr);
  EXPECT_EQ(over->scoreLabel->getString(), " 3s / 12000");
  EXPECT_TRUE(over->challengeMode);
  EXPECT_EQ(over->gameLayer, nullptr);
  EXPECT_TRUE(layer->isPaused());
  EXPECT_FALSE(layer->isScheduled("clockIt"));
  EXPECT_FALSE(hud->isVisible());
  EXPECT_FALSE(hud->pauseButton->isEnabled());
  // No revive, whatever the host offers.
  over->onKeyPressed(engine::KeyCode::BACK);
  EXPECT_EQ(over->reviveMenus, 0);
  runSeconds(2.0f);
  EXPECT_EQ(layer->snapshot().clock, 3);

  over->actionRestart(nullptr);
  runSeconds(1.0f);
  challengeModeLayer* again = runningLayer<challengeModeLayer>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->snapshot().cannonLife, 240);
  EXPECT_EQ(again->snapshot().waveScore, 0);
  EXPECT_EQ(logCount("dealloc", "challengeModeLayer"), 1);
  EXPECT_EQ(logCount("dealloc", "mainModeLayer"), 0);
}

}  // namespace
}  // namespace flaktest
