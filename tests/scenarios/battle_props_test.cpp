// Props in a main-mode battle: payment, the four effects, the prop menu's
// counts, and that a paused battle takes no prop.
#include <cstdlib>

#include "engine/game_random.h"
#include "engine/sprite.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

// The values are used as indexes into the run's prop counts, the shop stock table in bought(), the
// HUD's labels and buttons, and as the argument of actionProps, so the order here has to match all
// of them.
enum { kStones = 0, kStorm = 1, kShield = 2, kRestore = 3 };

class BattleProps : public BattleScenario {
 protected:
  // stopSpawner has to follow start, because it unschedules a callback on the layer that start
  // creates. With no helicopters arriving, whatever changes in a test comes from the prop it uses.
  void startWave1() {
    toWave(1);
    ASSERT_NE(start(), nullptr);
    stopSpawner();
  }
  // Hands out a reference into the running battle, so a test can set a count as well as read it.
  // It needs a started layer. Tests that write here and then read the label call updatePropMenu in
  // between.
  int32_t& perRun(int prop) { return *layer->run().perRunProp(prop); }
  int32_t& bought(int prop) {
    GameState* gs = GameState::sharedGameState();
    // Same order as the prop enum. The table is local, but the reference returned points at the
    // GameState member behind it and so stays valid after the call.
    int32_t* const shopStock[] = {&gs->boughtStones, &gs->boughtStorms, &gs->boughtShields,
                                  &gs->boughtRestores};
    return *shopStock[prop];
  }
  std::string label(int prop) const { return hud->propCountLabels[size_t(prop)]->getString(); }
};

TEST_F(BattleProps, ANewRunShowsFiveFiveFiveAndTwo) {
  startWave1();
  EXPECT_EQ(label(0), "X5");
  EXPECT_EQ(label(1), "X5");
  EXPECT_EQ(label(2), "X5");
  EXPECT_EQ(label(3), "X2");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hud->propButtons[size_t(i)]->getTag(), i);
    EXPECT_TRUE(hud->propButtons[size_t(i)]->isEnabled());
  }
}

// One use of a prop: the two counts going in, the two expected afterwards, and whether the effect
// should happen at all.
struct PayCase {
  int prop;
  int perRun, bought;  // before
  int perRunAfter, boughtAfter;
  bool used;
};

class PropPayment : public BattleProps, public ::testing::WithParamInterface<PayCase> {};

// The free count of the run goes before bought stock: stones at 1 and 3 end at 0 and 3, while at 0
// and 3 they end at 0 and 2. With both at zero nothing is paid and nothing happens.
TEST_P(PropPayment, PerRunCountFirstThenBought) {
  const PayCase& c = GetParam();
  startWave1();
  // Written after the battle has started, so that these values replace the counts the new run was
  // given.
  perRun(c.prop) = c.perRun;
  bought(c.prop) = c.bought;
  // Far below the full 100, so that a refill shows; at full life a used and a refused restore
  // would look alike.
  BattleAccess::setCannonLife(*layer, 10);
  layer->actionProps(c.prop);
  runFrames(1);  // the storm blows in the next frame step
  EXPECT_EQ(perRun(c.prop), c.perRunAfter);
  EXPECT_EQ(bought(c.prop), c.boughtAfter);
  char text[16];
  // The label shows both counts together: stones left at 0 and 3 read X3.
  std::snprintf(text, sizeof text, "X%d", c.perRunAfter + c.boughtAfter);
  // Looked at only after a use, since the counts above were written directly, without an
  // updatePropMenu to bring the label in line.
  if (c.used) {
    EXPECT_EQ(label(c.prop), text);
  }
  switch (c.prop) {
    case kStones:
      EXPECT_EQ(count(tagStone), c.used ? 3 : 0);
      break;
    case kStorm:
      // The storm adds no body that could be counted, so its sound is the sign that it blew.
      EXPECT_EQ(played("audio/wind.mp3"), c.used ? 1 : 0);
      break;
    case kShield:
      EXPECT_EQ(layer->snapshot().shieldShown, c.used);
      break;
    case kRestore:
      EXPECT_EQ(layer->snapshot().cannonLife, c.used ? 100 : 10);
      break;
  }
}

// Each prop has a case with bought stock only and one with nothing left. The stones and restore
// cases that start with both counts filled are the ones that prove which is spent first.
INSTANTIATE_TEST_SUITE_P(
    Counts, PropPayment,
    ::testing::Values(PayCase{kStones, 0, 3, 0, 2, true}, PayCase{kStones, 1, 3, 0, 3, true},
                      PayCase{kStones, 0, 0, 0, 0, false}, PayCase{kStorm, 0, 3, 0, 2, true},
                      PayCase{kStorm, 2, 0, 1, 0, true}, PayCase{kStorm, 0, 0, 0, 0, false},
                      PayCase{kShield, 0, 3, 0, 2, true}, PayCase{kShield, 0, 0, 0, 0, false},
                      PayCase{kRestore, 0, 1, 0, 0, true}, PayCase{kRestore, 1, 1, 0, 1, true},
                      PayCase{kRestore, 0, 0, 0, 0, false}));

TEST_F(BattleProps, ThreeStonesFallFromFortyPercentOfTheWidth) {
  startWave1();
  layer->fallStones();
  // bodies() returns the oldest first, so index i below is the i-th stone dropped.
  std::vector<b2Body*> stones = bodies(tagStone);
  ASSERT_EQ(stones.size(), 3u);
  // Each stone is faster than the one before by 6 to the left and 3 downwards. They also start 32
  // points apart in height: 576, 608 and 640.
  const b2Vec2 v[3] = {{0, -3}, {-6, -6}, {-12, -9}};
  for (int i = 0; i < 3; ++i) {
    engine::Node* s = physics::spriteOf(stones[size_t(i)]);
    EXPECT_FLOAT_EQ(s->getPositionX(), 384.0f);
    EXPECT_FLOAT_EQ(s->getPositionY(), (0.9f + 0.05f * i) * 640.0f);
    EXPECT_FLOAT_EQ(s->getRotation(), 15.0f * i);
    EXPECT_EQ(stones[size_t(i)]->GetLinearVelocity(), v[i]);
    const std::string& f = static_cast<engine::Sprite*>(s)->getFileName();
    EXPECT_TRUE(f.ends_with("stone1.png") || f.ends_with("stone2.png"));
  }
  EXPECT_EQ(played("audio/stone.mp3"), 1);
  // fallStones pays by itself: called here without actionProps, it still takes the count from 5 to
  // 4.
  EXPECT_EQ(label(kStones), "X4");
  // They fall, come to rest on the ground and are cleared there.
  runSeconds(8.0f);
  EXPECT_EQ(count(tagStone), 0);
}

TEST_F(BattleProps, TheShieldWhileUpCostsNothingAndLastsFiveSeconds) {
  startWave1();
  layer->shieldProtect();
  EXPECT_TRUE(layer->snapshot().shieldShown);
  EXPECT_EQ(perRun(kShield), 4);
  EXPECT_EQ(bodies(tagShield).size(), 1u);
  runSeconds(1.0f);
  EXPECT_EQ(layer->snapshot().shieldOpacity, 160);
  // A second use while the shield is up is refused without payment: the count stays at 4 and no
  // second body appears.
  layer->shieldProtect();
  EXPECT_EQ(perRun(kShield), 4);
  EXPECT_EQ(bodies(tagShield).size(), 1u);
  // This reaches 4.9 seconds and the next step 5.1, both counted from the first use. Had the
  // second use restarted the time, the shield would have lasted until about 6.
  runSeconds(3.9f);
  EXPECT_TRUE(layer->snapshot().shieldShown);
  runSeconds(0.2f);
  EXPECT_FALSE(layer->snapshot().shieldShown);
  EXPECT_TRUE(bodies(tagShield).empty());
  // The next use brings it up again.
  layer->shieldProtect();
  EXPECT_TRUE(layer->snapshot().shieldShown);
  EXPECT_EQ(perRun(kShield), 3);
}

TEST_F(BattleProps, TwoStormRequestsBeforeAFrameBlowOnceAndPayOnce) {
  startWave1();
  layer->windStorm();
  layer->windStorm();
  // A request only raises this flag. Payment and sound wait for the frame step, which is why the
  // count is still 5 here and why two requests end up as one storm.
  EXPECT_TRUE(layer->snapshot().windPending);
  EXPECT_EQ(perRun(kStorm), 5);
  runFrames(1);
  EXPECT_FALSE(layer->snapshot().windPending);
  EXPECT_EQ(perRun(kStorm), 4);
  EXPECT_EQ(played("audio/wind.mp3"), 1);  // no helicopter on screen: paid and heard all the same
  // More frames show that the flag was used up: a storm left pending would be paid again.
  runFrames(5);
  EXPECT_EQ(perRun(kStorm), 4);
}

TEST_F(BattleProps, TheStormPushesAwakeHelicoptersLeftAndUpAndDrawsForSleepingOnesToo) {
  startWave1();
  Helicopter* awake = layer->addTargetInBox2d(engine::Vec2(800, 500));
  Helicopter* asleep = layer->addTargetInBox2d(engine::Vec2(300, 300));
  ASSERT_TRUE(awake && asleep);
  // Oldest first, so h[0] is the helicopter placed at 800 and h[1] the one at 300.
  std::vector<b2Body*> h = bodies(tagHelicopter);
  b2Body* awakeBody = h[0];
  b2Body* sleepBody = h[1];
  // In Box2D, putting a body to sleep also zeroes its velocities, which is why the sleeping one is
  // expected at exactly (0, 0) below.
  sleepBody->SetAwake(false);
  const b2Vec2 before = awakeBody->GetLinearVelocity();

  engine::seedGameRand(77);
  // Sets the flag and calls the storm directly, so that no frame runs after the seeding and makes
  // draws of its own.
  BattleAccess::setWindPending(*layer, true);
  layer->doWindStorm();
  const int afterStorm = engine::gameRand();
  // The same seed replays the same sequence. After skipping 2 x 2 = 4 draws, the next one equals
  // afterStorm if the storm drew for both helicopters; skipping the sleeping one would have left
  // the sequence two draws behind.
  engine::seedGameRand(77);
  for (int i = 0; i < 4; ++i) engine::gameRand();  // two draws for each helicopter
  EXPECT_EQ(afterStorm, engine::gameRand());

  // The force acts in the next step only: the awake one turns and slows
  // (pushed to the left), the sleeping one is untouched.
  layer->world()->Step(1.0f / 60, 8, 1);
  EXPECT_LT(awakeBody->GetLinearVelocity().x, before.x);
  EXPECT_NE(awakeBody->GetAngularVelocity(), 0.0f);
  EXPECT_FALSE(sleepBody->IsAwake());
  EXPECT_EQ(sleepBody->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(BattleProps, ARefillGivesTheFullLifeOfTheCurrentMaxLifeLevel) {
  startWave1();
  BattleAccess::setCannonLife(*layer, 20);
  // Raised after the battle began, so the 160 shows that the refill reads the level at the moment
  // of use and not the one at the start.
  gs().maxLifeLevel = 3;  // 160
  layer->restoreLife();
  EXPECT_EQ(layer->snapshot().cannonLife, 160);
  EXPECT_EQ(hud->lifeLabel->getString(), "160 / 160");
  EXPECT_EQ(label(kRestore), "X1");
}

TEST_F(BattleProps, APausedBattleTakesNoProp) {
  startWave1();
  hud->actionPause(nullptr);
  ASSERT_TRUE(gm().paused);
  // Low life makes a wrongly accepted restore visible, just as the zero counts and cleared flags
  // below would give away the other three.
  BattleAccess::setCannonLife(*layer, 10);
  for (int p = 0; p < 4; ++p) layer->actionProps(p);
  EXPECT_EQ(count(tagStone), 0);
  EXPECT_FALSE(layer->snapshot().windPending);
  EXPECT_FALSE(layer->snapshot().shieldShown);
  EXPECT_EQ(layer->snapshot().cannonLife, 10);
  EXPECT_EQ(perRun(kStones), 5);
  EXPECT_EQ(perRun(kRestore), 2);
  // The prop buttons are disabled under the overlay as well.
  EXPECT_FALSE(hud->propButtons[0]->isEnabled());
  layer->actionProps(7);  // no such prop
  EXPECT_EQ(perRun(kStones), 5);
}

TEST_F(BattleProps, TappingAPropButtonUsesThatProp) {
  startWave1();
  bought(kShield) = 3;
  perRun(kShield) = 0;
  // The counts were written directly, so the menu has to be refreshed before its label can show 0
  // + 3.
  hud->updatePropMenu();
  EXPECT_EQ(label(kShield), "X3");
  ZoomButton* button = hud->propButtons[kShield];
  // A node's position is relative to its parent, while tap is given a point in world coordinates.
  const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
  tap(at);
  runFrames(1);
  EXPECT_TRUE(layer->snapshot().shieldShown);
  // The run's own count was 0, so the tap is paid from bought stock.
  EXPECT_EQ(bought(kShield), 2);
  EXPECT_EQ(label(kShield), "X2");
  // A prop with nothing left still takes the tap and changes nothing.
  perRun(kRestore) = 0;
  BattleAccess::setCannonLife(*layer, 30);
  hud->updatePropMenu();
  ZoomButton* restore = hud->propButtons[kRestore];
  tap(restore->getParent()->convertToWorldSpace(restore->getPosition()));
  runFrames(1);
  EXPECT_EQ(layer->snapshot().cannonLife, 30);
  EXPECT_EQ(label(kRestore), "X0");
  EXPECT_TRUE(restore->isEnabled());
}

}  // namespace
}  // namespace flaktest
