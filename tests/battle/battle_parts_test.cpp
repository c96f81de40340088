// The battle's plain parts on their own, without a battle layer: the
// spawner's plan, the collision rules (contacts in, hits out) and the body
// sweep's decisions in a bare battle world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "battle/battle_world.h"
#include "battle/body_sweep.h"
#include "battle/collision_resolver.h"
#include "battle/helicopter.h"
#include "battle/layout.h"
#include "battle/spawner.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "physics/contact_listener.h"
#include "physics/physics.h"
#include "tests/support/game_fixture.h"

namespace {

const engine::Size kWin(960, 640);

// --- spawner ------------------------------------------------------------------

TEST(Spawner, LoneHelicoptersAndFormationsComeInLeftOfTheWindowInsideTheBand) {
  Spawner::Band band;
  band.win = kWin;
  band.bottom = 150;
  band.top = static_cast<int>(kWin.height * 1.13);
  const int x = static_cast<int>(kWin.width * -layout::kHelicopterWidth * 0.5);
  const int half = (band.top - band.bottom) / 2;
  for (float barrel : {0.0f, -60.0f}) {
    band.barrelRotation = barrel;
    engine::seedGameRand(7);
    int lone = 0, formations = 0;
    for (int i = 0; i < 400; ++i) {
      const Spawner::Plan p = Spawner::next(band);
      ASSERT_TRUE(p.count == 1 || p.count == Spawner::kFormation);
      EXPECT_EQ(p.at[0].x, float(x));
      if (p.count == 1) {
        ++lone;
        // A barrel turned far over sends the lone one to the upper half.
        const int low = barrel == 0.0f ? band.bottom : band.bottom + half;
        EXPECT_GE(p.at[0].y, float(low));
        EXPECT_LT(p.at[0].y, float(low + half));
      } else {
        ++formations;
        EXPECT_GE(p.at[0].y, float(band.bottom));
        EXPECT_LT(p.at[0].y, float(band.top - 0.26 * kWin.height));
        EXPECT_EQ(p.at[1].x, float(x + 16));
        EXPECT_FLOAT_EQ(p.at[1].y, float(int(p.at[0].y) + 0.13 * kWin.height));
        EXPECT_EQ(p.at[2].x, float(x));
        EXPECT_FLOAT_EQ(p.at[2].y, float(int(p.at[0].y) + 0.26 * kWin.height));
      }
    }
    EXPECT_GT(lone, 300);  // seven draws in eight
    EXPECT_GT(formations, 20);
  }
}

TEST(Spawner, AnUpsideDownBandStartsEveryoneAtItsBottom) {
  Spawner::Band band;
  band.win = kWin;
  band.bottom = 500;
  band.top = 300;
  band.barrelRotation = -80.0f;
  engine::seedGameRand(3);
  for (int i = 0; i < 100; ++i) {
    const Spawner::Plan p = Spawner::next(band);
    EXPECT_EQ(p.at[0].y, 500.0f);
  }
}

// --- the world the collision and sweep tests share ------------------------------

class BattlePartsTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(bw.init(kWin));
    layer = engine::Layer::create();
    ASSERT_TRUE(layer);
  }
  void TearDown() override {
    holders.clear();
    layer.reset();
    GameFixture::TearDown();
  }

  b2Body* body(BodyKind kind, int tag, engine::Vec2 at, b2Vec2 v = b2Vec2(0, 0)) {
    engine::Node* n = engine::Node::create();
    n->setTag(tag);
    n->setPosition(at);
    holders.emplace_back(n);
    const float density = physics::recipe(kind).densityFromWave ? 2.0f : -1.0f;
    return physics::createBody(*bw.world(), kind, n, at, physics::boxShape(engine::Size(32, 32)), v, density);
  }

  // One record of a and b touching, as the step would leave it.
  void touch(b2Body* a, b2Body* b) {
    ContactListener& c = bw.contacts();
    c.contacts[size_t(c.count++)] = ContactRecord{a->GetFixtureList(), b->GetFixtureList()};
  }

  BattleWorld bw;
  engine::RefPtr<engine::Layer> layer;
  std::vector<engine::RefPtr<engine::Node>> holders;
};

// --- entity records ------------------------------------------------------------

TEST_F(BattlePartsTest, EveryBodyWithASpriteHasAnEntityThatComesBackWhenTheBodyGoes) {
  physics::GameWorld& w = *bw.world();
  EXPECT_EQ(physics::entityOf(bw.ground()), nullptr);
  const std::size_t before = w.liveEntities();

  b2Body* wreck = body(BodyKind::Wreck, tagWreck, {300, 300});
  Entity* e = physics::entityOf(wreck);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, int(tagWreck));
  EXPECT_EQ(e->node, holders.back().get());
  EXPECT_EQ(physics::tagOf(wreck), int(tagWreck));
  EXPECT_EQ(w.liveEntities(), before + 1);

  w.DestroyBody(wreck);
  EXPECT_EQ(w.liveEntities(), before);
  // The next body takes the record back rather than a new one.
  b2Body* stone = body(BodyKind::Stone, tagStone, {300, 300});
  EXPECT_EQ(physics::entityOf(stone), e);
  EXPECT_EQ(e->kind, int(tagStone));
}

// --- collision rules ---------------------------------------------------------------

using Kind = CollisionResolver::HitKind;

TEST_F(BattlePartsTest, WhatEachContactHitsAndWhatTheCannonLoses) {
  const engine::Vec2 p(400, 300);
  b2Body* shell = body(BodyKind::CannonShell, tagCannonShell, p);
  b2Body* heli = body(BodyKind::Helicopter, tagHelicopter, p);
  b2Body* rocket = body(BodyKind::Rocket, tagRocket, p);
  b2Body* heli2 = body(BodyKind::Helicopter, tagHelicopter, p);
  b2Body* bullet = body(BodyKind::HeliBullet, tagHeliBullet, p);
  b2Body* cannon = body(BodyKind::Cannon, tagCannon, p);
  b2Body* part = body(BodyKind::Pilot, tagRiderHead, p);
  b2Body* wreck = body(BodyKind::Wreck, tagWreck, p);

  touch(bullet, cannon);  // the cannon pays for every record
  touch(cannon, bullet);  // the same bullet again: listed once
  touch(heli, wreck);     // neither is hit
  touch(heli, shell);     // a shell only spends itself on a helicopter
  touch(rocket, heli2);   // a rocket takes the helicopter with it
  CollisionResolver::Events e = CollisionResolver::resolve(bw.contacts());
  EXPECT_EQ(e.cannonDamage, 2 * CollisionResolver::kLifePerRecord);
  const std::vector<std::pair<b2Body*, Kind>> want = {{bullet, Kind::HeliBullet},
                                                      {shell, Kind::CannonShell},
                                                      {rocket, Kind::Rocket},
                                                      {heli2, Kind::Helicopter}};
  ASSERT_EQ(e.count, int(want.size()));
  for (int i = 0; i < e.count; ++i) {
    EXPECT_EQ(e.hits[size_t(i)].body, want[size_t(i)].first) << i;
    EXPECT_EQ(e.hits[size_t(i)].kind, want[size_t(i)].second) << i;
    EXPECT_EQ(e.hits[size_t(i)].node, physics::spriteOf(want[size_t(i)].first)) << i;
  }

  // Cannon fire on a pilot part hits both.
  bw.contacts().clear();
  touch(part, shell);
  e = CollisionResolver::resolve(bw.contacts());
  ASSERT_EQ(e.count, 2);
  EXPECT_EQ(e.hits[0].kind, Kind::CannonShell);
  EXPECT_EQ(e.hits[1].body, part);
  EXPECT_EQ(e.hits[1].kind, Kind::PilotPart);
  EXPECT_EQ(e.cannonDamage, 0);
}

TEST_F(BattlePartsTest, TheWalkStopsOnceMoreThanThreeAreHitAndSkipsBrokenRecords) {
  const engine::Vec2 p(400, 300);
  b2Body* cannon = body(BodyKind::Cannon, tagCannon, p);
  ContactListener& c = bw.contacts();
  c.contacts[size_t(c.count++)] = ContactRecord{cannon->GetFixtureList(), nullptr};  // no second fixture
  touch(cannon, bw.ground());  // the ground shows no sprite
  std::vector<b2Body*> bullets;
  for (int i = 0; i < 6; ++i) {
    bullets.push_back(body(BodyKind::HeliBullet, tagHeliBullet, p));
    touch(bullets.back(), cannon);
  }
  const CollisionResolver::Events e = CollisionResolver::resolve(c);
  // The fourth hit ends the walk before its record is charged.
  EXPECT_EQ(e.count, 4);
  EXPECT_EQ(e.cannonDamage, 3 * CollisionResolver::kLifePerRecord);
  for (int i = 0; i < e.count; ++i) EXPECT_EQ(e.hits[size_t(i)].body, bullets[size_t(i)]);

  c.clear();
  EXPECT_EQ(CollisionResolver::resolve(c).count, 0);
}

// --- body sweep ------------------------------------------------------------------------

TEST_F(BattlePartsTest, TheSweepTakesWhatIsLostOrAtRestAndKeepsWhatTheGamePlaced) {
  const float ground = 20;
  b2Body* farShell = body(BodyKind::CannonShell, tagCannonShell, {kWin.width + 400, 300});
  b2Body* highBullet = body(BodyKind::HeliBullet, tagHeliBullet, {400, 3 * kWin.height});
  b2Body* farPart = body(BodyKind::Pilot, tagRiderBody, {-400, 300});
  b2Body* restingWreck = body(BodyKind::Wreck, tagWreck, {300, ground + 10});
  b2Body* fallingWreck = body(BodyKind::Wreck, tagWreck, {300, 400}, b2Vec2(0, -3));
  b2Body* restingStone = body(BodyKind::Stone, tagStone, {500, ground + 30});
  // A picture taller than two windows puts the cannon's centre "above the
  // screen"; it stays all the same, and so does a shown shield.
  b2Body* tallCannon = body(BodyKind::Cannon, tagCannon, {480, 3 * kWin.height});
  b2Body* shield = body(BodyKind::Shield, tagShield, {480, 3 * kWin.height});

  BodySweep sweep;
  BodySweep::Frame f;
  f.win = kWin;
  f.ground = ground;
  f.cannonBase = {480, 60};
  f.fireInterval = 65535;
  f.shieldShown = true;
  int shotDown = 0;
  sweep.run(bw, f, [&](Helicopter*, engine::Vec2, float) { ++shotDown; });
  std::vector<b2Body*> gone = {farShell, highBullet, restingWreck, restingStone};
  std::vector<b2Body*> got = sweep.destroyed();
  std::sort(gone.begin(), gone.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, gone);
  EXPECT_EQ(shotDown, 0);
  (void)farPart;
  (void)fallingWreck;
  (void)tallCannon;

  // The hidden shield's body goes; its sprite stays for the next use.
  f.shieldShown = false;
  sweep.run(bw, f, nullptr);
  EXPECT_NE(std::find(sweep.destroyed().begin(), sweep.destroyed().end(), shield), sweep.destroyed().end());
  EXPECT_EQ(std::find(sweep.destroyed().begin(), sweep.destroyed().end(), tallCannon),
            sweep.destroyed().end());
}

// Every sprite that stays goes where its body is, and turns with it unless
// it is a shell or a rocket; the sync follows the sprite's tag, also when it
// is not the one the body was made with.
TEST_F(BattlePartsTest, TheSweepCarriesEachSpriteToItsBodyAndTurnsTheOnesThatTurn) {
  struct Case {
    BodyKind kind;
    int tag;        // the body's kind of entity (the sprite's tag when made)
    int spriteTag;  // the sprite's tag at the sweep
    bool turns;
  };
  const Case cases[] = {
      {BodyKind::Pilot, tagRiderArmLeft, tagRiderArmLeft, true},
      {BodyKind::Wreck, tagWreck, tagWreck, true},
      {BodyKind::Stone, tagStone, tagStone, true},
      {BodyKind::HeliBullet, tagHeliBullet, tagHeliBullet, true},
      {BodyKind::CannonShell, tagCannonShell, tagCannonShell, false},
      {BodyKind::Wreck, tagWreck, tagCannonShell, false},  // re-tagged: synced as a shell
      {BodyKind::CannonShell, tagCannonShell, tagWreck, true},
  };
  std::vector<b2Body*> made;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const engine::Vec2 at(200 + 80 * float(i), 300);
    b2Body* b = body(cases[i].kind, cases[i].tag, at, b2Vec2(0, 2));
    // The body has moved on and turned since its sprite was placed.
    b->SetTransform(b2Vec2((at.x + 5) / PTM_RATIO, (at.y - 7) / PTM_RATIO), 0.5f);
    physics::spriteOf(b)->setRotation(12.0f);
    physics::spriteOf(b)->setTag(cases[i].spriteTag);
    made.push_back(b);
  }

  BodySweep sweep;
  BodySweep::Frame f;
  f.win = kWin;
  f.ground = 20;
  f.cannonBase = {480, 60};
  f.fireInterval = 65535;
  f.shieldShown = false;
  sweep.run(bw, f, nullptr);
  EXPECT_TRUE(sweep.destroyed().empty());
  for (size_t i = 0; i < made.size(); ++i) {
    const engine::Node* sprite = physics::spriteOf(made[i]);
    const b2Vec2& p = made[i]->GetPosition();
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(p.x * PTM_RATIO, p.y * PTM_RATIO)) << "case " << i;
    EXPECT_FLOAT_EQ(sprite->getRotation(), cases[i].turns ? engine::radToDeg(-0.5f) : 12.0f) << "case " << i;
  }
}

TEST_F(BattlePartsTest, AHelicopterKnockedOverIsShotDownInTheWalkAndALevelOneFliesOnAimingAtTheCannon) {
  Helicopter* level = bw.addHelicopter(layer.get(), {200, 400}, 1, 2.0f, 1.0f);
  Helicopter* tilted = bw.addHelicopter(layer.get(), {600, 400}, 1, 2.0f, 1.0f);
  ASSERT_TRUE(level && tilted);
  tilted->setRotation(70.0f);
  // The level one's body has moved on since its sprite was placed.
  for (b2Body* b = bw.world()->GetBodyList(); b; b = b->GetNext())
    if (physics::spriteOf(b) == level) b->SetTransform(b2Vec2(250.0f / PTM_RATIO, 400.0f / PTM_RATIO), 0.0f);

  BodySweep sweep;
  BodySweep::Frame f;
  f.win = kWin;
  f.ground = 20;
  f.cannonBase = {480, 60};
  f.fireInterval = 0;  // every helicopter may fire
  f.shieldShown = false;
  std::vector<Helicopter*> reported;
  std::vector<engine::Vec2> at;
  sweep.run(bw, f, [&](Helicopter* h, engine::Vec2 p, float r) {
    reported.push_back(h);
    at.push_back(p);
    EXPECT_FLOAT_EQ(r, 70.0f);
  });
  ASSERT_EQ(reported, std::vector<Helicopter*>{tilted});
  EXPECT_EQ(at[0], engine::Vec2(600, 400));
  ASSERT_EQ(sweep.downed().size(), 1u);
  EXPECT_EQ(sweep.downed()[0].position, engine::Vec2(600, 400));
  ASSERT_EQ(sweep.destroyed().size(), 1u);
  EXPECT_EQ(physics::spriteOf(sweep.destroyed()[0]), tilted);

  // The level one's gun points down at the cannon (degrees clockwise from
  // its nose), and its sprite has followed its body.
  EXPECT_GT(level->getGunRotation(), 0.0f);
  EXPECT_LT(level->getGunRotation(), 90.0f);
  EXPECT_NEAR(level->getPositionX(), 250.0f, 0.01f);
}

}  // namespace
