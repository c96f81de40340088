// The run values seam: the main battle's answers come from the saved run,
// and the prop rule (show per-run + bought, spend per-run first) is the
// same for every mode.
#include <gtest/gtest.h>

#include <climits>

#include "battle/main_run_values.h"
#include "rules/game_context.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"
#include "tests/support/own_context.h"

namespace flaktest {
namespace {

class RunValuesTest : public GameFixture {
 protected:
  GameContext shared = sharedGameContext();
};

TEST_F(RunValuesTest, MainValuesFollowTheSavedRunAndTheCurrentWave) {
  GameManager::sharedGameManager()->toLevel(8);
  GameState* gs = GameState::sharedGameState();
  gs->life = 77;
  gs->score = 12;
  gs->dollars = 34;
  gs->maxLifeLevel = 4;
  gs->fastRocket = 2;  // any non-zero byte is bought
  MainRunValues v{shared};
  EXPECT_FLOAT_EQ(v.spawnInterval(), 1.0f);
  EXPECT_EQ(v.fireInterval(), 14);
  EXPECT_EQ(v.killReward(), 8);
  EXPECT_FLOAT_EQ(v.heliDensity(), 12.0f);
  EXPECT_EQ(v.startLife(), 77);
  EXPECT_EQ(v.fullLife(), 190);
  EXPECT_EQ(v.runScore(), 12);
  EXPECT_EQ(v.runDollars(), 34);
  EXPECT_TRUE(v.fastRocket());
  EXPECT_FALSE(v.rocketLauncher());
  EXPECT_EQ(v.perRunProp(0), &gs->stones);
  EXPECT_EQ(v.perRunProp(3), &gs->restores);
  EXPECT_EQ(v.perRunProp(4), nullptr);
  EXPECT_EQ(v.perRunProp(-1), nullptr);
}

TEST_F(RunValuesTest, CountsAddUpWithoutWrappingAndBadIndicesAreNeverUsable) {
  GameState* gs = GameState::sharedGameState();
  MainRunValues v{shared};
  gs->storms = INT_MAX;
  gs->boughtStorms = 5;
  EXPECT_EQ(v.propCount(1), INT_MAX);
  gs->shields = -3;  // damaged: a negative per-run count is not spent
  gs->boughtShields = 1;
  EXPECT_TRUE(v.payProp(2));
  EXPECT_EQ(gs->shields, -3);
  EXPECT_EQ(gs->boughtShields, 0);
  EXPECT_FALSE(v.payProp(2));
  EXPECT_EQ(gs->boughtShields, 0);
  for (int bad : {-1, 4, 100}) {
    EXPECT_EQ(v.propCount(bad), 0);
    EXPECT_FALSE(v.canUseProp(bad));
    EXPECT_FALSE(v.payProp(bad));
  }
}

// Handed another context, the values answer from it alone, whatever the
// shared state holds.
TEST_F(RunValuesTest, TheValuesAnswerFromTheContextTheyAreHanded) {
  OwnContext own;
  GameState& state = own.state();
  GameManager& manager = own.manager();
  GameState::sharedGameState()->life = 11;
  GameState::sharedGameState()->boughtStones = 0;
  GameState::sharedGameState()->maxLifeLevel = 1;
  state.maxLifeLevel = 4;  // the rule book's full life reads its own context's row
  state.life = 77;
  state.stones = 0;
  state.boughtStones = 2;
  manager.fireInterval = 23;
  const GameContext context = own.context();
  MainRunValues v{context};
  EXPECT_EQ(v.startLife(), 77);
  EXPECT_EQ(v.fullLife(), 190);
  EXPECT_EQ(v.fireInterval(), 23);
  EXPECT_EQ(v.propCount(0), 2);
  EXPECT_TRUE(v.payProp(0));
  EXPECT_EQ(state.boughtStones, 1);
  EXPECT_EQ(GameState::sharedGameState()->boughtStones, 0);
}

}  // namespace
}  // namespace flaktest
