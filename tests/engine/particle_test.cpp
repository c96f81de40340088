#include "engine/particle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/exact_math.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "engine/math.h"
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
    engine::seedGameRand(7);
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
    const float r = -spin * float(M_PI) / 180.0f, cr = engine::exact::cos(r), sr = engine::exact::sin(r);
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

// Particles draw from their system's own generator, seeded by one engine::gameRand()
// when the system is made: the same seed gives the same particles, and
// emitting (many or few) leaves the game's own engine::gameRand() sequence alone.
TEST_F(ParticleTest, ASeededRunRepeatsItsParticlesAndEmissionLeavesRandAlone) {
  auto run = [this](unsigned seed, int total) {
    engine::seedGameRand(seed);
    ParticleSystemQuad* p = burst(total);
    p->setPosVar(Vec2(50, 50));
    p->setSpeed(40);
    p->setSpeedVar(30);
    p->setAngleVar(180);
    p->update(kFrame);
    p->update(kFrame);
    std::vector<float> xs;
    for (int i = 0; i < p->getParticleCount(); ++i) xs.push_back(p->particles()[size_t(i)].pos.x);
    return std::make_pair(xs, engine::gameRand());
  };
  const auto a = run(11, 40), b = run(11, 40), c = run(12, 40);
  ASSERT_FALSE(a.first.empty());
  EXPECT_EQ(a.first, b.first);
  EXPECT_NE(a.first, c.first);
  // The next engine::gameRand() after making a system is the same whatever it emitted.
  EXPECT_EQ(run(11, 5).second, a.second);
  // Spread over the whole range, not stuck at one value.
  const auto [lo, hi] = std::minmax_element(a.first.begin(), a.first.end());
  EXPECT_GT(*hi - *lo, 40.0f);
}

// The emission, update and drawing formulas written out plainly, to check
// the system's worked-out forms against: a new particle draws its life
// first (one born without life draws nothing more), then each value that
// has a variance in a fixed order, uniform over base +- variance; a value
// without one is its base and draws nothing. Every value must come out the
// same for each mode, position type, spin and transform below.
struct Emitter {
  ParticleSystem::Mode mode = ParticleSystem::Mode::GRAVITY;
  ParticleSystem::PositionType type = ParticleSystem::PositionType::FREE;
  Vec2 source{3, -2}, posVar{20, 10}, gravity{0, -30};
  float life = 2, lifeVar = 0.5f, speed = 40, speedVar = 20, angle = 90, angleVar = 60;
  float radial = 5, radialVar = 3, tangential = -4, tangentialVar = 2;
  float startSize = 12, startSizeVar = 4, endSize = 3, endSizeVar = 2;
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  engine::Color4F startColor{0.9f, 0.5f, 0.2f, 1}, startColorVar{0.1f, 0.3f, 0.2f, 0};
  engine::Color4F endColor{0.2f, 0.1f, 0.0f, 0.3f}, endColorVar{0.1f, 0.1f, 0.05f, 0.2f};
  float startRadius = 40, startRadiusVar = 10, endRadius = 5, endRadiusVar = 2;
  float rotate = 120, rotateVar = 30;

  void apply(ParticleSystem& s) const {
    s.setEmitterMode(mode);
    s.setPositionType(type);
    s.setSourcePosition(source);
    s.setPosVar(posVar);
    s.setGravity(gravity);
    s.setLife(life);
    s.setLifeVar(lifeVar);
    s.setSpeed(speed);
    s.setSpeedVar(speedVar);
    s.setAngle(angle);
    s.setAngleVar(angleVar);
    s.setRadialAccel(radial);
    s.setRadialAccelVar(radialVar);
    s.setTangentialAccel(tangential);
    s.setTangentialAccelVar(tangentialVar);
    s.setStartSize(startSize);
    s.setStartSizeVar(startSizeVar);
    s.setEndSize(endSize);
    s.setEndSizeVar(endSizeVar);
    s.setStartSpin(startSpin);
    s.setStartSpinVar(startSpinVar);
    s.setEndSpin(endSpin);
    s.setEndSpinVar(endSpinVar);
    s.setStartColor(startColor);
    s.setStartColorVar(startColorVar);
    s.setEndColor(endColor);
    s.setEndColorVar(endColorVar);
    s.setStartRadius(startRadius);
    s.setStartRadiusVar(startRadiusVar);
    s.setEndRadius(endRadius);
    s.setEndRadiusVar(endRadiusVar);
    s.setRotatePerSecond(rotate);
    s.setRotatePerSecondVar(rotateVar);
  }
};

struct Reference {
  const Emitter& e;
  uint32_t random;
  // base + variance * (a draw uniform in [-1, 1)), from the top 24 bits of
  // the linear congruential generator x * 1664525 + 1013904223 (mod 2^32);
  // nothing drawn without a variance.
  float spread(float base, float variance) {
    if (variance == 0) return base;
    random = random * 1664525u + 1013904223u;
    const uint32_t x = random;
    return (base - variance) + variance * (2.0f / 16777216.0f) * float(x >> 8);
  }
  static float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
  static uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

  // False for a particle born without life (it dies in its first update).
  bool init(ParticleSystem::Particle& p, Vec2 origin, Vec2 nodePosition) {
    const bool gravity = e.mode == ParticleSystem::Mode::GRAVITY;
    p = ParticleSystem::Particle{};
    p.timeToLive = std::max(0.0f, spread(e.life, e.lifeVar));
    if (p.timeToLive <= 0) return false;
    const float ttl = p.timeToLive;
    // One draw per statement: the order of the draws is the order written.
    p.pos.x = spread(e.source.x, e.posVar.x);
    p.pos.y = spread(e.source.y, e.posVar.y);
    float start[4], end[4];
    const float startBase[4] = {e.startColor.r, e.startColor.g, e.startColor.b, e.startColor.a};
    const float startVar[4] = {e.startColorVar.r, e.startColorVar.g, e.startColorVar.b, e.startColorVar.a};
    const float endBase[4] = {e.endColor.r, e.endColor.g, e.endColor.b, e.endColor.a};
    const float endVar[4] = {e.endColorVar.r, e.endColorVar.g, e.endColorVar.b, e.endColorVar.a};
    for (int k = 0; k < 4; ++k) start[k] = clamp01(spread(startBase[k], startVar[k]));
    for (int k = 0; k < 4; ++k) end[k] = clamp01(spread(endBase[k], endVar[k]));
    p.color = engine::Color4F(start[0], start[1], start[2], start[3]);
    p.deltaColor = engine::Color4F((end[0] - start[0]) / ttl, (end[1] - start[1]) / ttl,
                                   (end[2] - start[2]) / ttl, (end[3] - start[3]) / ttl);
    const float startS = std::max(0.0f, spread(e.startSize, e.startSizeVar));
    p.size = startS;
    if (e.endSize == ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE) {
      p.deltaSize = 0;
    } else {
      const float endS = std::max(0.0f, spread(e.endSize, e.endSizeVar));
      p.deltaSize = (endS - startS) / ttl;
    }
    const float startA = spread(e.startSpin, e.startSpinVar);
    const float endA = spread(e.endSpin, e.endSpinVar);
    p.rotation = startA;
    p.deltaRotation = (endA - startA) / ttl;
    if (e.type == ParticleSystem::PositionType::FREE)
      p.startPos = origin;
    else if (e.type == ParticleSystem::PositionType::RELATIVE)
      p.startPos = nodePosition;
    else
      p.startPos = Vec2();
    const float a = engine::degToRad(spread(e.angle, e.angleVar));
    if (gravity) {
      const float s = spread(e.speed, e.speedVar);
      p.dir = Vec2(engine::exact::cos(a) * s, engine::exact::sin(a) * s);
      p.radialAccel = spread(e.radial, e.radialVar);
      p.tangentialAccel = spread(e.tangential, e.tangentialVar);
    } else {
      const float startR = spread(e.startRadius, e.startRadiusVar);
      p.radius = startR;
      if (e.endRadius == ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS) {
        p.deltaRadius = 0;
      } else {
        const float endR = spread(e.endRadius, e.endRadiusVar);
        p.deltaRadius = (endR - startR) / ttl;
      }
      p.angle = a;
      p.degreesPerSecond = engine::degToRad(spread(e.rotate, e.rotateVar));
    }
    return true;
  }

  // The update of the live particles (emission aside).
  static void update(std::vector<ParticleSystem::Particle>& ps, int& count, const Emitter& e, float dt) {
    int i = 0;
    while (i < count) {
      ParticleSystem::Particle& p = ps[size_t(i)];
      p.timeToLive -= dt;
      if (p.timeToLive > 0) {
        if (e.mode == ParticleSystem::Mode::GRAVITY) {
          Vec2 accel = e.gravity;
          if (p.radialAccel != 0 || p.tangentialAccel != 0) {
            Vec2 radial;
            const float len = p.pos.length();
            if (len > 0) radial = p.pos / len;
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            accel = radial * p.radialAccel + tangential + e.gravity;
          }
          p.dir = p.dir + accel * dt;
          p.pos = p.pos + p.dir * dt;
        } else {
          p.angle += p.degreesPerSecond * dt;
          p.radius += p.deltaRadius * dt;
          p.pos = Vec2(-engine::exact::cos(p.angle) * p.radius, -engine::exact::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
      } else {
        if (i != count - 1) p = ps[size_t(count - 1)];
        --count;
      }
    }
  }

  // One particle's corners and colour under the node's transform t.
  static void draw(const ParticleSystem::Particle& p, ParticleSystem::PositionType type,
                   const engine::Affine& t, Vec2 nodeNow, float opacity, Vec2 verts[4],
                   engine::Color4B& color) {
    const engine::Affine toLocal = t.inverse();
    Vec2 c = p.pos;
    if (type == ParticleSystem::PositionType::FREE)
      c = c + toLocal.apply(p.startPos);
    else if (type == ParticleSystem::PositionType::RELATIVE)
      c = c - (nodeNow - p.startPos);
    const float h = p.size * 0.5f;
    if (p.rotation == 0) {
      const float cx0 = c.x - h, cx1 = c.x + h, cy0 = c.y - h, cy1 = c.y + h;
      const float ax0 = t.a * cx0, ax1 = t.a * cx1, bx0 = t.b * cx0, bx1 = t.b * cx1;
      const float cy0c = t.c * cy0, cy1c = t.c * cy1, dy0 = t.d * cy0, dy1 = t.d * cy1;
      verts[0] = Vec2(ax0 + cy0c + t.tx, bx0 + dy0 + t.ty);
      verts[1] = Vec2(ax1 + cy0c + t.tx, bx1 + dy0 + t.ty);
      verts[2] = Vec2(ax1 + cy1c + t.tx, bx1 + dy1 + t.ty);
      verts[3] = Vec2(ax0 + cy1c + t.tx, bx0 + dy1 + t.ty);
    } else {
      const float r = engine::degToRad(-p.rotation);
      const float cr = engine::exact::cos(r), sr = engine::exact::sin(r);
      auto corner = [&](float x, float y) {
        return t.apply(Vec2(c.x + x * cr - y * sr, c.y + x * sr + y * cr));
      };
      verts[0] = corner(-h, -h);
      verts[1] = corner(h, -h);
      verts[2] = corner(h, h);
      verts[3] = corner(-h, h);
    }
    const float alpha = p.color.a * opacity;
    color = engine::Color4B(toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(alpha));
  }
};

std::vector<float> fieldsOf(const ParticleSystem::Particle& p) {
  return {p.pos.x,      p.pos.y,       p.startPos.x,      p.startPos.y,    p.color.r,          p.color.g,
          p.color.b,    p.color.a,     p.deltaColor.r,    p.deltaColor.g,  p.deltaColor.b,     p.deltaColor.a,
          p.size,       p.deltaSize,   p.rotation,        p.deltaRotation, p.timeToLive,       p.dir.x,
          p.dir.y,      p.radialAccel, p.tangentialAccel, p.angle,         p.degreesPerSecond, p.radius,
          p.deltaRadius};
}

void expectSameParticle(const ParticleSystem::Particle& a, const ParticleSystem::Particle& b, int i) {
  const std::vector<float> fa = fieldsOf(a), fb = fieldsOf(b);
  for (size_t f = 0; f < fa.size(); ++f) EXPECT_EQ(fa[f], fb[f]) << "particle " << i << " field " << f;
}

TEST_F(ParticleTest, ParticlesAndTheirCornersAreTheNumbersTheWrittenOutFormulasGive) {
  using PT = ParticleSystem::PositionType;
  struct Case {
    const char* name;
    ParticleSystem::Mode mode;
    PT type;
    float spin, endSize;
    bool pull;  // radial and tangential acceleration
    float angleVar = 60;
    float life = 2, lifeVar = 0.5f;  // at 1 +- 1.5, a sixth are born without life
  };
  const Case cases[] = {
      {"gravity free", ParticleSystem::Mode::GRAVITY, PT::FREE, 0, 3, true},
      {"gravity free, no pull", ParticleSystem::Mode::GRAVITY, PT::FREE, 0, 3, false},
      {"gravity relative, spinning", ParticleSystem::Mode::GRAVITY, PT::RELATIVE, 40, 3, true},
      {"gravity grouped, size kept", ParticleSystem::Mode::GRAVITY, PT::GROUPED, 0,
       ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE, false},
      {"radius free, spinning", ParticleSystem::Mode::RADIUS, PT::FREE, -25, 3, true},
      {"radius grouped", ParticleSystem::Mode::RADIUS, PT::GROUPED, 0, 3, false},
      {"gravity free, one direction", ParticleSystem::Mode::GRAVITY, PT::FREE, 0, 3, false, 0},
      {"gravity free, some born without life", ParticleSystem::Mode::GRAVITY, PT::FREE, 0, 3, true, 60, 1,
       1.5f},
      {"radius relative, some born without life", ParticleSystem::Mode::RADIUS, PT::RELATIVE, 10, 3, false,
       60, 1, 1.5f},
  };
  // The parent's transform: a move alone (the path without products, a
  // negative zero included), a scale, a turn and a skew.
  engine::Affine move, scaled, turned, skewed;
  move.tx = 120.5f;
  move.ty = -33.25f;
  move.b = -0.0f;
  scaled = move;
  scaled.a = 2;
  scaled.d = 0.5f;
  turned.a = 0.8f;
  turned.b = -0.6f;
  turned.c = 0.6f;
  turned.d = 0.8f;
  turned.tx = 40;
  skewed.b = 0.3f;
  skewed.c = -0.2f;
  skewed.tx = -7;
  const engine::Affine parents[] = {move, scaled, turned, skewed};
  constexpr int kTotal = 40;
  for (const Case& c : cases) {
    Emitter e;
    e.mode = c.mode;
    e.type = c.type;
    e.startSpin = c.spin;
    e.startSpinVar = c.spin / 2;
    e.endSpin = -c.spin;
    e.endSpinVar = c.spin / 3;
    e.endSize = c.endSize;
    e.angleVar = c.angleVar;
    e.life = c.life;
    e.lifeVar = c.lifeVar;
    if (!c.pull) e.radial = e.radialVar = e.tangential = e.tangentialVar = 0;
    for (const engine::Affine& parent : parents) {
      engine::seedGameRand(31);
      Reference ref{e, uint32_t(engine::gameRand()) * 2654435761u | 1u};
      engine::seedGameRand(31);
      ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(kTotal);
      e.apply(*p);
      p->setEmissionRate(std::numeric_limits<float>::infinity());
      p->setTexture("dot.png");
      p->setPosition(15, 25);
      // The emitter in a parent with the transform under test: FREE
      // particles start at the emitter's point in the world.
      engine::RefPtr<engine::Node> holder(engine::Node::create());
      holder->addChild(p);
      p->update(0);
      p->stopSystem();  // one burst, then the pool runs down
      const Vec2 origin = p->getNodeToWorldTransform().apply(Vec2(0, 0));
      // Those born without life take no slot: the others are packed in
      // the order they were born.
      std::vector<ParticleSystem::Particle> expected;
      for (int i = 0; i < kTotal; ++i) {
        ParticleSystem::Particle q;
        if (ref.init(q, origin, p->getPosition())) expected.push_back(q);
      }
      EXPECT_EQ(expected.size() < size_t(kTotal), c.life < c.lifeVar) << c.name;
      EXPECT_EQ(p->getEmittedCount(), unsigned(kTotal)) << c.name;
      // The emitting update's own pass, of no time.
      int count = int(expected.size());
      Reference::update(expected, count, e, 0);
      ASSERT_EQ(count, int(expected.size())) << c.name;
      ASSERT_EQ(p->getParticleCount(), count) << c.name;
      for (int i = 0; i < count; ++i) expectSameParticle(p->particles()[size_t(i)], expected[size_t(i)], i);
      // Moved on for two seconds: some die and the pool is packed.
      for (int f = 0; f < 120; ++f) {
        p->update(kFrame);
        Reference::update(expected, count, e, kFrame);
      }
      ASSERT_EQ(p->getParticleCount(), count) << c.name;
      ASSERT_LT(count, kTotal) << c.name;
      ASSERT_GT(count, 0) << c.name;
      for (int i = 0; i < count; ++i) expectSameParticle(p->particles()[size_t(i)], expected[size_t(i)], i);
      // Drawn under the parent's transform, after the emitter moved, partly
      // faded.
      p->setPosition(60, -10);
      p->setOpacity(200);
      ASSERT_EQ(p->getDisplayedOpacity(), 200);
      const engine::Affine t = parent * p->getNodeToParentTransform();
      engine::DrawList list;
      engine::Renderer renderer(list);
      p->draw(renderer, t);
      ASSERT_EQ(list.commands.size(), size_t(count)) << c.name;
      for (int i = 0; i < count; ++i) {
        Vec2 verts[4];
        engine::Color4B color;
        Reference::draw(expected[size_t(i)], c.type, t, p->getPosition(), 200 / 255.0f, verts, color);
        const engine::DrawCommand& q = list.commands[size_t(i)];
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(q.verts[k].x, verts[k].x) << c.name << " particle " << i << " corner " << k;
          EXPECT_EQ(q.verts[k].y, verts[k].y) << c.name << " particle " << i << " corner " << k;
        }
        EXPECT_EQ(q.color, color) << c.name << " particle " << i;
      }
    }
  }
}

TEST_F(ParticleTest, BadCountGivesNoSystem) {
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(0), nullptr);
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(-3), nullptr);
  EXPECT_TRUE(logged("particle.count"));
}

}  // namespace
}  // namespace flaktest
