// The battle's read-only view: the bodies it lists are the world's, in
// points and points per second, the same body keeps its id, and a refill
// replaces the lists rather than adding to them.
#include <algorithm>

#include "battle/pilot.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

class BattleSnapshot : public BattleScenario {};

// Follows one helicopter and one pilot placed by hand, with the spawner stopped, so that the
// expected list sizes are known exactly.
TEST_F(BattleSnapshot, ListsTheWorldsBodiesInPointsAndFollowsThemFromFrameToFrame) {
  toWave(8);  // helicopters that fire soon
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(150, 420));
  ASSERT_NE(heli, nullptr);
  layer->addPilotAtPosition(engine::Vec2(700, 300));

  const BattleLayer::Snapshot first = layer->snapshot();
  ASSERT_EQ(first.helicopters.size(), 1u);
  ASSERT_EQ(first.pilots.size(), 1u);
  const BattleLayer::Snapshot::Body& h = first.helicopters[0];
  EXPECT_NEAR(h.position.x, 150, 0.01f);
  EXPECT_NEAR(h.position.y, 420, 0.01f);
  const b2Body* body = bodies(tagHelicopter).at(0);
  // The id is the address of the body itself, which is what lets a reader recognise the same body
  // in a later snapshot.
  EXPECT_EQ(h.id, body);
  // Box2D works in metres; PTM_RATIO turns metres per second into points per second.
  EXPECT_FLOAT_EQ(h.velocity.x, PTM_RATIO * body->GetLinearVelocity().x);
  EXPECT_FLOAT_EQ(h.velocity.y, PTM_RATIO * body->GetLinearVelocity().y);
  EXPECT_NEAR(first.pilots[0].position.x, 700, 40) << "the torso, near where the pilot was put";

  // Into the same snapshot, frame after frame: the lists are the world's
  // now, not grown by each refill.
  BattleLayer::Snapshot view;
  // Keeps the highest count over all frames, since bullets seen earlier may be gone by the last
  // one.
  int bulletsSeen = 0;
  for (int f = 0; f < 40; ++f) {
    runFrames(1);
    layer->snapshot(view);
    // Compared after each refill: if a refill appended, the single helicopter would already be
    // listed twice in the second frame.
    ASSERT_EQ(view.helicopters.size(), bodies(tagHelicopter).size());
    ASSERT_EQ(view.heliBullets.size(), bodies(tagHeliBullet).size());
    bulletsSeen = std::max(bulletsSeen, int(view.heliBullets.size()));
  }
  EXPECT_GT(bulletsSeen, 0) << "wave 8's helicopter fires within 40 frames";
  ASSERT_EQ(view.helicopters.size(), 1u);
  EXPECT_EQ(view.helicopters[0].id, h.id) << "the same body, the same id";
  EXPECT_NEAR(view.helicopters[0].position.x, heli->getPositionX(), 0.5f);
  EXPECT_NEAR(view.helicopters[0].rotation, heli->getRotation(), 1e-4);

  // Removing a pilot takes it off the list but keeps its slot, so pilotCount may be larger than
  // pilots.size() and is no bound for indexing that list.
  layer->removePilot(BattleAccess::pilot(*layer, 0));
  layer->snapshot(view);
  EXPECT_TRUE(view.pilots.empty());
  EXPECT_EQ(view.pilotCount, 1) << "the emptied slot still counts";
}

TEST_F(BattleSnapshot, CarriesTheCannonTheRunAndThePropsAsTheBattleHasThem) {
  toWave(3);
  // These values go in between toWave and start, so the battle begins with them.
  gs().doubleCannon = 1;
  gs().stones = 2;
  gs().shields = 0;
  // Both shield counts have to be zero for propUsable[2] to be false, as bought stock alone would
  // keep the prop usable. Two stones are enough for propUsable[0].
  gs().boughtShields = 0;
  ASSERT_NE(start(), nullptr);
  BattleAccess::setBarrelRotation(*layer, 12);
  const BattleLayer::Snapshot s = layer->snapshot();
  EXPECT_TRUE(s.running);
  EXPECT_TRUE(s.hasWorld);
  EXPECT_EQ(s.win.width, 960);
  EXPECT_FLOAT_EQ(s.barrelRotation, 12);
  EXPECT_EQ(s.barrelInWindow.x, s.barrel.x) << "the layer sits at the window's origin";
  EXPECT_TRUE(s.doubleCannon);
  EXPECT_FALSE(s.rocketLauncher);
  EXPECT_EQ(s.fullLife, layer->run().fullLife());
  EXPECT_EQ(s.fireInterval, layer->run().fireInterval());
  for (int i = 0; i < RunValues::kProps; ++i)
    EXPECT_EQ(s.propUsable[size_t(i)], layer->run().canUseProp(i)) << i;
  EXPECT_TRUE(s.propUsable[0]);
  EXPECT_FALSE(s.propUsable[2]);
  EXPECT_EQ(s.clock, layer->hudClock());

  // No frame runs between this and the next snapshot, so running has to follow the life at once.
  BattleAccess::setCannonLife(*layer, 0);
  EXPECT_FALSE(layer->snapshot().running) << "no life, no battle";
}

}  // namespace
}  // namespace flaktest
