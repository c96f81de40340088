// The pilot ragdoll on pictures of known size made by the test itself, so
// every anchor and box can be checked in numbers.
#include "battle/pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_world.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "tests/support/game_fixture.h"

namespace {

// One picture the test writes: its file name under the ipad folder and its size in pixels, which
// the box and anchor checks later divide by 64 to get metres.
struct Picture {
  const char* name;
  int w, h;
};
// Distinct sizes, so a part showing the wrong picture shows up in its box.
const Picture kPictures[] = {{"pilot.png", 20, 48},    {"phead1.png", 14, 12},    {"pbody1.png", 16, 24},
                             {"parmleft1.png", 6, 18}, {"parmright1.png", 7, 17}, {"plegright1.png", 8, 22}};

// Each test runs on its own resource root in the temporary folder, holding just these six
// pictures, and on a fresh 960 x 640 world. A fatal failure in SetUp, also one inside
// writePicture, keeps the test body from running.
class PilotTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    root = tempDir() + "/res";
    std::filesystem::create_directories(root + "/ipad");
    for (const Picture& p : kPictures) writePicture(p);
    engine::FileUtils::getInstance()->setResourceRoot(root);
    ASSERT_TRUE(bw.init(engine::Size(960, 640)));
  }
  void TearDown() override {
    // The pilots and the shell's node are let go while the fixture and the world still stand; left
    // to the destructors, they would outlive GameFixture::TearDown.
    held.clear();
    shellSprite.reset();
    GameFixture::TearDown();
  }

  // Writes a flat, opaque picture. The colour plays no part in the checks, only the width and
  // height do.
  void writePicture(const Picture& p) {
    std::vector<engine::Color4B> px(size_t(p.w * p.h), engine::Color4B(200, 120, 60, 255));
    ASSERT_TRUE(engine::HeadlessBackend::writePNG(root + "/ipad/" + p.name, p.w, p.h, px));
  }

  // Makes a pilot and keeps a reference in held, so the pointer can still be read after
  // destroyPilot. When creation fails nothing is held and the null goes back to the caller, who
  // must check it.
  Pilot* make(engine::Vec2 at = {480, 400}) {
    Pilot* p = Pilot::create(bw.world(), at, GameManager::sharedGameManager()->getTickCount());
    if (p) held.emplace_back(p);
    return p;
  }

  int bodyCount() const { return bw.world()->GetBodyCount(); }

  // Runs n frames of 1/60 s. After each step every body that has a sprite is synced to it, so
  // sprite positions are current on return; a bare bw.step leaves that part out.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      bw.step(1.0f / 60);
      for (b2Body* b = bw.world()->GetBodyList(); b; b = b->GetNext())
        if (engine::Node* s = physics::spriteOf(b)) bw.sync(b, s);
    }
  }

  // A cannon shell's body, 40 x 40 points, on the pilot's torso.
  b2Body* shellOnTorso(Pilot* p) {
    // The member owns the node because the body refers to it during the step. It holds one node at
    // a time, so a second call lets go of the first shell's node.
    shellSprite.reset(engine::Node::create());
    shellSprite->setTag(tagCannonShell);
    return physics::createBody(*bw.world(), BodyKind::CannonShell, shellSprite.get(),
                               p->getTorso()->getPosition(), physics::boxShape(engine::Size(40, 40)));
  }

  std::string root;
  BattleWorld bw;
  std::vector<engine::RefPtr<Pilot>> held;
  engine::RefPtr<engine::Node> shellSprite;
};

// A name without a slash comes back whole: find_last_of gives npos, and adding 1 wraps it to 0.
std::string baseName(const std::string& f) { return f.substr(f.find_last_of('/') + 1); }

// Half extents of a fixture's box, without Box2D's polygon skin.
b2Vec2 halfExtents(b2Body* b) {
  // Box2D widens a polygon's bounds by its skin on each side, so it is taken off again. The result
  // is the true half size only while the body is unrotated, as a turned box has wider bounds; the
  // callers measure before any step.
  const b2AABB box = b->GetFixtureList()->GetAABB(0);
  return b2Vec2((box.upperBound.x - box.lowerBound.x) / 2 - b2_polygonRadius,
                (box.upperBound.y - box.lowerBound.y) / 2 - b2_polygonRadius);
}

TEST_F(PilotTest, SixPartsAndASensorBodyLaidOutFromThePilotBody) {
  Pilot* p = make({480, 400});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getVariant(), 1u);
  EXPECT_EQ(p->getTag(), tagPilot);
  EXPECT_EQ(bodyCount(), 1 + 7);
  ASSERT_NE(p->body, nullptr);
  EXPECT_EQ(physics::spriteOf(p->body), p);
  // The sensor body sits half a picture above the given point.
  EXPECT_FLOAT_EQ(p->body->GetPosition().x, 480.0f / 64);
  // The picture is 48 high, so the body sits 24 points up: 424 / 64 = 6.625 m.
  EXPECT_FLOAT_EQ(p->body->GetPosition().y, (400.0f + 24) / 64);
  b2Fixture* sensor = p->body->GetFixtureList();
  EXPECT_TRUE(sensor->IsSensor());
  EXPECT_EQ(sensor->GetFilterData().maskBits, 0x0197);
  EXPECT_NEAR(halfExtents(p->body).x, 10.0f / 64, 1e-5);

  // Offsets are in metres from the sensor body, sizes in pixels. The head's 0.2109375 is 13.5
  // points up, and the arms' 0.09375 is 6 points to either side.
  struct Part {
    Box2DSprite* s;
    int tag;
    const char* picture;
    b2Vec2 offset;
    int w, h;
  } parts[] = {
      {p->getHead(), tagRiderHead, "phead1.png", {0, 0.2109375f}, 14, 12},
      {p->getTorso(), tagRiderBody, "pbody1.png", {0, 0}, 16, 24},
      {p->getArmLeft(), tagRiderArmLeft, "parmleft1.png", {-0.09375f, -0.0625f}, 6, 18},
      {p->getArmRight(), tagRiderArmRight, "parmright1.png", {0.09375f, -0.0625f}, 7, 17},
      // The left leg wears the right-arm picture.
      {p->getLegLeft(), tagRiderLegLeft, "parmright1.png", {-0.0390625f, -0.21875f}, 7, 17},
      {p->getLegRight(), tagRiderLegRight, "plegright1.png", {0.0390625f, -0.21875f}, 8, 22},
  };
  for (const Part& part : parts) {
    ASSERT_NE(part.s, nullptr) << part.picture;
    EXPECT_EQ(part.s->getTag(), part.tag);
    EXPECT_EQ(baseName(part.s->getFileName()), part.picture);
    EXPECT_EQ(part.s->owner, p);
    ASSERT_NE(part.s->body, nullptr);
    b2Body* b = part.s->body;
    EXPECT_EQ(physics::spriteOf(b), part.s);
    EXPECT_EQ(b->GetType(), b2_dynamicBody);
    EXPECT_NEAR(b->GetPosition().x, p->body->GetPosition().x + part.offset.x, 1e-6) << part.picture;
    EXPECT_NEAR(b->GetPosition().y, p->body->GetPosition().y + part.offset.y, 1e-6) << part.picture;
    b2Fixture* f = b->GetFixtureList();
    // With a single fixture, the checks below on the head of the list cover the whole part.
    ASSERT_EQ(f->GetNext(), nullptr);
    EXPECT_FALSE(f->IsSensor());
    EXPECT_FLOAT_EQ(f->GetDensity(), 2.0f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 1.0f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0200);
    EXPECT_EQ(f->GetFilterData().maskBits, 0x0197);
    EXPECT_NEAR(halfExtents(b).x, part.w / 2.0f / 64, 1e-5) << part.picture;
    EXPECT_NEAR(halfExtents(b).y, part.h / 2.0f / 64, 1e-5) << part.picture;
  }
  EXPECT_EQ(p->getSpawnTime(), GameManager::sharedGameManager()->getTickCount());
}

TEST_F(PilotTest, FiveLimitedJointsToTheTorso) {
  Pilot* p = make();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bw.world()->GetJointCount(), 5);
  // Anchors are written in points as fractions of the picture sizes and divided by 64 when
  // compared. The head's own anchor is -0.45 * 12 = -5.4 points, or -0.084375 m. Limits are in
  // radians: 5 degrees for the head, 45 for the limbs.
  const float head = 12, torsoW = 16, torsoH = 24;
  struct J {
    b2RevoluteJoint* j;
    Box2DSprite* limb;
    b2Vec2 a, b;
    float limit;
  } joints[] = {
      {p->getJoints()[0], p->getHead(), {0, -0.45f * head}, {0, 0.45f * torsoH}, 0.0872665f},
      {p->getJoints()[1],
       p->getArmLeft(),
       {0.5f * 6, 0.5f * 18},
       {-0.32f * torsoW, 0.2f * torsoH},
       0.7853982f},
      {p->getJoints()[2],
       p->getArmRight(),
       {-0.5f * 7, 0.5f * 17},
       {0.32f * torsoW, 0.2f * torsoH},
       0.7853982f},
      {p->getJoints()[3],
       p->getLegLeft(),
       {0.25f * 7, 0.5f * 17},
       {-0.2f * torsoW, -0.4f * torsoH},
       0.7853982f},
      {p->getJoints()[4],
       p->getLegRight(),
       {-0.25f * 8, 0.5f * 22},
       {0.2f * torsoW, -0.4f * torsoH},
       0.7853982f},
  };
  for (const J& j : joints) {
    ASSERT_NE(j.j, nullptr);
    // The limb is body A and the torso body B, so the first anchor of each row is local to the
    // limb and the second to the torso.
    EXPECT_EQ(j.j->GetBodyA(), j.limb->body);
    EXPECT_EQ(j.j->GetBodyB(), p->getTorso()->body);
    EXPECT_TRUE(j.j->IsLimitEnabled());
    EXPECT_FALSE(j.j->IsMotorEnabled());
    EXPECT_FALSE(j.j->GetCollideConnected());
    EXPECT_FLOAT_EQ(j.j->GetLowerLimit(), -j.limit);
    EXPECT_FLOAT_EQ(j.j->GetUpperLimit(), j.limit);
    EXPECT_FLOAT_EQ(j.j->GetReferenceAngle(), 0.0f);
    EXPECT_NEAR(j.j->GetLocalAnchorA().x, j.a.x / 64, 1e-6);
    EXPECT_NEAR(j.j->GetLocalAnchorA().y, j.a.y / 64, 1e-6);
    EXPECT_NEAR(j.j->GetLocalAnchorB().x, j.b.x / 64, 1e-6);
    EXPECT_NEAR(j.j->GetLocalAnchorB().y, j.b.y / 64, 1e-6);
  }
}

TEST_F(PilotTest, JointLimitsHoldThroughAFallOntoTheGround) {
  // The torso's spin comes from the game's random sequence, so the seed has to be set before the
  // pilot is made for the fall to repeat.
  engine::seedGameRand(7);
  Pilot* p = make({480, 500});
  ASSERT_NE(p, nullptr);
  // Largest angle in radians past either limit over all joints, or 0 when all are within. An angle
  // of 0.80 against a limit of 0.785 gives 0.015.
  auto worstOverrun = [p] {
    float worst = 0;
    for (b2RevoluteJoint* j : p->getJoints()) {
      const float a = j->GetJointAngle();
      worst = std::max(worst, std::max(a - j->GetUpperLimit(), j->GetLowerLimit() - a));
    }
    return worst;
  };
  // Largest distance in metres between the two anchors of one joint, which coincide when the joint
  // holds perfectly.
  auto widestGap = [p] {
    float gap = 0;
    for (b2RevoluteJoint* j : p->getJoints())
      gap = std::max(gap, (j->GetAnchorA() - j->GetAnchorB()).Length());
    return gap;
  };
  // In the air (about 1.2 s to the ground from here): limbs pinned and
  // within their limits once they have settled onto their anchors.
  frames(10);
  // The first ten frames are not checked because the pilot starts with open joints: the head is
  // placed 13.5 points above the torso, but its anchors want 10.8 + 5.4 = 16.2, a gap of 2.7
  // points or 0.042 m. Stepping singly lets a failure name its frame.
  for (int f = 10; f < 60; ++f) {
    frames(1);
    ASSERT_LT(worstOverrun(), 0.05f) << "frame " << f;
    ASSERT_LT(widestGap(), 0.02f) << "frame " << f;
  }
  // The landing jolts it (one position iteration a step gives soft
  // limits); once lying still it is whole again.
  frames(300);
  EXPECT_LT(worstOverrun(), 0.05f);
  EXPECT_LT(widestGap(), 0.02f);
  // Sprite positions are in points. The two bounds catch a torso still held up in the air and one
  // that sank into the ground.
  EXPECT_LT(p->getTorso()->getPositionY(), 80.0f);
  EXPECT_GT(p->getTorso()->getPositionY(), 20.0f);
  EXPECT_NEAR(p->getHead()->getPositionX(), p->getHead()->body->GetPosition().x * 64, 1e-3);
}

TEST_F(PilotTest, DestroyJointTearsItApartOnce) {
  Pilot* p = make();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->isJointed());
  EXPECT_TRUE(p->destroyJoint());
  EXPECT_EQ(bw.world()->GetJointCount(), 0);
  EXPECT_FALSE(p->isJointed());
  std::vector<b2Fixture*> fixtures;
  for (Box2DSprite* part : p->getParts()) {
    b2Fixture* f = part->body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr) << "one fixture per part";
    // The mask was 0x0197 while the pilot was whole. The parts keep their bodies and category;
    // only what they collide with changes.
    EXPECT_EQ(f->GetFilterData().maskBits, 0x0107);
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0200);
    EXPECT_FLOAT_EQ(f->GetDensity(), 2.0f);
    fixtures.push_back(f);
  }
  // A second hit changes nothing.
  EXPECT_FALSE(p->destroyJoint());
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(p->getParts()[i]->body->GetFixtureList(), fixtures[i]);

  // Loose limbs no longer meet shells but still land on the ground.
  b2Body* shell = shellOnTorso(p);
  // Contacts are found during a step, so one must run before the collision query can answer.
  bw.step(1.0f / 60);
  EXPECT_FALSE(physics::isBodyCollidingWithObjectType(shell, tagRiderBody));
}

// Counterpart to the check on loose limbs: the same shell in the same place does touch here, so
// the miss there comes from the tearing and not from a badly placed shell.
TEST_F(PilotTest, ShellsTouchAWholePilot) {
  Pilot* p = make();
  ASSERT_NE(p, nullptr);
  b2Body* shell = shellOnTorso(p);
  bw.step(1.0f / 60);
  EXPECT_TRUE(physics::isBodyCollidingWithObjectType(shell, tagRiderBody));
}

TEST_F(PilotTest, DestroyPilotLeavesNothingOfItInTheWorld) {
  // Tearing first means the joints are already gone when destroyPilot runs; both routes must end
  // in the same empty world.
  for (bool tornFirst : {false, true}) {
    ASSERT_TRUE(bw.init(engine::Size(960, 640)));
    Pilot* p = make();
    ASSERT_NE(p, nullptr);
    if (tornFirst) {
      ASSERT_TRUE(p->destroyJoint());
    }
    p->destroyPilot();
    EXPECT_EQ(bw.world()->GetBodyCount(), 1) << "only the ground is left";
    EXPECT_EQ(bw.world()->GetJointCount(), 0);
    EXPECT_EQ(p->body, nullptr);
    for (Box2DSprite* part : p->getParts()) EXPECT_EQ(part->body, nullptr);
    p->destroyPilot();  // a second removal is harmless
    EXPECT_FALSE(p->destroyJoint());
    frames(2);  // and so is a frame afterwards
  }
}

TEST_F(PilotTest, TorsoSpinsCounterClockwiseAtOneOfFourRates) {
  std::set<int> seen;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    engine::seedGameRand(seed);
    Pilot* p = make();
    ASSERT_NE(p, nullptr);
    const float w = p->getTorso()->body->GetAngularVelocity();
    // The rate is a whole number of turns built with 3.14, so the same rounded value must divide
    // it. With full pi a rate of 5 would come out as 4.9975 and fail the 1e-3 tolerance.
    const float n = w / (2.0f * 3.14f);
    EXPECT_NEAR(n, std::round(n), 1e-3) << "seed " << seed;
    seen.insert(int(std::round(n)));
    p->destroyPilot();
  }
  // Equality asks for both halves: no rate outside 2 to 5, and each of the four drawn at least
  // once in the sixty seeds.
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
}

TEST_F(PilotTest, MissingPicturesGiveNoPilotAndNoBodies) {
  for (const char* missing : {"pilot.png", "phead1.png", "plegright1.png"}) {
    ASSERT_TRUE(bw.init(engine::Size(960, 640)));
    // Pictures loaded in an earlier round could otherwise be served from the cache, and the
    // removed file would not be missed.
    engine::TextureCache::instance().removeAll();
    std::filesystem::remove(root + "/ipad/" + missing);
    // Cleared so that a line logged in an earlier round cannot satisfy the check below.
    logLines.clear();
    EXPECT_EQ(make(), nullptr) << missing;
    EXPECT_EQ(bw.world()->GetBodyCount(), 1) << missing;
    EXPECT_EQ(bw.world()->GetJointCount(), 0) << missing;
    EXPECT_TRUE(logged("pilot.picture")) << missing;
    // Puts the file back, so each round lacks exactly one picture.
    for (const Picture& p : kPictures)
      if (std::string(p.name) == missing) writePicture(p);
  }
}

}  // namespace
