// Whole main-mode waves: the scene, the spawner, the wave clock and the end
// of a wave, won or lost.
#include <cmath>

#include "battle/background_layer.h"
#include "battle/pilot.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

class BattleWave : public BattleScenario {};

// The HUD's order of 6 puts it above the battle layer's 5, and each of the two can be reached from
// the other.
TEST_F(BattleWave, SceneHoldsLayerAndHudLinkedBothWaysAndTheCannonStandsOnTheGround) {
  toWave(1);
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(layer->getLocalZOrder(), 5);
  EXPECT_EQ(hud->getLocalZOrder(), 6);
  EXPECT_EQ(hud->gameLayer, layer);
  EXPECT_EQ(layer->snapshot().clock, 60);
  EXPECT_EQ(layer->snapshot().cannonLife, gs().life);

  // Cannon base on the ground line, barrel pivot 0.033 H above its centre.
  EXPECT_FLOAT_EQ(layer->snapshot().cannonBase.x, 480.0f);
  EXPECT_FLOAT_EQ(layer->snapshot().cannonBase.y, 28.0f + 20.0f);
  EXPECT_FLOAT_EQ(layer->snapshot().barrel.x, 479.0f);
  // That is 48 + 21.12 = 69.12 points, the height from which the spawner's lowest band is measured
  // further down.
  EXPECT_NEAR(layer->snapshot().barrel.y, 48.0f + 0.033f * 640.0f, 1e-3);
  EXPECT_FLOAT_EQ(layer->snapshot().barrelRotation, -45.0f);
  EXPECT_FALSE(layer->snapshot().shieldShown);
  EXPECT_EQ(bodies(tagCannon).size(), 1u);
  EXPECT_TRUE(bodies(tagShield).empty());

  // The caption names the saved wave.
  bool caption = false;
  for (engine::Node* n : layer->getChildren())
    if (auto* l = dynamic_cast<engine::Label*>(n)) caption = caption || l->getString() == "WAVE 1";
  EXPECT_TRUE(caption);
  EXPECT_EQ(host.count("geneAD", 1), 1);
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(BattleWave, AFreshProfileBattlesWaveOneAndItsHudShowsTheNewRun) {
  // Nothing set up beforehand: the battle's own start brings up the saved
  // wave, and the HUD built with it must already see the new run's props.
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(gs().level, 1);
  EXPECT_EQ(hud->propCountLabels[0]->getString(), "X5");
  EXPECT_EQ(hud->propCountLabels[3]->getString(), "X2");
  EXPECT_EQ(layer->snapshot().cannonLife, 100);
}

TEST_F(BattleWave, LeavingTheSceneFreesTheWorldAndUnregistersInput) {
  toWave(1);
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  // Taken before the scene exists, so that any increase belongs to the battle and has to be gone
  // once it is left.
  const size_t before = events->listenerCount();
  ASSERT_NE(start(), nullptr);
  EXPECT_GT(events->listenerCount(), before);
  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  // Gives the director frames in which to drop the old scene; the dealloc line in the log then
  // shows that the layer was really destroyed.
  runFrames(2);
  EXPECT_EQ(logCount("dealloc", "mainModeLayer"), 1);
  EXPECT_EQ(events->listenerCount(), before);
}

TEST_F(BattleWave, UntouchedHelicoptersEnterLeftOfTheScreenAndLeaveOnTheRightAtNoCost) {
  toWave(1);  // wave 1 helicopters never fire
  ASSERT_NE(start(), nullptr);
  const int coins = gs().coins;
  float minStartX = 1e9f, maxX = -1e9f;
  int seen = 0;
  // Stops after 40 seconds at the latest, well short of the 60 that would win the wave and bank
  // its score.
  for (int frame = 0; frame < 60 * 40 && layer->snapshot().clock > 0; ++frame) {
    runFrames(1);
    for (b2Body* b : bodies(tagHelicopter)) {
      const float x = physics::spriteOf(b)->getPositionX();
      maxX = std::max(maxX, x);
      // Only positions left of the screen count, so this ends up as the furthest point out at
      // which a helicopter was seen.
      if (b->GetUserData().pointer && x < 0) minStartX = std::min(minStartX, x);
    }
    seen = std::max(seen, static_cast<int>(bodies(tagHelicopter).size()));
  }
  // Without this the limits below would also pass in a wave where no helicopter ever came.
  EXPECT_GT(seen, 3);
  // 0.157 x 960 / 2 is 75.36, and the cast cuts towards zero, which gives -75 and not -76.
  EXPECT_GE(minStartX, -75.0f);     // int(-0.157 W / 2) = -75
  EXPECT_LE(maxX, 1045.0f + 2.0f);  // removed once past W + 85 (one frame's travel of slack)
  EXPECT_EQ(layer->snapshot().waveScore, 0);
  EXPECT_EQ(layer->snapshot().cannonLife, gs().life);
  EXPECT_EQ(gs().coins, coins);
  EXPECT_EQ(played("audio/expose.mp3"), 0);
}

TEST_F(BattleWave, SixtyClockSecondsWinTheWaveStoreItAndOpenTheDealScreen) {
  toWave(3);
  ASSERT_NE(start(), nullptr);
  // With nothing to hit or be hit by, the score and life set next are still the same when the wave
  // ends.
  stopSpawner();
  BattleAccess::setWaveScore(*layer, 7);
  BattleAccess::setCannonLife(*layer, 77);
  // Read before the win, because the wave's 7 points are added to both totals and the test
  // compares the difference.
  const int score = gs().score, dollars = gs().dollars;
  runSeconds(59.0f);
  // One second before the end nothing has been stored yet: the clock shows 1 and the level is
  // still 3.
  EXPECT_EQ(layer->snapshot().clock, 1);
  EXPECT_EQ(gs().level, 3);
  runSeconds(1.0f);
  EXPECT_EQ(gs().score, score + 7);
  EXPECT_EQ(gs().dollars, dollars + 7);
  EXPECT_EQ(gs().life, 77);
  EXPECT_EQ(gs().level, 4);
  EXPECT_EQ(gm().lastWaveScore, 7);
  // Saved: the profile holds wave 4 and the banked score.
  ProfileBytes saved;
  saved.bytes = readProfile();
  // The size is checked first, so that the reads below stay inside the data: the wave at byte 0,
  // the score at 4 and the life at 12.
  ASSERT_EQ(saved.bytes.size(), 188u);
  EXPECT_EQ(saved.get32(0), 4);
  EXPECT_EQ(saved.get32(4), score + 7);
  EXPECT_EQ(saved.get32(12), 77);
  runSeconds(1.0f);  // the fade
  EXPECT_EQ(logCount("dealloc", "mainModeLayer"), 1);
  EXPECT_FALSE(logged("screen.build_failed"));
  bool deals = false;
  // The deal screen is looked for in the scene running after the fade; until then the battle's
  // scene may still be alive.
  for (engine::Node* n : engine::Director::getInstance()->getRunningScene()->getChildren())
    deals = deals || dynamic_cast<weaponDealLayer*>(n) != nullptr;
  EXPECT_TRUE(deals);
}

TEST_F(BattleWave, ClearingTheEighthWaveShowsTheFinalGameOverWithoutRevive) {
  toWave(8);
  gs().score = 40;
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  BattleAccess::setWaveScore(*layer, 5);
  // Winning wave 8 moves the level to 9 and banks 40 + 5 = 45, but the battle's scene stays and
  // the overlay is laid over it.
  runSeconds(60.0f);
  EXPECT_EQ(gs().level, 9);
  EXPECT_EQ(gs().score, 45);
  GameOverLayer* over = nullptr;
  for (engine::Node* n : layer->getChildren())
    if (auto* g = dynamic_cast<GameOverLayer*>(n)) over = g;
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->getLocalZOrder(), 100);
  // The overlay gets no battle to go back to, unlike a lost one, and so offers no revive.
  EXPECT_EQ(over->gameLayer, nullptr);
  EXPECT_TRUE(layer->isPaused());
  EXPECT_FALSE(hud->isVisible());
  EXPECT_FALSE(hud->pauseButton->isEnabled());
}

TEST_F(BattleWave, PauseStopsTheClockAndTheFrameStepAndTheBackKeyTogglesIt) {
  toWave(2);
  ASSERT_NE(start(), nullptr);
  runSeconds(3.0f);
  const int left = layer->snapshot().clock;
  const int32_t shots = layer->snapshot().shotClock;
  pressBack();
  EXPECT_TRUE(gm().paused);
  ASSERT_TRUE(hud->pauseOverlay);
  EXPECT_EQ(hud->pauseOverlay->getParent(), hud);
  EXPECT_FALSE(hud->pauseButton->isEnabled());
  std::vector<b2Vec2> where;
  // Positions are copied by value, as the bodies themselves would show any later movement in both
  // lists.
  for (b2Body* b : bodies(tagHelicopter)) where.push_back(b->GetPosition());
  runSeconds(5.0f);
  EXPECT_EQ(layer->snapshot().clock, left);
  EXPECT_EQ(layer->snapshot().shotClock, shots);
  std::vector<b2Vec2> still;
  for (b2Body* b : bodies(tagHelicopter)) still.push_back(b->GetPosition());
  // Has to hold before the loop, which indexes both lists with the same i. The comparison is exact
  // because a paused world is not stepped at all.
  ASSERT_EQ(where.size(), still.size());
  for (size_t i = 0; i < where.size(); ++i) EXPECT_EQ(where[i], still[i]);

  pressBack();
  EXPECT_FALSE(gm().paused);
  EXPECT_FALSE(hud->pauseOverlay);
  EXPECT_TRUE(hud->pauseButton->isEnabled());
  runSeconds(2.0f);
  // Only the two seconds after resuming are taken off; the five under the overlay are not caught
  // up.
  EXPECT_EQ(layer->snapshot().clock, left - 2);
}

TEST_F(BattleWave, ComingBackFromTheBackgroundOpensThePauseOverlayOnce) {
  toWave(2);
  ASSERT_NE(start(), nullptr);
  gm().resumedFromBackground = true;
  // More than one frame on purpose: the first handles the flag and clears it, and the others would
  // add further overlays if it stayed set.
  runFrames(3);
  EXPECT_TRUE(gm().paused);
  EXPECT_FALSE(gm().resumedFromBackground);
  int overlays = 0;
  for (engine::Node* n : hud->getChildren()) overlays += dynamic_cast<PauseLayer*>(n) != nullptr;
  EXPECT_EQ(overlays, 1);
  EXPECT_TRUE(layer->isPaused());
}

// A seed whose first draw modulo 8 is (or is not) 3, the formation's draw.
unsigned seedWhoseFirstDraw(bool formation) {
  // Tries seeds from 1 upwards until one fits. The test draw uses up the first number, so the
  // caller has to seed again with the result before relying on it.
  for (unsigned s = 1;; ++s) {
    engine::seedGameRand(s);
    if ((engine::gameRand() % 8 == 3) == formation) return s;
  }
}

TEST_F(BattleWave, TheSpawnerSendsFormationsOfThreeAndSinglesInTheirBands) {
  toWave(2);
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  const float H = 640;
  // With the barrel at 69.12 this is int(201.12) = 201, and the upper limit is int(723.2) = 723.
  const int minY = static_cast<int>(88.0 * 1.5 + double(barrel().y));
  const int maxY = static_cast<int>(H + 0.13 * H);  // above the screen
  auto newHelicopters = [&](unsigned seed, float barrelRotation) {
    // New bodies come last in bodies(), so everything from this index on was sent by the gameLogic
    // call below.
    const size_t before = bodies(tagHelicopter).size();
    BattleAccess::setBarrelRotation(*layer, barrelRotation);
    // Seeded right before the spawner runs, so that its first draw is the one that decides between
    // a formation and a single.
    engine::seedGameRand(seed);
    layer->gameLogic(0);
    std::vector<engine::Vec2> out;
    std::vector<b2Body*> all = bodies(tagHelicopter);
    for (size_t i = before; i < all.size(); ++i) out.push_back(physics::spriteOf(all[i])->getPosition());
    return out;
  };

  std::vector<engine::Vec2> f = newHelicopters(seedWhoseFirstDraw(true), -45);
  ASSERT_EQ(f.size(), 3u);
  const float y0 = f[0].y;
  EXPECT_EQ(f[0].x, -75.0f);
  EXPECT_GE(y0, float(minY));
  // The first of the three stays below 556, which leaves room for the third, 166.4 points higher,
  // to remain under the upper limit of 723.
  EXPECT_LT(y0, float(int(maxY - 0.26 * H)));
  EXPECT_EQ(f[1].x, -59.0f);  // the middle one 16 points further right
  EXPECT_NEAR(f[1].y, y0 + 0.13f * H, 1e-3);
  EXPECT_EQ(f[2].x, -75.0f);
  EXPECT_NEAR(f[2].y, y0 + 0.26f * H, 1e-3);

  // Half of 723 - 201 is 261, so the lower band is 201 to 462 and the upper one 462 to 723.
  const int half = (maxY - minY) / 2;
  int singles = 0;
  // The limit is more than 50 degrees to either side: -45 and exactly 50 use the lower band, -50.5
  // and 70 the upper.
  for (float rotation : {-45.0f, 50.0f, -50.5f, 70.0f}) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      std::vector<engine::Vec2> one = newHelicopters(seed, rotation);
      if (one.size() != 1u) continue;  // this seed's first draw is a formation
      ++singles;
      const float lowest = float(minY + (std::fabs(rotation) > 50 ? half : 0));
      EXPECT_GE(one[0].y, lowest) << rotation;
      EXPECT_LT(one[0].y, lowest + float(half)) << rotation;
      EXPECT_EQ(one[0].x, -75.0f);
    }
  }
  // Of the 4 x 12 = 48 tries about one in eight is a formation and skipped; this makes sure that
  // enough singles were really checked.
  EXPECT_GT(singles, 30);
}

}  // namespace
}  // namespace flaktest
