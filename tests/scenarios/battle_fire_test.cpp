// Cannon fire: aiming by touch, the reload gates of each weapon, the shells'
// spread, and the helicopters' bullets.
#include <cmath>

#include "battle/particle_effect.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "tests/scenarios/battle_scenario.h"

namespace flaktest {
namespace {

using engine::kDegPerRad;

class BattleFire : public BattleScenario {
 protected:
  // A quiet wave 1 battle (no helicopters) with these upgrades.
  void startQuiet(bool fastCannon, bool doubleCannon, bool rocket, bool fastRocket) {
    toWave(1);
    gs().fastCannon = fastCannon;
    gs().doubleCannon = doubleCannon;
    gs().rocketLauncher = rocket;
    gs().fastRocket = fastRocket;
    ASSERT_NE(start(), nullptr);
    stopSpawner();
  }
  // Direction of a body's velocity, degrees clockwise from straight up.
  static float heading(b2Body* b) {
    const b2Vec2 v = b->GetLinearVelocity();
    return engine::radToDeg(std::atan2(v.x, v.y));
  }
  // Bodies of cannon fire created since the last call (newest sprites).
  std::vector<b2Body*> shells() { return bodies(tagCannonShell); }
};

struct ReloadCase {
  const char* name;
  bool fastCannon, doubleCannon, rocket, fastRocket;
  const char* sound;
  int projectilesPerShot;
  const char* picture;
  float seconds;  // between two shots, and before the first
};

class ReloadGate : public BattleFire, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadGate, HoldingATouchFiresAtTheWeaponsRate) {
  const ReloadCase& c = GetParam();
  startQuiet(c.fastCannon, c.doubleCannon, c.rocket, c.fastRocket);
  const double t0 = engine::Director::getInstance()->getTotalTime();
  touchDown(0, barrel() + engine::Vec2(0, 300));
  std::vector<double> shotTimes;
  const int tag = c.rocket ? tagRocket : tagCannonShell;
  for (int f = 0; f < 60 * 3; ++f) {
    const int before = played(c.sound);
    const int onScreen = count(tag);
    runFrames(1);
    if (played(c.sound) > before) {
      shotTimes.push_back(engine::Director::getInstance()->getTotalTime() - t0);
      EXPECT_EQ(count(tag) - onScreen, c.projectilesPerShot);
      auto* newest = static_cast<engine::Sprite*>(withTag(tag).back());
      EXPECT_EQ(newest->getFileName().substr(newest->getFileName().rfind('/') + 1), c.picture);
    }
  }
  ASSERT_GE(shotTimes.size(), 3u);
  const double frame = 1.0 / 60;
  // Both clocks start at 0, so the first shot waits one reload too.
  EXPECT_NEAR(shotTimes[0], c.seconds, 2 * frame);
  for (size_t i = 1; i < shotTimes.size(); ++i)
    EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], c.seconds, 1.5 * frame);
  const int other = played(c.rocket ? "audio/gun.mp3" : "audio/rocket.mp3");
  EXPECT_EQ(other, 0);

  // Lifting the finger stops the cannon.
  touchUp(0, barrel() + engine::Vec2(0, 300));
  const int total = played(c.sound);
  runSeconds(2.0f);
  EXPECT_EQ(played(c.sound), total);
}

INSTANTIATE_TEST_SUITE_P(
    Weapons, ReloadGate,
    ::testing::Values(
        ReloadCase{"plain", false, false, false, false, "audio/gun.mp3", 1, "bulletc1.png", 0.4f},
        ReloadCase{"fast", true, false, false, false, "audio/gun.mp3", 1, "bulletc2.png", 0.2f},
        ReloadCase{"double", false, true, false, false, "audio/gun.mp3", 2, "bulletc3.png", 0.4f},
        ReloadCase{"fastDouble", true, true, false, false, "audio/gun.mp3", 2, "bulletc3.png", 0.2f},
        ReloadCase{"rocket", false, false, true, false, "audio/rocket.mp3", 1, "rocket.png", 0.8f},
        ReloadCase{"fastRocket", false, false, true, true, "audio/rocket.mp3", 1, "rocket2.png", 0.4f},
        ReloadCase{"rocketOverCannonUpgrades", true, true, true, false, "audio/rocket.mp3", 1, "rocket.png",
                   0.8f}),
    [](const ::testing::TestParamInfo<ReloadCase>& i) { return std::string(i.param.name); });

TEST_F(BattleFire, ATouchMustBeAtLeastOnePointAboveTheBarrel) {
  startQuiet(false, false, false, false);
  const engine::Vec2 c = barrel();
  touchDown(0, c + engine::Vec2(100, 0.5f));
  EXPECT_FALSE(layer->snapshot().firing);
  EXPECT_FLOAT_EQ(layer->snapshot().barrelRotation, -45.0f);
  touchMove(0, c + engine::Vec2(100, -40));
  EXPECT_FALSE(layer->snapshot().firing);
  runSeconds(1.0f);
  EXPECT_EQ(played("audio/gun.mp3"), 0);

  touchMove(0, c + engine::Vec2(100, 100.5f));
  EXPECT_TRUE(layer->snapshot().firing);
  EXPECT_NEAR(layer->snapshot().barrelRotation, 45.0f, 1e-3);
  EXPECT_FLOAT_EQ(layer->snapshot().spreadAngle, 5.0f);
  touchMove(0, c + engine::Vec2(-1, 1.5f));
  EXPECT_NEAR(layer->snapshot().barrelRotation, -45.0f, 1e-3);
}

TEST_F(BattleFire, ShellsLeaveAlongTheBarrelAtTheirSpeed) {
  startQuiet(false, false, false, false);
  const engine::Vec2 c = barrel();
  touchDown(0, c + engine::Vec2(200, 200.5f));  // 45 degrees right
  runSeconds(0.45f);
  std::vector<b2Body*> s = shells();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(heading(s[0]), 45.0f, 0.2f);
  EXPECT_NEAR(s[0]->GetLinearVelocity().Length(), 0.0146f * 960, 1e-3);  // 14.016 m/s
  // The shell starts 0.0635 W out along the barrel and flies straight.
  const b2Vec2 p = s[0]->GetPosition();
  const float along = std::hypot(p.x * PTM_RATIO - c.x, p.y * PTM_RATIO - c.y);
  EXPECT_GT(along, 0.0635f * 960 - 1);
}

TEST_F(BattleFire, DoubleCannonSpreadsFiveDegreesWithOneFingerAndFollowsTwoFingers) {
  startQuiet(false, true, false, false);
  const engine::Vec2 c = barrel();
  touchDown(0, c + engine::Vec2(0, 300));
  runSeconds(0.45f);
  std::vector<b2Body*> s = shells();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NEAR(heading(s[0]), 5.0f, 0.2f);
  EXPECT_NEAR(heading(s[1]), -5.0f, 0.2f);
  EXPECT_FLOAT_EQ(physics::spriteOf(s[0])->getRotation(), 5.0f);
  EXPECT_FLOAT_EQ(physics::spriteOf(s[1])->getRotation(), -5.0f);
  // Launch points at +-5 degrees off the barrel's axis.
  const float r = 0.0635f * 960;
  const float a = 5.0f / kDegPerRad;
  // Launch points at +-5 degrees off the barrel's axis (the shells have
  // flown one step since).
  for (int i = 0; i < 2; ++i) {
    const b2Vec2 v = s[size_t(i)]->GetLinearVelocity();
    const engine::Vec2 p = physics::spriteOf(s[size_t(i)])->getPosition();
    const float t = (p.y - c.y - std::cos(a) * r) / (v.y * PTM_RATIO);
    EXPECT_NEAR(p.x, c.x + (i == 0 ? 1 : -1) * std::sin(a) * r + v.x * PTM_RATIO * t, 0.5f);
  }

  // A second finger: the barrel turns to the mean and the shells head to
  // the two fingers.
  touchDown(1, c + engine::Vec2(300, 300.5f));  // 45 degrees
  EXPECT_NEAR(layer->snapshot().barrelRotation, 22.5f, 1e-3);
  EXPECT_NEAR(layer->snapshot().spreadAngle, 22.5f, 1e-3);
  const size_t before = shells().size();
  runSeconds(0.45f);
  std::vector<b2Body*> all = shells();
  ASSERT_GE(all.size(), before + 2);
  EXPECT_NEAR(heading(all[all.size() - 2]), 45.0f, 0.2f);
  EXPECT_NEAR(heading(all[all.size() - 1]), 0.0f, 0.2f);

  // Lifting one of the two fingers stops firing although the other stays.
  touchUp(1, c + engine::Vec2(300, 300.5f));
  EXPECT_FALSE(layer->snapshot().firing);
  const int shots = played("audio/gun.mp3");
  runSeconds(1.0f);
  EXPECT_EQ(played("audio/gun.mp3"), shots);
  // The finger still down aims alone again once it moves.
  touchMove(0, c + engine::Vec2(0, 310));
  EXPECT_TRUE(layer->snapshot().firing);
  EXPECT_NEAR(layer->snapshot().barrelRotation, 0.0f, 1e-3);
}

TEST_F(BattleFire, TwoFingersInOneEventCountTheFirstTwo) {
  startQuiet(false, true, false, false);
  const engine::Vec2 c = barrel();
  engine::Touch t[3];
  t[0].setTouchInfo(0, c + engine::Vec2(-100, 100.5f));
  t[1].setTouchInfo(1, c + engine::Vec2(100, 100.5f));
  t[2].setTouchInfo(2, c + engine::Vec2(300, 1.5f));
  std::vector<engine::Touch*> all{&t[0], &t[1], &t[2]};
  engine::Director::getInstance()->getEventDispatcher()->dispatchTouchesBegan(all);
  EXPECT_TRUE(layer->snapshot().firing);
  EXPECT_NEAR(layer->snapshot().barrelRotation, 0.0f, 1e-3);
  EXPECT_NEAR(layer->snapshot().spreadAngle, 45.0f, 1e-3);

  // One of the first two below the barrel: the event changes nothing.
  t[1].setTouchInfo(1, c + engine::Vec2(100, -10));
  engine::Director::getInstance()->getEventDispatcher()->dispatchTouchesMoved(all);
  EXPECT_NEAR(layer->snapshot().spreadAngle, 45.0f, 1e-3);
}

TEST_F(BattleFire, WhilePausedTouchesNeitherAimNorFire) {
  startQuiet(false, false, false, false);
  hud->actionPause(nullptr);
  touchDown(0, barrel() + engine::Vec2(100, 100.5f));
  EXPECT_FALSE(layer->snapshot().firing);
  EXPECT_FLOAT_EQ(layer->snapshot().barrelRotation, -45.0f);
}

TEST_F(BattleFire, RocketsCarryASmokeTrailThatGoesWithThem) {
  startQuiet(false, false, true, false);
  touchDown(0, barrel() + engine::Vec2(0, 300));
  runSeconds(0.85f);
  std::vector<engine::Node*> rockets = withTag(tagRocket);
  ASSERT_EQ(rockets.size(), 1u);
  auto* trail = static_cast<engine::Node*>(rockets[0]->getUserData());
  ASSERT_NE(trail, nullptr);
  EXPECT_NE(dynamic_cast<tailSmoke*>(trail), nullptr);
  EXPECT_EQ(trail->getParent(), layer);
  EXPECT_FLOAT_EQ(rockets[0]->getRotation(), -90.0f);
  EXPECT_NEAR(bodies(tagRocket)[0]->GetLinearVelocity().Length(), 9.6f, 1e-3);
  // The trail sits 0.029 W behind the rocket and follows it.
  runFrames(5);
  EXPECT_NEAR(trail->getPositionY(), rockets[0]->getPositionY() - 0.029f * 960, 0.5f);
  touchUp(0, barrel() + engine::Vec2(0, 300));
  runSeconds(3.0f);  // far off the top of the screen
  EXPECT_EQ(count(tagRocket), 0);
  int trails = 0;
  for (engine::Node* n : layer->getChildren()) trails += dynamic_cast<tailSmoke*>(n) != nullptr;
  EXPECT_EQ(trails, 0);
}

TEST_F(BattleFire, HelicoptersAimAtTheCannonAndFireAtTheWaveRate) {
  toWave(8);  // fireInterval 14: a shot every 15 frames
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(150, 420));
  ASSERT_NE(heli, nullptr);
  int shotsSeen = 0;
  for (int f = 0; f < 45; ++f) {
    const int before = count(tagHeliBullet);
    runFrames(1);
    if (count(tagHeliBullet) > before) ++shotsSeen;
  }
  EXPECT_EQ(shotsSeen, 3);
  std::vector<b2Body*> b = bodies(tagHeliBullet);
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR(b.back()->GetLinearVelocity().Length(), 14.4f, 1e-3);
  // Towards the cannon: right and down, within the gun's limits.
  const b2Vec2 v = b.back()->GetLinearVelocity();
  EXPECT_GT(v.x, 0);
  EXPECT_LT(v.y, 0);
  const float gun = heli->getGunRotation();
  EXPECT_GT(gun, 0.0f);
  EXPECT_LT(gun, 90.0f);
  const float toCannon = std::atan2(heli->getPositionY() - layer->snapshot().cannonBase.y,
                                    layer->snapshot().cannonBase.x - heli->getPositionX()) *
                         kDegPerRad;
  EXPECT_NEAR(gun + heli->getRotation(), toCannon, 1.0f);
}

}  // namespace
}  // namespace flaktest
