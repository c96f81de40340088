#include "engine/particle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::ParticleSystem;
using engine::ParticleSystemQuad;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;

class ParticleTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    std::srand(7);
    root_ = std::make_unique<ScopedResourceRoot>(tempDir() + "/res");
    writePicture(tempDir() + "/res", "ipad/dot.png", 8, 8, engine::Color4B(255, 255, 255, 255));
  }
  void TearDown() override {
    root_.reset();
    EngineFixture::TearDown();
  }

  // A burst the way the game's explosions are set up: base life 0, so the
  // rate total / life is infinite.
  ParticleSystemQuad* burst(int total, float lifeVar = 1.0f) {
    ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(total);
    p->setDuration(0.03f);
    p->setLife(0);
    p->setLifeVar(lifeVar);
    p->setEmissionRate(float(total) / p->getLife());
    p->setTexture("dot.png");
    return p;
  }
  // An endless trail: duration -1, rate 2 x total per second.
  ParticleSystemQuad* trail(int total) {
    ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(total);
    p->setDuration(ParticleSystem::DURATION_INFINITY);
    p->setLife(0.5f);
    p->setLifeVar(0.05f);
    p->setSpeed(30);
    p->setAngle(90);
    p->setEmissionRate(float(total) / p->getLife());
    p->setTexture("dot.png");
    return p;
  }

 private:
  std::unique_ptr<ScopedResourceRoot> root_;
};

TEST_F(ParticleTest, BurstEmitsItsWholeCountInTheFirstUpdateWhateverTheFrameTime) {
  for (float dt : {kFrame, 1.0f / 30, 0.5f, 0.0f}) {
    ParticleSystemQuad* p = burst(30);
    ASSERT_TRUE(std::isinf(p->getEmissionRate()));
    p->update(dt);
    EXPECT_EQ(p->getEmittedCount(), 30u) << dt;
    // Restart while particles are still alive: the whole pool again.
    p->setLifeVar(0);
    p->setLife(5);
    p->resetSystem();
    p->update(dt);
    EXPECT_EQ(p->getEmittedCount(), 30u) << dt;
    EXPECT_EQ(p->getParticleCount(), 30) << dt;
  }
}

TEST_F(ParticleTest, NegativeLivesCountAsZero) {
  // Life 0 +- 1: the negative half dies in its first update, the rest live
  // up to a second.
  ParticleSystemQuad* p = burst(1000);
  p->update(kFrame);
  EXPECT_EQ(p->getEmittedCount(), 1000u);
  EXPECT_GT(p->getParticleCount(), 400);
  EXPECT_LT(p->getParticleCount(), 600);
  for (const ParticleSystem::Particle& q : p->particles()) {
    if (&q - p->particles().data() >= p->getParticleCount()) break;
    EXPECT_GT(q.timeToLive, 0);
    EXPECT_LE(q.timeToLive, 1.0f);
  }
  // A base life below zero: every particle is born dead, none lingers.
  ParticleSystemQuad* dead = ParticleSystemQuad::createWithTotalParticles(20);
  dead->setLife(-1);
  dead->setEmissionRate(std::numeric_limits<float>::infinity());
  dead->update(0.0f);
  EXPECT_EQ(dead->getEmittedCount(), 20u);
  EXPECT_EQ(dead->getParticleCount(), 0);
}

TEST_F(ParticleTest, DurationStopsEmissionAndTheRestRunOut) {
  ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(50);
  p->setDuration(0.2f);
  p->setLife(0.3f);
  p->setEmissionRate(100);
  for (int i = 0; i < 30; ++i) p->update(kFrame);  // 0.5 s
  EXPECT_FALSE(p->isActive());
  EXPECT_NEAR(double(p->getEmittedCount()), 20.0, 2.0);  // 100/s for 0.2 s
  for (int i = 0; i < 30; ++i) p->update(kFrame);
  EXPECT_EQ(p->getParticleCount(), 0);
  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  p->stopSystem();
  p->update(kFrame);
  EXPECT_EQ(p->getEmittedCount(), 0u);
}

TEST_F(ParticleTest, EndlessTrailNeverStopsAndKeepsItsRateInARunningScene) {
  engine::Scene* scene = engine::Scene::create();
  ParticleSystemQuad* p = trail(15);
  scene->addChild(p);
  engine::Director::getInstance()->runWithScene(scene);
  runSeconds(10);
  const unsigned long early = p->getEmittedCount();
  EXPECT_GT(early, 0u);  // updated on its own: scheduled on enter
  runSeconds(10);
  EXPECT_TRUE(p->isActive());
  EXPECT_GT(p->getParticleCount(), 10);
  EXPECT_LE(p->getParticleCount(), 15);
  // 30 per second (2 x total); a full pool holds a few back.
  const unsigned long late = p->getEmittedCount() - early;
  EXPECT_GE(late, 250u);
  EXPECT_LE(late, 301u);
}

TEST_F(ParticleTest, AFinishedSystemRemovesItselfOnlyWhenAskedTo) {
  engine::Scene* scene = engine::Scene::create();
  ParticleSystemQuad* keep = burst(10, 0.2f);
  ParticleSystemQuad* leave = burst(10, 0.2f);
  leave->setAutoRemoveOnFinish(true);
  scene->addChild(keep);
  scene->addChild(leave);
  engine::Director::getInstance()->runWithScene(scene);
  runSeconds(1);
  EXPECT_EQ(keep->getParent(), scene);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  // The kept one replays when restarted.
  keep->resetSystem();
  runFrames(1);
  EXPECT_EQ(keep->getEmittedCount(), 10u);
}

TEST_F(ParticleTest, GravityAndRadiusModesMoveParticles) {
  ParticleSystemQuad* g = ParticleSystemQuad::createWithTotalParticles(1);
  g->setLife(10);
  g->setSpeed(10);
  g->setAngle(90);  // straight up
  g->setGravity(Vec2(0, -10));
  g->setEmissionRate(std::numeric_limits<float>::infinity());
  g->update(0);
  for (int i = 0; i < 60; ++i) g->update(kFrame);
  ASSERT_EQ(g->getParticleCount(), 1);
  // Up at 10 pt/s, pulled down at 10 pt/s^2: about 5 points up after 1 s.
  EXPECT_NEAR(g->particles()[0].pos.x, 0, 1e-3);
  EXPECT_NEAR(g->particles()[0].pos.y, 5, 0.3);

  ParticleSystemQuad* r = ParticleSystemQuad::createWithTotalParticles(1);
  r->setEmitterMode(ParticleSystem::Mode::RADIUS);
  r->setLife(10);
  r->setStartRadius(50);
  r->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
  r->setRotatePerSecond(90);
  r->setEmissionRate(std::numeric_limits<float>::infinity());
  r->update(0);
  const Vec2 p0 = r->particles()[0].pos;
  for (int i = 0; i < 60; ++i) r->update(kFrame);
  const Vec2 p1 = r->particles()[0].pos;
  EXPECT_NEAR(p1.length(), 50, 1e-2);
  // A quarter turn: the two positions are at right angles.
  EXPECT_NEAR(p0.x * p1.x + p0.y * p1.y, 0, 1.0);
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereEmittedWhenTheEmitterMoves) {
  struct Case {
    ParticleSystem::PositionType type;
    float expectedX;  // world x of the particle after the emitter moved +200
  };
  for (const Case& c :
       {Case{ParticleSystem::PositionType::FREE, 150}, Case{ParticleSystem::PositionType::GROUPED, 350}}) {
    engine::RefPtr<engine::Node> parent(engine::Node::create());
    parent->setPosition(50, 0);
    ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(1);
    p->setPositionType(c.type);
    p->setLife(10);
    p->setStartSize(10);
    p->setEndSize(10);
    p->setEmissionRate(std::numeric_limits<float>::infinity());
    p->setTexture("dot.png");
    parent->addChild(p);
    p->setPosition(100, 100);
    p->update(0);
    p->setPosition(300, 100);

    engine::DrawList list;
    engine::Renderer renderer(list);
    p->draw(renderer, p->getNodeToWorldTransform());
    ASSERT_EQ(list.commands.size(), 1u);
    const engine::DrawCommand& q = list.commands[0];
    EXPECT_NEAR((q.verts[0].x + q.verts[2].x) / 2, c.expectedX, 1e-3) << int(c.type);
    EXPECT_NEAR((q.verts[0].y + q.verts[2].y) / 2, 100, 1e-3);
    EXPECT_NEAR(q.verts[2].x - q.verts[0].x, 10, 1e-3);
  }
}

// Spinning and still particles take two paths to their corners; both must
// give the square of the particle's size about its centre, placed by the
// node's transform, turned clockwise by the particle's spin.
TEST_F(ParticleTest, CornersAreTheTurnedSquareAboutTheCentreInTheNodesSpace) {
  for (float spin : {0.0f, 90.0f, 30.0f}) {
    ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(1);
    p->setPositionType(ParticleSystem::PositionType::GROUPED);
    p->setLife(10);
    p->setStartSize(10);
    p->setEndSize(10);
    p->setStartSpin(spin);
    p->setEndSpin(spin);
    p->setSourcePosition(Vec2(4, 6));
    p->setEmissionRate(std::numeric_limits<float>::infinity());
    p->setTexture("dot.png");
    p->update(0);
    ASSERT_EQ(p->getParticleCount(), 1);
    engine::Affine t;  // scaled by 2 and moved
    t.a = 2;
    t.d = 2;
    t.tx = 100;
    t.ty = 50;
    engine::DrawList list;
    engine::Renderer renderer(list);
    p->draw(renderer, t);
    ASSERT_EQ(list.commands.size(), 1u);
    const engine::DrawCommand& q = list.commands[0];
    const float r = -spin * float(M_PI) / 180.0f, cr = std::cos(r), sr = std::sin(r);
    const Vec2 local[4] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (int i = 0; i < 4; ++i) {
      const Vec2 c(4 + local[i].x * cr - local[i].y * sr, 6 + local[i].x * sr + local[i].y * cr);
      EXPECT_NEAR(q.verts[i].x, 100 + 2 * c.x, 1e-3) << "spin " << spin << " corner " << i;
      EXPECT_NEAR(q.verts[i].y, 50 + 2 * c.y, 1e-3) << "spin " << spin << " corner " << i;
    }
  }
}

TEST_F(ParticleTest, AdditiveSwitchChoosesTheBlendFunction) {
  ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(5);
  EXPECT_EQ(p->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  p->setBlendAdditive(true);
  EXPECT_TRUE(p->isBlendAdditive());
  EXPECT_EQ(p->getBlendFunc(), (engine::BlendFunc{engine::BlendFactor::SrcAlpha, engine::BlendFactor::One}));
  p->setBlendAdditive(false);
  EXPECT_FALSE(p->isBlendAdditive());
  // Our pictures are not premultiplied: plain alpha blending.
  EXPECT_EQ(p->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

TEST_F(ParticleTest, ColoursAndSizesRunFromStartToEnd) {
  ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(1);
  p->setLife(1);
  p->setStartSize(10);
  p->setEndSize(30);
  p->setStartColor(engine::Color4F(1, 0, 0, 1));
  p->setEndColor(engine::Color4F(0, 0, 1, 0));
  p->setEmissionRate(std::numeric_limits<float>::infinity());
  p->update(0);
  for (int i = 0; i < 30; ++i) p->update(kFrame);
  const ParticleSystem::Particle& q = p->particles()[0];
  EXPECT_NEAR(q.size, 20, 0.1);
  EXPECT_NEAR(q.color.r, 0.5, 0.01);
  EXPECT_NEAR(q.color.b, 0.5, 0.01);
  EXPECT_NEAR(q.color.a, 0.5, 0.01);
}

// Particles draw from their system's own generator, seeded by one rand()
// when the system is made: the same seed gives the same particles, and
// emitting (many or few) leaves the game's own rand() sequence alone.
TEST_F(ParticleTest, ASeededRunRepeatsItsParticlesAndEmissionLeavesRandAlone) {
  auto run = [this](unsigned seed, int total) {
    std::srand(seed);
    ParticleSystemQuad* p = burst(total);
    p->setPosVar(Vec2(50, 50));
    p->setSpeed(40);
    p->setSpeedVar(30);
    p->setAngleVar(180);
    p->update(kFrame);
    p->update(kFrame);
    std::vector<float> xs;
    for (int i = 0; i < p->getParticleCount(); ++i) xs.push_back(p->particles()[size_t(i)].pos.x);
    return std::make_pair(xs, std::rand());
  };
  const auto a = run(11, 40), b = run(11, 40), c = run(12, 40);
  ASSERT_FALSE(a.first.empty());
  EXPECT_EQ(a.first, b.first);
  EXPECT_NE(a.first, c.first);
  // The next rand() after making a system is the same whatever it emitted.
  EXPECT_EQ(run(11, 5).second, a.second);
  // Spread over the whole range, not stuck at one value.
  const auto [lo, hi] = std::minmax_element(a.first.begin(), a.first.end());
  EXPECT_GT(*hi - *lo, 40.0f);
}

TEST_F(ParticleTest, BadCountGivesNoSystem) {
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(0), nullptr);
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(-3), nullptr);
  EXPECT_TRUE(logged("bad particle count"));
}

}  // namespace
}  // namespace flaktest
