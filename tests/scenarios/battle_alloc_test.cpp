// Steady battle frames (bodies flying, falling and syncing, nothing created
// or removed, no label changing) allocate nothing: the sweep and collision
// lists are reused, and the HUD formats text only when a value changes.
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/counting_new.h"

namespace flaktest {
namespace {

class BattleAlloc : public BattleScenario {};

TEST_F(BattleAlloc, SteadyFramesOfABusyBattleAllocateNothing) {
  toWave(1);  // helicopters that never fire
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  for (int i = 0; i < 12; ++i) layer->addTargetInBox2d(engine::Vec2(60.0f + 25 * i, 250.0f + 30 * (i % 6)));
  for (int i = 0; i < 6; ++i) layer->addPilotAtPosition(engine::Vec2(150.0f + 100 * i, 500));
  layer->addWreck(engine::Vec2(600, 450), 10);
  layer->addWreck(engine::Vec2(700, 500), -20);
  // Past the first clock second, so no label changes in the counted frames.
  runFrames(62);
  const size_t bodyCount = layer->world()->GetBodyCount();
  EXPECT_EQ(newCallsDuring([this] { runFrames(45); }), 0);
  EXPECT_EQ(layer->world()->GetBodyCount(), bodyCount)
      << "the frames were meant to create and remove nothing";
  EXPECT_EQ(layer->timeLeft, 59);
}

}  // namespace
}  // namespace flaktest
