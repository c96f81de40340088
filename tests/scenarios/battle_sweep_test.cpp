// The body sweep keeps the world from filling up: wreck pieces that have
// come to rest on the ground go, however they landed.
#include <gtest/gtest.h>

#include "physics/physics.h"
#include "tests/scenarios/battle_scenario.h"

namespace flaktest {
namespace {

class BattleSweep : public BattleScenario {};

// A piece can land on its end; its centre then sits higher above the
// ground line than the sweep's height rule allows, and it used to lie
// there for ever (long challenge battles grew without bound).
TEST_F(BattleSweep, WrecksRestingOnTheGroundGoWhateverWayTheyLanded) {
  toWave(1);
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  for (int i = 0; i < 24; ++i) layer->addWreck(engine::Vec2(60.0f + 36 * i, 70.0f + 5 * (i % 4)), 15.0f * i);
  ASSERT_EQ(count(tagWreck), 72);
  runSeconds(20.0f);
  EXPECT_EQ(count(tagWreck), 0);
  EXPECT_EQ(bodies(tagWreck).size(), 0u);
}

}  // namespace
}  // namespace flaktest
