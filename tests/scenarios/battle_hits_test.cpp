// Collision results: kills by shells and rockets, pilot hits, bullets on
// the cannon and the shield, the lost battle and the revive.
#include <cmath>

#include "battle/background_layer.h"
#include "battle/particle_effect.h"
#include "battle/pilot.h"
#include "engine/label.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

constexpr size_t kCoinsOffset = 56;

class BattleHits : public BattleScenario {
 protected:
  // A battle of wave n with the spawner off.
  void startWave(int n) {
    toWave(n);
    ASSERT_NE(start(), nullptr);
    stopSpawner();
  }
  // Keeps the finger on a node for up to `seconds`, until `done` is true
  // after a frame. Returns whether it became true.
  template <class Done>
  bool trackAndFire(engine::Node* target, float seconds, Done done) {
    touchDown(0, target->getPosition());
    for (int f = 0; f < int(seconds * 60); ++f) {
      if (target->getParent()) touchMove(0, target->getPosition() + engine::Vec2(0, 10));
      runFrames(1);
      if (done()) return true;
    }
    return false;
  }
  // A helicopter bullet that falls straight down onto x from height y.
  void dropBulletAt(float x, float y) {
    const float alpha = Helicopter::getGunRelatedAlpha();
    const float d = 0.025f * 960;
    layer->heliFireAt(engine::Vec2(x + d * std::sin(alpha), y + d * std::cos(alpha)), 90.0f, 0.0f);
  }
  template <class T>
  std::vector<T*> childrenOf(engine::Node* parent) const {
    std::vector<T*> out;
    for (engine::Node* n : parent->getChildren())
      if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    return out;
  }
  // A shell sprite and body that nothing has touched yet.
  b2Body* addShell(engine::Vec2 p) {
    engine::Sprite* s = engine::Sprite::create("bulletc1.png");
    s->setTag(tagCannonShell);
    s->setPosition(p);
    layer->addChild(s);
    return physics::createBody(*layer->world(), BodyKind::CannonShell, s, p,
                               physics::boxShape(s->getContentSize()));
  }
  // Replaces the frame's contact record with these fixture pairs.
  void record(std::initializer_list<std::pair<b2Fixture*, b2Fixture*>> pairs) {
    ContactListener* c = layer->contactRecord();
    c->clear();
    for (const auto& p : pairs) c->contacts[size_t(c->count++)] = {p.first, p.second};
  }
  int savedCoins() {
    ProfileBytes p;
    p.bytes = readProfile();
    return p.bytes.size() == 188 ? p.get32(kCoinsOffset) : -1;
  }
};

TEST_F(BattleHits, AShellThatBringsAHelicopterDownPaysExplodesAndLeavesAPilotAndThreeWrecks) {
  startWave(2);  // killReward 2
  const int coins = gs().coins;
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(330, 330));
  ASSERT_NE(heli, nullptr);
  ASSERT_TRUE(trackAndFire(heli, 8.0f, [&] { return layer->snapshot().waveScore != 0; })) << "no kill";
  touchUp(0, engine::Vec2(0, 0));
  EXPECT_EQ(layer->snapshot().waveScore, 2);
  EXPECT_EQ(count(tagHelicopter), 0);
  EXPECT_EQ(gs().coins, coins + 2);
  EXPECT_EQ(savedCoins(), coins + 2);
  EXPECT_EQ(hud->coinsLabel->getString(), std::to_string(coins + 2));  // in the frame of the kill
  EXPECT_EQ(layer->snapshot().kills, 1);
  EXPECT_EQ(played("audio/expose.mp3"), 1);
  EXPECT_NE(BattleAccess::explosion(*layer, 0), nullptr);
  EXPECT_EQ(BattleAccess::explosion(*layer, 0)->getLocalZOrder(), 10);
  EXPECT_EQ(layer->snapshot().nextExplosion, 1);
  EXPECT_EQ(layer->snapshot().pilotCount, 1);
  EXPECT_EQ(count(tagPilot), 1);
  EXPECT_FALSE(withTag(tagPilot)[0]->isVisible());
  EXPECT_EQ(count(tagWreck), 3);
  EXPECT_EQ(bodies(tagWreck).size(), 3u);
  // Shake and darkening run on the background.
  EXPECT_GT(BattleAccess::background(*layer)->getNumberOfRunningActions(), 0u);
  // The HUD shows the kill: a pop-up and the money line.
  bool popUp = false;
  for (engine::Label* l : childrenOf<engine::Label>(hud)) popUp = popUp || l->getString() == "Inc 2000";
  EXPECT_TRUE(popUp);
  EXPECT_EQ(hud->dollarsLabel->getString(), "   2000");

  // The wreck pieces blacken, fall and are cleared near the ground; the
  // pilot is gone six seconds after it appeared.
  runSeconds(7.0f);
  EXPECT_EQ(count(tagWreck), 0);
  EXPECT_EQ(count(tagPilot), 0);
  EXPECT_EQ(count(tagRiderHead), 0);
  EXPECT_EQ(BattleAccess::pilot(*layer, 0), nullptr);
  EXPECT_EQ(layer->snapshot().pilotCount, 1);
}

TEST_F(BattleHits, TheKillsAndHitsOfOneFramePayTheirCoinsInOneSaveAndOneRefresh) {
  startWave(2);  // killReward 2, a pilot hit pays 1
  const int coins = gs().coins;
  ASSERT_NE(layer->addTargetInBox2d(engine::Vec2(300, 400)), nullptr);
  layer->addPilotAtPosition(engine::Vec2(600, 300));
  ASSERT_EQ(layer->snapshot().pilotCount, 1);
  engine::Sprite* r = engine::Sprite::create("rocket.png");
  r->setTag(tagRocket);
  r->setPosition(engine::Vec2(300, 340));
  layer->addChild(r);
  b2Body* rocket = physics::createBody(*layer->world(), BodyKind::Rocket, r, r->getPosition(),
                                       physics::boxShape(r->getContentSize()));
  b2Body* shell = addShell(engine::Vec2(600, 400));
  int saves = 0;
  GameState::setSaveObserver([&saves](const GameState&) { ++saves; });
  record({{rocket->GetFixtureList(), bodies(tagHelicopter)[0]->GetFixtureList()},
          {shell->GetFixtureList(), BattleAccess::pilot(*layer, 0)->getTorso()->body->GetFixtureList()}});
  EXPECT_FALSE(layer->handleCollision());
  GameState::setSaveObserver(nullptr);
  EXPECT_EQ(saves, 1) << "one save for the frame's kill and pilot hit";
  EXPECT_EQ(layer->snapshot().kills, 1);
  EXPECT_EQ(layer->snapshot().waveScore, 3);
  EXPECT_EQ(gs().coins, coins + 3);
  EXPECT_EQ(savedCoins(), coins + 3);
  EXPECT_EQ(hud->coinsLabel->getString(), std::to_string(coins + 3));
  EXPECT_EQ(hud->dollarsLabel->getString(), "   3000");
}

TEST_F(BattleHits, ARocketDestroysAHelicopterOutrightAndTakesItsTrailAlong) {
  gs().rocketLauncher = 1;
  startWave(4);  // killReward 3, heavy helicopters
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(360, 380));
  ASSERT_NE(heli, nullptr);
  // The kill happens in the frame of the contact, with the helicopter still
  // flying level.
  ASSERT_TRUE(trackAndFire(heli, 6.0f, [&] { return layer->snapshot().waveScore != 0; }));
  EXPECT_EQ(layer->snapshot().waveScore, 3);
  EXPECT_TRUE(bodies(tagHelicopter).empty());
  EXPECT_EQ(layer->snapshot().pilotCount, 1);
  EXPECT_EQ(count(tagWreck), 3);
  // Every rocket still flying has its trail; no trail is left without one.
  const int rockets = count(tagRocket);
  EXPECT_EQ(static_cast<int>(childrenOf<tailSmoke>(layer).size()), rockets);
}

struct PilotCase {
  int wave;
  int bonus;  // (killReward + 1) / 2
};

class PilotHit : public BattleHits, public ::testing::WithParamInterface<PilotCase> {};

TEST_P(PilotHit, ShellsOnAPilotPayHalfAKillAndTearItOnce) {
  startWave(GetParam().wave);
  const int coins = gs().coins;
  layer->addPilotAtPosition(engine::Vec2(barrel().x, 330));
  ASSERT_EQ(layer->snapshot().pilotCount, 1);
  Pilot* pilot = BattleAccess::pilot(*layer, 0);
  ASSERT_TRUE(pilot->isJointed());
  touchDown(0, barrel() + engine::Vec2(0, 400));
  int firstPay = 0;
  for (int f = 0; f < 120 && !firstPay; ++f) {
    runFrames(1);
    firstPay = layer->snapshot().waveScore;
  }
  ASSERT_GT(firstPay, 0) << "the pilot was not hit";
  EXPECT_EQ(firstPay % GetParam().bonus, 0);
  EXPECT_FALSE(pilot->isJointed());
  EXPECT_EQ(played("audio/hitpilot.mp3") + played("audio/hitpilot2.mp3"), 1);
  ASSERT_NE(BattleAccess::bloodBurst(*layer), nullptr);
  EXPECT_EQ(BattleAccess::bloodBurst(*layer)->getLocalZOrder(), 10);
  // Parts stay in the battle after a hit.
  EXPECT_EQ(count(tagRiderBody), 1);
  // Further hits on the torn pilot still pay but play no second cry.
  runSeconds(1.0f);
  touchUp(0, barrel());
  EXPECT_EQ(layer->snapshot().waveScore % GetParam().bonus, 0);
  EXPECT_EQ(played("audio/hitpilot.mp3") + played("audio/hitpilot2.mp3"), 1);
  EXPECT_EQ(gs().coins, coins + layer->snapshot().waveScore);
}

TEST_P(PilotHit, EachRecordOfAShellOnAPartPaysOneBonus) {
  startWave(GetParam().wave);
  const int coins = gs().coins;
  layer->addPilotAtPosition(engine::Vec2(300, 300));
  Pilot* pilot = BattleAccess::pilot(*layer, 0);
  b2Body* shellA = addShell(engine::Vec2(600, 400));
  b2Body* shellB = addShell(engine::Vec2(650, 400));
  record({{shellA->GetFixtureList(), pilot->getTorso()->body->GetFixtureList()}});
  EXPECT_FALSE(layer->handleCollision());
  EXPECT_EQ(layer->snapshot().waveScore, GetParam().bonus);
  EXPECT_EQ(gs().coins, coins + GetParam().bonus);
  // The coin counter shows them at once, not at the next clock tick.
  EXPECT_EQ(hud->coinsLabel->getString(), std::to_string(coins + GetParam().bonus));
  EXPECT_FALSE(pilot->isJointed());
  EXPECT_EQ(count(tagCannonShell), 1);  // the shell is gone, the part stays
  EXPECT_EQ(count(tagRiderBody), 1);
  EXPECT_EQ(played("audio/hitpilot.mp3") + played("audio/hitpilot2.mp3"), 1);
  // A torn pilot still pays, with no second cry.
  record({{pilot->getHead()->body->GetFixtureList(), shellB->GetFixtureList()}});
  EXPECT_FALSE(layer->handleCollision());
  EXPECT_EQ(layer->snapshot().waveScore, 2 * GetParam().bonus);
  EXPECT_EQ(played("audio/hitpilot.mp3") + played("audio/hitpilot2.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rewards, PilotHit, ::testing::Values(PilotCase{1, 1}, PilotCase{8, 4}),
                         [](const ::testing::TestParamInfo<PilotCase>& i) {
                           return "wave" + std::to_string(i.param.wave);
                         });

TEST_F(BattleHits, ABulletOnTheCannonCostsFourLifePerContactRecordAndFlashesIt) {
  startWave(2);
  const int life = layer->snapshot().cannonLife;
  dropBulletAt(480, 200);
  ASSERT_EQ(count(tagHeliBullet), 1);
  for (int f = 0; f < 60 && count(tagHeliBullet); ++f) runFrames(1);
  EXPECT_EQ(count(tagHeliBullet), 0);
  const int lost = life - layer->snapshot().cannonLife;
  EXPECT_GT(lost, 0);
  EXPECT_EQ(lost % 4, 0);
  EXPECT_EQ(played("audio/littleexpose.mp3"), 1);
  EXPECT_NE(BattleAccess::hitSmoke(*layer), nullptr);
  EXPECT_GT(BattleAccess::cannonBase(*layer)->getNumberOfRunningActions(), 0u);
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", layer->snapshot().cannonLife, gm().getMaxLife());
  EXPECT_EQ(hud->lifeLabel->getString(), text);
}

TEST_F(BattleHits, TheShieldStopsBulletsWithoutLossOrFlash) {
  startWave(2);
  const int life = layer->snapshot().cannonLife;
  layer->shieldProtect();
  runFrames(1);
  ASSERT_EQ(bodies(tagShield).size(), 1u);
  dropBulletAt(480, 250);
  for (int f = 0; f < 60 && count(tagHeliBullet); ++f) runFrames(1);
  EXPECT_EQ(count(tagHeliBullet), 0);
  EXPECT_EQ(layer->snapshot().cannonLife, life);
  EXPECT_EQ(played("audio/littleexpose.mp3"), 1);
  EXPECT_EQ(BattleAccess::cannonBase(*layer)->getNumberOfRunningActions(), 0u);

  // Five seconds after it went up the shield is hidden, and the next frame
  // takes its body; the sprite stays for the next use.
  runSeconds(5.1f);
  EXPECT_FALSE(layer->snapshot().shieldShown);
  EXPECT_TRUE(bodies(tagShield).empty());
  EXPECT_EQ(BattleAccess::shield(*layer)->getParent(), layer);
}

TEST_F(BattleHits, LosingTheLastLifeOpensTheGameOverAndARevivePicksUpUnderThePause) {
  startWave(3);
  gs().score = 40;
  BattleAccess::setWaveScore(*layer, 7);
  BattleAccess::setCannonLife(*layer, 4);
  const int left = layer->snapshot().clock;
  dropBulletAt(480, 200);
  for (int f = 0; f < 60 && layer->snapshot().cannonLife > 0; ++f) runFrames(1);
  ASSERT_LE(layer->snapshot().cannonLife, 0);
  std::vector<GameOverLayer*> over = childrenOf<GameOverLayer>(layer);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0]->getLocalZOrder(), 100);
  EXPECT_EQ(over[0]->gameLayer, layer);
  ASSERT_NE(over[0]->scoreLabel, nullptr);
  EXPECT_EQ(over[0]->scoreLabel->getString(), " 47000");
  EXPECT_TRUE(layer->isPaused());
  EXPECT_FALSE(layer->isScheduled("clockIt"));
  EXPECT_FALSE(hud->isVisible());
  EXPECT_FALSE(hud->pauseButton->isEnabled());
  EXPECT_FALSE(hud->propButtons[0]->isEnabled());
  // The back key on a lost battle opens no pause behind the game over (the
  // game over itself takes the key to the main menu, so the battle's own
  // handler is asked directly here).
  layer->onKeyReleased(engine::KeyCode::BACK);
  EXPECT_FALSE(gm().paused);
  EXPECT_TRUE(childrenOf<PauseLayer>(hud).empty());
  runSeconds(2.0f);
  EXPECT_EQ(layer->snapshot().clock, left);

  layer->continueGame();
  EXPECT_EQ(layer->snapshot().cannonLife, gm().getMaxLife());
  EXPECT_EQ(layer->contactRecord()->count, 0);
  EXPECT_TRUE(hud->isVisible());
  EXPECT_TRUE(gm().paused);
  EXPECT_EQ(childrenOf<PauseLayer>(hud).size(), 1u);
  EXPECT_TRUE(layer->isPaused());
  EXPECT_TRUE(layer->isScheduled("clockIt"));
  hud->removePause();
  runSeconds(2.0f);
  EXPECT_EQ(layer->snapshot().clock, left - 2);
  EXPECT_EQ(layer->snapshot().cannonLife, gm().getMaxLife());
}

TEST_F(BattleHits, ThreeKillsUseExplosionSlotsZeroOneTwoAndTheFourthRestartsZero) {
  startWave(2);
  const engine::Vec2 at[4] = {{100, 300}, {200, 300}, {300, 300}, {400, 300}};
  layer->playEmitter(at[0]);
  layer->playEmitter(at[1]);
  layer->playEmitter(at[2]);
  engine::ParticleSystem* slots[3] = {BattleAccess::explosion(*layer, 0), BattleAccess::explosion(*layer, 1),
                                      BattleAccess::explosion(*layer, 2)};
  for (engine::ParticleSystem* s : slots) ASSERT_NE(s, nullptr);
  EXPECT_NE(slots[0], slots[1]);
  EXPECT_NE(slots[1], slots[2]);
  EXPECT_EQ(layer->snapshot().nextExplosion, 0);
  runFrames(1);
  EXPECT_GT(slots[0]->getEmittedCount(), 0u);
  layer->playEmitter(at[3]);
  EXPECT_EQ(BattleAccess::explosion(*layer, 0), slots[0]);
  EXPECT_EQ(slots[0]->getEmittedCount(), 0u);  // restarted
  EXPECT_EQ(slots[0]->getPosition(), at[3]);
  EXPECT_EQ(layer->snapshot().nextExplosion, 1);
  EXPECT_EQ(childrenOf<littleExplosion>(layer).size(), 3u);
}

// Every kill shakes the screen with the same move, made once: a shake
// during a shake starts over from where the screen is, and the screen comes
// back to rest where it was.
TEST_F(BattleHits, ShakesReuseOneMoveAndTheScreenComesBackToRest) {
  startWave(2);
  engine::Node* bg = BattleAccess::background(*layer);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getPosition(), engine::Vec2(0, 0));  // where a shake comes back to
  layer->shake();
  const engine::Action* move = BattleAccess::shakeMove(*layer);
  ASSERT_NE(move, nullptr);
  runFrames(6);
  layer->shake();
  EXPECT_EQ(BattleAccess::shakeMove(*layer), move);
  EXPECT_EQ(bg->getNumberOfRunningActions(), 1u);
  for (int f = 0; f < 30; ++f) {
    runFrames(1);
    EXPECT_LE(std::fabs(bg->getPosition().x), 5.0f);
    EXPECT_LE(std::fabs(bg->getPosition().y), 5.0f);
  }
  EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(bg->getPosition(), engine::Vec2(0, 0));
}

// A shot that leaves the battle lends its sprite to the next shot: off the
// layer meanwhile, and back with the next shot's own picture and tag.
TEST_F(BattleHits, ShotsThatLeaveLendTheirSpritesToTheNextShots) {
  startWave(2);
  auto shotsOnLayer = [this](int tag) {
    std::vector<engine::Node*> out;
    for (engine::Node* n : layer->getChildren())
      if (n->getTag() == tag) out.push_back(n);
    return out;
  };
  ASSERT_TRUE(shotsOnLayer(tagHeliBullet).empty());
  // Fired down from below the ground's edge: off the screen at once.
  layer->heliFireAt(engine::Vec2(480, -200), 90.0f, 0.0f);
  const std::vector<engine::Node*> first = shotsOnLayer(tagHeliBullet);
  ASSERT_EQ(first.size(), 1u);
  engine::RefPtr<engine::Node> bullet(first[0]);
  runFrames(2);
  EXPECT_TRUE(shotsOnLayer(tagHeliBullet).empty()) << "the sweep took the bullet";
  EXPECT_EQ(bullet->getParent(), nullptr);

  // The next shot, a cannon shell, takes the same sprite.
  BattleAccess::reload(*layer, 100);
  layer->cannonAutoFireCannon();
  const std::vector<engine::Node*> shells = shotsOnLayer(tagCannonShell);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0], bullet.get());
  auto* sprite = dynamic_cast<engine::Sprite*>(shells[0]);
  ASSERT_NE(sprite, nullptr);
  EXPECT_NE(sprite->getFileName().find("bulletc"), std::string::npos);
  EXPECT_TRUE(sprite->isVisible());
  bool hasBody = false;
  for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext())
    hasBody = hasBody || physics::spriteOf(b) == sprite;
  EXPECT_TRUE(hasBody);
}

TEST_F(BattleHits, ARocketOnAHelicopterAndAPilotInOneFrameKillsTearsAndGoesOnce) {
  gs().rocketLauncher = 1;
  startWave(2);
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(300, 400));
  layer->addPilotAtPosition(engine::Vec2(200, 300));
  Pilot* pilot = BattleAccess::pilot(*layer, 0);
  BattleAccess::setFiring(*layer, true);
  BattleAccess::setShotClock(*layer, 100);
  layer->cannonAutoFireRocket();
  ASSERT_EQ(bodies(tagRocket).size(), 1u);
  b2Fixture* rocket = bodies(tagRocket)[0]->GetFixtureList();
  b2Fixture* heliFixture = bodies(tagHelicopter)[0]->GetFixtureList();
  record({{rocket, heliFixture}, {pilot->getArmLeft()->body->GetFixtureList(), rocket}});
  EXPECT_FALSE(layer->handleCollision());
  (void)heli;
  EXPECT_EQ(count(tagHelicopter), 0);
  EXPECT_EQ(count(tagRocket), 0);
  EXPECT_TRUE(childrenOf<tailSmoke>(layer).empty());
  EXPECT_FALSE(pilot->isJointed());
  EXPECT_EQ(layer->snapshot().waveScore, 2 + 1);  // kill 2, pilot (2 + 1) / 2
  EXPECT_EQ(layer->snapshot().pilotCount, 2);     // the helicopter's own pilot
  EXPECT_EQ(count(tagWreck), 3);
  EXPECT_EQ(played("audio/expose.mp3"), 1);
}

TEST_F(BattleHits, PastThreeCollectedBodiesTheRestOfTheFrameIsDropped) {
  startWave(2);
  const int life = layer->snapshot().cannonLife;
  b2Fixture* cannon = bodies(tagCannon)[0]->GetFixtureList();
  std::vector<b2Fixture*> b;
  for (int i = 0; i < 5; ++i) {
    dropBulletAt(100.0f + 50 * i, 400);
    b.push_back(bodies(tagHeliBullet).back()->GetFixtureList());
  }
  // Two records fill the list to 2, a third to 3 (one body is new), a
  // fourth past 3: that one's damage and everything after it is dropped.
  record({{b[0], cannon}, {b[1], cannon}, {b[2], cannon}, {b[3], cannon}, {b[4], cannon}});
  EXPECT_FALSE(layer->handleCollision());
  EXPECT_EQ(layer->snapshot().cannonLife, life - 3 * 4);
  EXPECT_EQ(count(tagHeliBullet), 1);  // four handled and removed, the fifth untouched
  EXPECT_EQ(played("audio/littleexpose.mp3"), 4);
}

TEST_F(BattleHits, NoPilotAppearsOnceTheSlotsRunOut) {
  startWave(2);
  BattleAccess::setPilotCount(*layer, BattleLayer::kMaxPilots);  // 2040 used
  layer->addPilotAtPosition(engine::Vec2(300, 300));
  EXPECT_EQ(layer->snapshot().pilotCount, BattleLayer::kMaxPilots);
  EXPECT_EQ(count(tagPilot), 0);
  BattleAccess::setPilotCount(*layer, BattleLayer::kMaxPilots - 1);
  layer->addPilotAtPosition(engine::Vec2(300, 300));
  EXPECT_EQ(layer->snapshot().pilotCount, BattleLayer::kMaxPilots);
  EXPECT_EQ(count(tagPilot), 1);
  runSeconds(7.0f);  // expiry walks every slot without reading past the end
  EXPECT_EQ(count(tagPilot), 0);
}

}  // namespace
}  // namespace flaktest
