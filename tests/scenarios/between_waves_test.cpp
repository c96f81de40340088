// A run across the deal screen: wave 1 is played to its end, the deal
// screen opens with the wave's money, a finger buys the fast cannon, and
// wave 2 starts with the cannon firing twice as often.
#include <gtest/gtest.h>

#include "menus/weapon_deal_layer.h"
#include "tests/overlays/around_battle_probe.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

class BetweenWaves : public AroundBattleTest {
 protected:
  // Holds a finger on the sky above the cannon for `seconds`; returns the
  // shots the cannon fired meanwhile.
  int fireFor(float seconds) {
    const int before = played("gun.mp3");
    touchDown(0, engine::Vec2(480, 500));
    runSeconds(seconds);
    touchUp(0, engine::Vec2(480, 500));
    runFrames(1);
    return played("gun.mp3") - before;
  }
};

TEST_F(BetweenWaves, WaveOneEarnsTheFastCannonThatWaveTwoFiresWith) {
  ASSERT_NE(startBattle(1), nullptr);
  battle->unschedule("gameLogic");  // an empty sky: the shells hit nothing
  const int slowShots = fireFor(2.0f);
  ASSERT_GT(slowShots, 2);
  BattleAccess::setWaveScore(*battle, 30);
  runSeconds(58.5f);

  weaponDealLayer* deals = waitForScreen<weaponDealLayer>();
  ASSERT_NE(deals, nullptr);
  EXPECT_EQ(gs().level, 2);
  EXPECT_EQ(gs().dollars, 30);
  EXPECT_EQ(gm().lastWaveScore, 30);
  EXPECT_EQ(deals->dollarsLabel->getString(), "30000");
  ASSERT_TRUE(deals->dealItems[2]->isEnabled());
  tapNode(deals->dealItems[2]);
  EXPECT_TRUE(gs().fastCannon);
  EXPECT_EQ(gs().dollars, 5);

  engine::Node* next = nullptr;
  for (engine::Node* n : deals->getChildren())
    if (n->getName() == "buttonMenu") next = n->getChildren().at(0);  // continue
  tapNode(next);
  mainModeLayer* wave2 = waitForScreen<mainModeLayer>();
  ASSERT_NE(wave2, nullptr);
  battle = wave2;
  EXPECT_EQ(gs().level, 2);
  EXPECT_EQ(wave2->snapshot().clock, 60);
  EXPECT_FALSE(gm().paused);
  wave2->unschedule("gameLogic");
  const int fastShots = fireFor(2.0f);
  EXPECT_GE(fastShots, 2 * slowShots - 1);

  // What the player bought is on disk for the next launch.
  ProfileBytes p;
  p.bytes = readProfile();
  EXPECT_EQ(p.bytes.at(20), 1);  // fastCannon
  EXPECT_EQ(p.get32(8), 5);      // dollars
  EXPECT_EQ(p.get32(0), 2);      // level
}

}  // namespace
}  // namespace flaktest
