// A warm frame allocates nothing: sprites, labels and particle systems in a
// running scene, counted with a replacement global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/particle.h"
#include "engine/sprite.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

// The replacements pair malloc with free on purpose; GCC's inliner reads the
// pair as new/free when optimising.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace flaktest {
namespace {

TEST_F(EngineFixture, SteadyFramesAllocateNothing) {
  const std::string res = tempDir() + "/res";
  const std::string font = engine::FileUtils::getInstance()->fullPathForFilename("fonts/space.ttf");
  ScopedResourceRoot root(res);
  writePicture(res, "ipad/white.png", 16, 16, engine::Color4B(255, 255, 255, 255));
  if (!font.empty()) {
    std::filesystem::create_directories(res + "/fonts");
    std::filesystem::copy_file(font, res + "/fonts/space.ttf");
  }
  std::srand(3);

  engine::Scene* scene = engine::Scene::create();
  for (int i = 0; i < 200; ++i) {
    engine::Sprite* s = engine::Sprite::create("white.png");
    s->setPosition(float(i % 20) * 48, float(i / 20) * 60);
    s->setRotation(float(i));
    scene->addChild(s, i % 3);
  }
  for (int i = 0; i < 10; ++i) {
    engine::Label* l = engine::Label::createWithTTF("label " + std::to_string(i), "fonts/space.ttf", 24);
    l->setPosition(100, 30.0f + 60 * float(i));
    scene->addChild(l, 5);
  }
  for (int i = 0; i < 4; ++i) {
    engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::createWithTotalParticles(75);
    p->setDuration(engine::ParticleSystem::DURATION_INFINITY);
    p->setLife(0.5f);
    p->setLifeVar(0.2f);
    p->setSpeed(40);
    p->setAngleVar(180);
    p->setStartSize(8);
    p->setEndSize(2);
    p->setEmissionRate(150);
    p->setTexture("white.png");
    p->setPosition(200.0f * float(i + 1), 300);
    scene->addChild(p, 4);
  }
  engine::Director::getInstance()->runWithScene(scene);
  runFrames(120);  // warm: pools full, draw list grown, label textures made

  g_allocations = 0;
  g_counting = true;
  runFrames(60);
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
}

}  // namespace
}  // namespace flaktest
