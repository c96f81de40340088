// The physics binding in a real Box2D world: which kinds of body touch,
// who falls and who flies level, how sprites and bodies follow each other,
// and the contact record's limits.
#include "physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_world.h"
#include "battle/helicopter.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "physics/contact_listener.h"
#include "tests/support/game_fixture.h"

namespace {

// Steps a real BattleWorld and compares sprites, body speeds and contact records with what play
// should give. Tests put bodies on bare tagged nodes, then call frames(), which steps and syncs,
// or bw.step() alone when only contacts matter. Sprites are placed in points and bodies in metres,
// 64 points to the metre. The contact record covers the latest step only, so it has to be read
// before the next one.
constexpr float kDt = 1.0f / 60.0f;
const engine::Size kWin(960, 640);

class PhysicsTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(bw.init(kWin));
  }
  void TearDown() override {
    // Bodies still in bw keep pointers to these nodes, so no step or sync may follow this line.
    holders.clear();
    GameFixture::TearDown();
  }

  // A stand-in sprite: any node with the kind's tag. Kept alive by the test.
  engine::Node* sprite(int tag, engine::Vec2 at) {
    engine::Node* n = engine::Node::create();
    n->setTag(tag);
    n->setPosition(at);
    // A body only points at its sprite, so this reference keeps the node valid for later
    // spriteOf() and sync calls.
    holders.emplace_back(n);
    return n;
  }

  // Makes a square body, 32 points being half a metre, with a new sprite at the same place.
  // Gravity is not cancelled here: a test that wants level flight calls applyWeightlessForce()
  // itself.
  b2Body* box(BodyKind kind, int tag, engine::Vec2 at, float sidePt = 32.0f, b2Vec2 v = b2Vec2(0, 0)) {
    const b2PolygonShape shape = physics::boxShape(engine::Size(sidePt, sidePt));
    // Kinds whose density comes from the wave need a number from the caller and get 2; for the
    // others no wave value applies.
    const float density = physics::recipe(kind).densityFromWave ? 2.0f : -1.0f;
    return physics::createBody(*bw.world(), kind, sprite(tag, at), at, shape, v, density);
  }

  // Steps like the frame loop: the step, then every body's sync.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      bw.step(kDt);
      // The ground is in this list too, but it has no sprite and is skipped.
      for (b2Body* b = bw.world()->GetBodyList(); b; b = b->GetNext())
        if (engine::Node* s = physics::spriteOf(b)) bw.sync(b, s);
    }
  }

  // Tells whether the last step recorded this pair. Either body may hold fixtureA, so both orders
  // are tried, and entries from count onwards are not part of the record.
  bool recorded(b2Body* a, b2Body* b) {
    ContactListener& c = bw.contacts();
    for (int i = 0; i < c.count; ++i) {
      b2Body* x = c.contacts[size_t(i)].fixtureA->GetBody();
      b2Body* y = c.contacts[size_t(i)].fixtureB->GetBody();
      if ((x == a && y == b) || (x == b && y == a)) return true;
    }
    return false;
  }

  BattleWorld bw;
  std::vector<engine::RefPtr<engine::Node>> holders;
};

// --- the collision table --------------------------------------------------

enum class K { Ground, Cannon, Shield, Heli, Wreck, Bullet, Shell, Rocket, Stone, PilotPart, LooseLimb };
// The enum value is the index, so the names must stay in the order of K.
const char* name(K k) {
  static const char* names[] = {"ground", "cannon", "shield", "helicopter", "wreck",     "bullet",
                                "shell",  "rocket", "stone",  "pilot",      "loose limb"};
  return names[int(k)];
}

// Written from the game's collision rules, not from the masks.
const std::set<std::pair<K, K>>& expectedPairs() {
  static const std::set<std::pair<K, K>> pairs = [] {
    std::set<std::pair<K, K>> s;
    // Stores both orders so that a lookup need not sort its pair. A kind paired with itself, such
    // as stone on stone, inserts one entry twice, which the set ignores.
    auto both = [&s](K a, K b) {
      s.insert({a, b});
      s.insert({b, a});
    };
    for (K k : {K::Wreck, K::Stone, K::PilotPart, K::LooseLimb}) both(K::Ground, k);
    // K::Bullet is left out: helicopter bullets pass through helicopters.
    for (K k : {K::Heli, K::Wreck, K::Shell, K::Rocket, K::Stone, K::PilotPart, K::LooseLimb})
      both(K::Heli, k);
    for (K k : {K::PilotPart, K::LooseLimb}) both(K::Wreck, k);
    both(K::Bullet, K::Cannon);
    both(K::Bullet, K::Shield);
    both(K::Shell, K::PilotPart);
    both(K::Rocket, K::PilotPart);
    for (K k : {K::Stone, K::PilotPart, K::LooseLimb}) both(K::Stone, k);
    return s;
  }();
  return pairs;
}

// Tries each pair in both orders, 11 x 11 less ground with ground, or 120 cases, so a result that
// hung on creation order would show. Pairs that must not touch are checked as strictly as those
// that must.
TEST_F(PhysicsTest, EveryPairOfKindsTouchesExactlyAsTheRulesSay) {
  const K kinds[] = {K::Ground, K::Cannon, K::Shield, K::Heli,      K::Wreck,    K::Bullet,
                     K::Shell,  K::Rocket, K::Stone,  K::PilotPart, K::LooseLimb};
  for (K a : kinds) {
    for (K b : kinds) {
      if (a == K::Ground && b == K::Ground) continue;
      // A new world for each pair keeps earlier bodies out of the contacts. The old sprites are
      // released only after init() has replaced the world that pointed at them.
      ASSERT_TRUE(bw.init(kWin));
      holders.clear();
      // Everything overlaps the ground line when the ground takes part,
      // otherwise the two bodies overlap in the sky.
      const float y = (a == K::Ground || b == K::Ground) ? 20.0f : 300.0f;
      auto make = [&](K k, float x) -> b2Body* {
        const engine::Vec2 at(x, y);
        physics::GameWorld& w = *bw.world();
        switch (k) {
          case K::Ground:
            return bw.ground();
          case K::Cannon:
            return bw.addCannonBody(sprite(tagCannon, at));
          case K::Shield:
            return bw.addShieldBody(sprite(tagShield, at));
          case K::Heli:
            return physics::createHelicopterBody(w, sprite(tagHelicopter, at), 0.0f, 2.0f, kWin);
          case K::Wreck:
            return box(BodyKind::Wreck, tagWreck, at);
          case K::Bullet: {
            const b2CircleShape c = physics::circleShape(8);
            return physics::createBody(w, BodyKind::HeliBullet, sprite(tagHeliBullet, at), at, c);
          }
          case K::Shell:
            return box(BodyKind::CannonShell, tagCannonShell, at);
          case K::Rocket:
            return box(BodyKind::Rocket, tagRocket, at);
          case K::Stone:
            return box(BodyKind::Stone, tagStone, at);
          case K::PilotPart:
            return box(BodyKind::Pilot, tagRiderBody, at);
          case K::LooseLimb: {
            // A loose limb is a pilot part with another mask. The filter is edited as a copy, so
            // the change counts only once SetFilterData() hands it back, which happens before the
            // first step.
            b2Body* body = box(BodyKind::Pilot, tagRiderArmLeft, at);
            b2Filter f = body->GetFixtureList()->GetFilterData();
            f.maskBits = kPilotLooseMask;
            body->GetFixtureList()->SetFilterData(f);
            return body;
          }
        }
        return nullptr;
      };
      // Centres 20 points apart and boxes 32 wide overlap by 12, so one step is enough to record a
      // contact that the filters allow.
      b2Body* ba = make(a, 470.0f);
      b2Body* bb = make(b, 490.0f);
      ASSERT_TRUE(ba && bb);
      bw.step(kDt);
      const bool want = expectedPairs().count({a, b}) > 0;
      EXPECT_EQ(recorded(ba, bb), want) << name(a) << " with " << name(b);
    }
  }
}

// --- what the rules mean in play ------------------------------------------

TEST_F(PhysicsTest, HelicopterBulletThatMissesFallsThroughTheGround) {
  const b2CircleShape c = physics::circleShape(8);
  b2Body* bullet = physics::createBody(*bw.world(), BodyKind::HeliBullet, sprite(tagHeliBullet, {480, 100}),
                                       {480, 100}, c, b2Vec2(0, -6));
  // One call must hold for all 60 steps. With gravity cancelled the bullet keeps 6 m/s and covers
  // 384 points in the second, from 100 to about -284.
  physics::applyWeightlessForce(bullet);
  frames(60);
  EXPECT_LT(physics::spriteOf(bullet)->getPositionY(), 0.0f);
  EXPECT_NEAR(bullet->GetLinearVelocity().y, -6.0f, 0.01f);  // nothing stopped it
}

TEST_F(PhysicsTest, HelicoptersPushEachOtherWhileWrecksPassThrough) {
  engine::Layer* layer = engine::Layer::create();
  holders.emplace_back(layer);
  // The boxes are 2 x 0.061 x 960 = 117 points wide, so centres 200 apart leave a gap of 83.
  // Closing at 4 m/s, or 256 points a second, the two meet after about a third of a second.
  Helicopter* left = bw.addHelicopter(layer, {300, 400}, 1, 2.0f, 2.0f);
  Helicopter* right = bw.addHelicopter(layer, {500, 400}, 1, -2.0f, 2.0f);
  ASSERT_TRUE(left && right);
  // Each wreck moves 64 points sideways, to 764 and 696, so they must cross. They fall about 325
  // points meanwhile and stay above the ground, whose friction would change their speed.
  b2Body* wa = box(BodyKind::Wreck, tagWreck, {700, 500}, 40, b2Vec2(1, 0));
  b2Body* wb = box(BodyKind::Wreck, tagWreck, {760, 500}, 40, b2Vec2(-1, 0));
  frames(60);

  b2Body* lb = nullptr;
  b2Body* rb = nullptr;
  // addHelicopter() returns the sprite, so its body has to be searched for.
  for (b2Body* b = bw.world()->GetBodyList(); b; b = b->GetNext()) {
    if (physics::spriteOf(b) == left) lb = b;
    if (physics::spriteOf(b) == right) rb = b;
  }
  ASSERT_TRUE(lb && rb);
  EXPECT_LT(lb->GetLinearVelocity().x, 0.0f) << "the left helicopter bounced back";
  EXPECT_GT(rb->GetLinearVelocity().x, 0.0f);
  EXPECT_LT(left->getPositionX(), right->getPositionX());
  // The wrecks crossed without touching: their speeds are untouched.
  EXPECT_FLOAT_EQ(wa->GetLinearVelocity().x, 1.0f);
  EXPECT_FLOAT_EQ(wb->GetLinearVelocity().x, -1.0f);
  EXPECT_GT(physics::spriteOf(wa)->getPositionX(), physics::spriteOf(wb)->getPositionX());
}

TEST_F(PhysicsTest, StonePilesOnStoneButAWreckFallsThroughIt) {
  const float side = 40;
  b2Body* bottom = box(BodyKind::Stone, tagStone, {480, 20 + side / 2}, side);
  frames(60);
  // Measured, because a resting body may settle slightly off the exact height; the second stone is
  // judged against this value.
  const float restY = physics::spriteOf(bottom)->getPositionY();
  EXPECT_NEAR(restY, 20 + side / 2, 2.0f) << "a stone rests on the ground line";

  b2Body* top = box(BodyKind::Stone, tagStone, {480, 300}, side);
  // The wreck spans x 480 to 500, inside the stones' 460 to 500, so it has to pass through both of
  // them to end at 20 + 10 = 30.
  b2Body* wreck = box(BodyKind::Wreck, tagWreck, {480 + side / 4, 400}, side / 2);
  frames(420);  // long enough for the wreck to stop bouncing (restitution 0.6)
  EXPECT_NEAR(physics::spriteOf(top)->getPositionY(), restY + side, 3.0f) << "landed on the first stone";
  EXPECT_NEAR(physics::spriteOf(wreck)->getPositionY(), 20 + side / 4, 2.0f) << "went through to the ground";
}

TEST_F(PhysicsTest, WeightlessKindsFlyLevelForASecondWhileOthersFall) {
  struct Case {
    BodyKind kind;
    int tag;
    bool level;
  } cases[] = {{BodyKind::Helicopter, tagHelicopter, true},
               {BodyKind::HeliBullet, tagHeliBullet, true},
               {BodyKind::CannonShell, tagCannonShell, true},
               {BodyKind::Rocket, tagRocket, true},
               {BodyKind::Wreck, tagWreck, false},
               {BodyKind::Stone, tagStone, false},
               {BodyKind::Pilot, tagRiderHead, false},
               {BodyKind::Pilot, tagPilot, false}};
  std::vector<std::pair<const Case*, b2Body*>> bodies;
  float x = 100;
  for (const Case& c : cases) {
    b2Body* b = box(c.kind, c.tag, {x, 500}, 16, b2Vec2(0.5f, 0));
    if (c.level) physics::applyWeightlessForce(b);  // what every creator of these does
    bodies.emplace_back(&c, b);
    // Boxes 16 wide, 80 apart and equally fast sideways never touch each other, so only gravity
    // separates the cases.
    x += 80;
  }
  frames(60);
  for (auto& [c, b] : bodies) {
    const float y = physics::spriteOf(b)->getPositionY();
    if (c->level) {
      EXPECT_NEAR(y, 500.0f, 0.5f) << "tag " << c->tag;
      EXPECT_NEAR(b->GetLinearVelocity().y, 0.0f, 0.01f) << "tag " << c->tag;
    } else {
      // Free fall for a second: about 5 m = 320 points.
      EXPECT_LT(y, 500.0f - 300.0f) << "tag " << c->tag;
    }
  }
}

// --- sprites and bodies following each other -------------------------------

TEST_F(PhysicsTest, SpritesFollowBodiesAndTakeTheirAngleExceptShellsAndRockets) {
  b2Body* heli = box(BodyKind::Helicopter, tagHelicopter, {200, 300}, 32, b2Vec2(1, 0));
  b2Body* shell = box(BodyKind::CannonShell, tagCannonShell, {400, 300}, 16, b2Vec2(0, 2));
  b2Body* rocket = box(BodyKind::Rocket, tagRocket, {600, 300}, 16, b2Vec2(1, 1));
  engine::Node* trail = sprite(-1, {0, 0});
  // The trail hangs on the rocket sprite's user data, not on the body; sync finds it there and
  // places it.
  physics::spriteOf(rocket)->setUserData(trail);
  // Set by hand while the bodies spin: if sync copied the body's angle to the shell or the rocket,
  // these values would be lost.
  physics::spriteOf(shell)->setRotation(33);
  physics::spriteOf(rocket)->setRotation(-60);  // barrel 30 minus 90
  for (b2Body* b : {heli, shell, rocket}) {
    b->SetAngularVelocity(1.5f);
    physics::applyWeightlessForce(b);
  }
  frames(20);

  for (b2Body* b : {heli, shell, rocket}) {
    engine::Node* s = physics::spriteOf(b);
    EXPECT_NEAR(s->getPositionX(), b->GetPosition().x * 64, 1e-3);
    EXPECT_NEAR(s->getPositionY(), b->GetPosition().y * 64, 1e-3);
  }
  // Proves that the body turned, about 0.5 rad at 1.5 rad/s for 20 steps. With a zero angle the
  // next check would pass for nothing.
  ASSERT_GT(heli->GetAngle(), 0.2f);
  // Body angles are radians counter-clockwise and sprite angles degrees clockwise, hence the
  // minus: 0.5 rad becomes about -28.6.
  EXPECT_NEAR(physics::spriteOf(heli)->getRotation(), heli->GetAngle() * -57.29578f, 1e-3);
  EXPECT_FLOAT_EQ(physics::spriteOf(shell)->getRotation(), 33.0f);
  EXPECT_FLOAT_EQ(physics::spriteOf(rocket)->getRotation(), -60.0f);

  // The trail sits 0.029 W behind the rocket along its direction of flight:
  // rotation -60 means a = 30 degrees, so (x - d/2, y - d*sqrt(3)/2).
  const float d = 0.029f * 960.0f;
  const engine::Vec2 r = physics::spriteOf(rocket)->getPosition();
  // d is 27.84, so the trail sits 13.92 points left of the rocket and 24.11 below it.
  EXPECT_NEAR(trail->getPositionX(), r.x - d * 0.5f, 1e-3);
  EXPECT_NEAR(trail->getPositionY(), r.y - d * std::sqrt(3.0f) / 2.0f, 1e-3);
}

TEST_F(PhysicsTest, CannonAndShieldBodiesFollowTheirSprites) {
  engine::Node* cannon = sprite(tagCannon, {480, 60});
  engine::Node* shield = sprite(tagShield, {480, 80});
  b2Body* cb = bw.addCannonBody(cannon);
  b2Body* sb = bw.addShieldBody(shield);
  ASSERT_TRUE(cb && sb);
  EXPECT_EQ(sb->GetType(), b2_staticBody);
  EXPECT_FLOAT_EQ(sb->GetPosition().y, 80.0f / 64.0f);
  sb->SetTransform(sb->GetPosition(), 0.3f);  // the body's angle is its own

  cannon->setPosition(200, 60);
  shield->setPosition(200, 100);
  // One frame is enough, since sync moves these static bodies to their sprites: 200 points become
  // 3.125 m.
  frames(1);
  EXPECT_FLOAT_EQ(cb->GetPosition().x, 200.0f / 64.0f);
  EXPECT_FLOAT_EQ(sb->GetPosition().x, 200.0f / 64.0f);
  EXPECT_FLOAT_EQ(sb->GetPosition().y, 100.0f / 64.0f);
  EXPECT_FLOAT_EQ(sb->GetAngle(), 0.3f);
  EXPECT_EQ(shield->getPosition(), engine::Vec2(200, 100)) << "the sprite is not moved by its body";

  // And it shields there: a bullet fired at the new place hits it.
  const b2CircleShape c = physics::circleShape(6);
  b2Body* bullet = physics::createBody(*bw.world(), BodyKind::HeliBullet, sprite(tagHeliBullet, {200, 200}),
                                       {200, 200}, c, b2Vec2(0, -8));
  physics::applyWeightlessForce(bullet);
  bool hit = false;
  // Asked after every step, because the next step clears the record and the bullet may have
  // bounced away by then. At 8 m/s it moves about 8.5 points a step, so 30 steps are more than
  // enough to reach the shield.
  for (int i = 0; i < 30 && !hit; ++i) {
    frames(1);
    hit = recorded(bullet, sb);
  }
  EXPECT_TRUE(hit);
}

// --- the contact record ------------------------------------------------------

TEST_F(PhysicsTest, ContactRecordNeverOverflowsAndStartsEveryStepEmpty) {
  // 70 stones in one spot: 2415 touching pairs, more than the record holds.
  std::vector<b2Body*> stones;
  for (int i = 0; i < 70; ++i) stones.push_back(box(BodyKind::Stone, tagStone, {480, 300}, 32));
  bw.step(kDt);
  ContactListener& rec = bw.contacts();
  // The record fills up and stops; pairs that find no room are only counted in dropped.
  EXPECT_EQ(rec.count, ContactListener::kCapacity);
  EXPECT_GT(rec.dropped, 0);
  for (int i = 0; i < rec.count; ++i) {
    ASSERT_NE(rec.contacts[size_t(i)].fixtureA, nullptr);
    EXPECT_EQ(physics::tagOf(rec.contacts[size_t(i)].fixtureA->GetBody()), tagStone);
  }

  // A battle that stopped its frame early never cleared the record; the
  // next step must not see those fixtures once their bodies are gone.
  for (b2Body* b : stones) bw.world()->DestroyBody(b);
  bw.step(kDt);
  // Destroying the bodies freed their fixtures, so the old entries dangle. A count of zero keeps
  // readers away from them.
  EXPECT_EQ(rec.count, 0);
  EXPECT_EQ(rec.dropped, 0);

  b2Body* a = box(BodyKind::Stone, tagStone, {100, 300});
  b2Body* b = box(BodyKind::Stone, tagStone, {110, 300});
  bw.step(kDt);
  // The stones still touch in the second step, so a record that piled up would show a higher count
  // there.
  const int once = rec.count;
  EXPECT_TRUE(recorded(a, b));
  bw.step(kDt);
  EXPECT_EQ(rec.count, once) << "records of one step only";
}

TEST_F(PhysicsTest, ContactRecordAtCapacityDropsAndCounts) {
  // Not attached to the world but fed by hand with one real contact, so the count is exact. The
  // impulse passed is null, so PostSolve() must not read it.
  ContactListener rec;
  box(BodyKind::Stone, tagStone, {100, 300});
  box(BodyKind::Stone, tagStone, {110, 300});
  bw.step(kDt);
  b2Contact* contact = bw.world()->GetContactList();
  ASSERT_NE(contact, nullptr);
  // Stops one short to test the border: the next call takes the last slot with nothing dropped,
  // and the two after it only raise dropped to 2.
  for (int i = 0; i < ContactListener::kCapacity - 1; ++i) rec.PostSolve(contact, nullptr);
  EXPECT_EQ(rec.count, ContactListener::kCapacity - 1);
  rec.PostSolve(contact, nullptr);
  EXPECT_EQ(rec.count, ContactListener::kCapacity);
  EXPECT_EQ(rec.dropped, 0);
  rec.PostSolve(contact, nullptr);
  rec.PostSolve(contact, nullptr);
  EXPECT_EQ(rec.count, ContactListener::kCapacity);
  EXPECT_EQ(rec.dropped, 2);
  EXPECT_EQ(rec.contacts.back().fixtureA, contact->GetFixtureA());
  rec.clear();
  EXPECT_EQ(rec.count, 0);
  EXPECT_EQ(rec.dropped, 0);
}

TEST_F(PhysicsTest, IsBodyCollidingWithObjectType) {
  b2Body* heli = box(BodyKind::Helicopter, tagHelicopter, {300, 300}, 32);
  b2Body* stone = box(BodyKind::Stone, tagStone, {320, 300}, 32);
  // 0.05 m apart: Box2D already keeps a contact (fat boxes overlap) but it
  // is not touching.
  b2Body* nearA = box(BodyKind::Helicopter, tagHelicopter, {600, 300}, 32);
  b2Body* nearB = box(BodyKind::Stone, tagStone, {600 + 32 + 3.2f, 300}, 32);
  b2Body* rest = box(BodyKind::Stone, tagStone, {800, 20 + 16}, 32);
  bw.step(kDt);
  // Without a contact here the near cases would pass for the wrong reason.
  ASSERT_NE(nearA->GetContactList(), nullptr);

  struct Case {
    b2Body* body;
    int tag;
    bool want;
    const char* what;
  } cases[] = {
      {heli, tagStone, true, "helicopter touching a stone"},
      {heli, tagHelicopter, true, "its own sprite counts"},
      {heli, tagWreck, false, "no wreck anywhere"},
      {stone, tagHelicopter, true, "seen from the stone"},
      {nearA, tagStone, false, "close but not touching"},
      {nearA, tagHelicopter, false, "own tag needs a touching contact"},
      {bw.ground(), tagStone, true, "the ground has no sprite but its partner does"},
      {rest, tagStone, true, "stone on the ground"},
      {nullptr, tagStone, false, "no body"},
  };
  // The tag may belong to either side of a touching contact, the body's own sprite included. A
  // contact that does not touch never counts, and a null body answers false.
  for (const Case& c : cases)
    EXPECT_EQ(physics::isBodyCollidingWithObjectType(c.body, c.tag), c.want) << c.what;
  (void)nearB;
}

// --- set-up --------------------------------------------------------------------

TEST_F(PhysicsTest, WorldGroundAndStaticBodiesAreBuiltAsTheBattleNeedsThem) {
  b2World* w = bw.world();
  EXPECT_EQ(w->GetGravity(), b2Vec2(0, -10));
  EXPECT_TRUE(w->GetAllowSleeping());
  EXPECT_TRUE(w->GetContinuousPhysics());
  b2Body* g = bw.ground();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetType(), b2_staticBody);
  EXPECT_EQ(g->GetUserData().pointer, 0u);
  EXPECT_FLOAT_EQ(g->GetPosition().y, 20.0f / 64.0f);
  auto* edge = static_cast<b2EdgeShape*>(g->GetFixtureList()->GetShape());
  ASSERT_EQ(edge->GetType(), b2Shape::e_edge);
  // The edge is as long as the window is wide, 15 m here.
  EXPECT_FLOAT_EQ(edge->m_vertex2.x - edge->m_vertex1.x, 960.0f / 64.0f);

  engine::Node* cannon = sprite(tagCannon, {480, 50});
  b2Body* cb = bw.addCannonBody(cannon);
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(physics::spriteOf(cb), cannon);
  EXPECT_EQ(cb->GetType(), b2_staticBody);
  b2Fixture* f = cb->GetFixtureList();
  EXPECT_EQ(static_cast<b2PolygonShape*>(f->GetShape())->m_count, 4);
  EXPECT_FLOAT_EQ(f->GetRestitution(), 1.0f);
  EXPECT_EQ(f->GetFilterData().categoryBits, 0x0020);
  // A single mask bit: in the table above the cannon meets only the helicopter bullet.
  EXPECT_EQ(f->GetFilterData().maskBits, 0x0008);
  b2Body* sb = bw.addShieldBody(sprite(tagShield, {480, 60}));
  EXPECT_EQ(static_cast<b2PolygonShape*>(sb->GetFixtureList()->GetShape())->m_count, 5);
}

TEST_F(PhysicsTest, HelicopterBodyUsesTheRealWindowAndTheWaveValues) {
  // A wide window: the box follows the window, the picture layout does not.
  ASSERT_TRUE(bw.init(engine::Size(1138, 640)));
  engine::Layer* layer = engine::Layer::create();
  holders.emplace_back(layer);
  // Speed 2 and density 12 differ on purpose, so that swapping the last two arguments would fail
  // below.
  Helicopter* h = bw.addHelicopter(layer, {-75, 400}, 1, 2.0f, 12.0f);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getParent(), layer);
  EXPECT_EQ(h->getTag(), tagHelicopter);
  EXPECT_EQ(h->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  b2Body* b = nullptr;
  for (b2Body* x = bw.world()->GetBodyList(); x; x = x->GetNext())
    if (physics::spriteOf(x) == h) b = x;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetType(), b2_dynamicBody);
  EXPECT_FALSE(b->IsBullet());
  EXPECT_EQ(b->GetLinearVelocity(), b2Vec2(2, 0));
  EXPECT_FLOAT_EQ(b->GetPosition().x, -75.0f / 64.0f);
  b2Fixture* f = b->GetFixtureList();
  EXPECT_FLOAT_EQ(f->GetDensity(), 12.0f);
  EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
  EXPECT_FLOAT_EQ(f->GetRestitution(), 0.8f);
  EXPECT_EQ(f->GetFilterData().categoryBits, 0x0002);
  // The mask includes the helicopter's own category 0x0002, which is what lets helicopters push
  // each other.
  EXPECT_EQ(f->GetFilterData().maskBits, 0x0396);
  // Read before any step, while the body is level and its box has not been stretched along a
  // movement. The half width is 0.061 x 1138 / 64 = 1.085 m and the half height 0.286 m, each
  // before the skin.
  const b2AABB box = f->GetAABB(0);
  // Half extents plus Box2D's polygon skin of 0.01 m.
  EXPECT_NEAR((box.upperBound.x - box.lowerBound.x) / 2, 0.061f * 1138 / 64 + b2_polygonRadius, 1e-4);
  EXPECT_NEAR((box.upperBound.y - box.lowerBound.y) / 2, 0.0286f * 640 / 64 + b2_polygonRadius, 1e-4);
  // The helicopter's own layout still uses the fixed 960 x 640 reference.
  EXPECT_FLOAT_EQ(h->getContentSize().width, 0.157f * 960);
}

TEST_F(PhysicsTest, EmptyPicturesAndOddWindowsGiveValidBodiesNotAborts) {
  ASSERT_TRUE(bw.init(engine::Size(0, 0)));
  // Box2D asserts on a polygon without area, so boxShape() has to widen this one before it gets
  // there.
  const b2PolygonShape empty = physics::boxShape(engine::Size(0, 0));
  b2Body* b = physics::createBody(*bw.world(), BodyKind::Stone, sprite(tagStone, {10, 10}), {10, 10}, empty);
  const b2CircleShape dot = physics::circleShape(0);
  physics::createBody(*bw.world(), BodyKind::HeliBullet, sprite(tagHeliBullet, {10, 10}), {10, 10}, dot);
  // The widened shapes must also survive collision and sync in a window of size zero, not just
  // their creation.
  frames(5);
  EXPECT_GT(b->GetMass(), 0.0f);
  // Widening leaves a log entry, so an empty picture does not go unnoticed.
  EXPECT_TRUE(logged("physics.widened"));
}

}  // namespace
