// A warm frame allocates nothing: sprites, labels and particle systems in a
// running scene, counted with a replacement global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/particle.h"
#include "engine/sprite.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/counting_new.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

// Every sprite, sound and label asks for its file's full path; a name asked
// for before is answered without a disk check or an allocation.
TEST_F(EngineFixture, ARepeatedPathLookupAllocatesNothing) {
  const std::string res = tempDir() + "/res";
  ScopedResourceRoot root(res);
  writePicture(res, "ipad/a-rather-long-picture-name.png", 4, 4, engine::Color4B(255, 255, 255, 255));
  engine::FileUtils* fu = engine::FileUtils::getInstance();
  fu->setSearchPaths({"iphone", "ipad"});
  const std::string want = res + "/ipad/a-rather-long-picture-name.png";
  ASSERT_EQ(fu->fullPathForFilename("a-rather-long-picture-name.png"), want);
  const std::string name = "a-rather-long-picture-name.png";
  int wrong = 0;
  long calls = newCallsDuring([&] {
    for (int i = 0; i < 10; ++i) {
      if (fu->fullPathForFilename(name) != want || !fu->isFileExist("a-rather-long-picture-name.png"))
        ++wrong;
    }
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(wrong, 0);
  // The first lookup of a name does allocate (the counter sees it).
  writePicture(res, "ipad/another-rather-long-name.png", 4, 4, engine::Color4B(255, 255, 255, 255));
  calls = newCallsDuring([&] { EXPECT_TRUE(fu->isFileExist("another-rather-long-name.png")); });
  EXPECT_GT(calls, 0);
}

TEST_F(EngineFixture, SteadyFramesAllocateNothing) {
  // The counter itself must see allocations, or a zero below means nothing.
  ASSERT_GT(newCallsDuring([] { engine::Node::create(); }), 0);

  const std::string res = tempDir() + "/res";
  const std::string font = engine::FileUtils::getInstance()->fullPathForFilename("fonts/space.ttf");
  ScopedResourceRoot root(res);
  writePicture(res, "ipad/white.png", 16, 16, engine::Color4B(255, 255, 255, 255));
  if (!font.empty()) {
    std::filesystem::create_directories(res + "/fonts");
    std::filesystem::copy_file(font, res + "/fonts/space.ttf");
  }
  engine::seedGameRand(3);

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
  // Some sprites lie wholly outside the window (left out of the draw list).
  for (int i = 0; i < 20; ++i) {
    engine::Sprite* s = engine::Sprite::create("white.png");
    s->setPosition(-100.0f - 30 * float(i), 1000);
    scene->addChild(s);
  }
  // The labels go round a few texts, a new one every frame, as a counter
  // or a score pop-up does: each text is shaped once and kept.
  static const std::string kTexts[] = {"100", "250", "+50", "x2", "GO!"};
  std::vector<engine::Label*> counters;
  for (int i = 0; i < 4; ++i) {
    engine::Label* l = engine::Label::createWithTTF(kTexts[0], "fonts/space.ttf", 30);
    l->setPosition(600, 100.0f + 80 * float(i));
    scene->addChild(l, 5);
    counters.push_back(l);
  }
  int frame = 0;
  scene->schedule(
      [&counters, &frame](float) {
        ++frame;
        for (size_t i = 0; i < counters.size(); ++i) counters[i]->setString(kTexts[(size_t(frame) + i) % 5]);
      },
      0, "counters");
  engine::Director::getInstance()->runWithScene(scene);
  runFrames(120);  // warm: pools full, draw list grown, label textures made

  EXPECT_EQ(newCallsDuring([this] { runFrames(60); }), 0);
  EXPECT_GT(frame, 170);  // the counters did change every frame
}

}  // namespace
}  // namespace flaktest
