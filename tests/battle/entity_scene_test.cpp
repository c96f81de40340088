// A test scene with three helicopters in formation, a pilot mid-fall and
// one of each effect, stepped like a battle and drawn by the headless
// backend. Set FLAK_SCREENSHOT_DIR to keep the picture
// (battle_entities.png); otherwise it goes to the test's temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_world.h"
#include "battle/helicopter.h"
#include "battle/particle_effect.h"
#include "battle/pilot.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "physics/physics.h"
#include "tests/support/game_fixture.h"

namespace {

class EntitySceneTest : public flaktest::GameFixture {};

TEST_F(EntitySceneTest, HelicoptersPilotAndEffectsAreDrawnWhereTheyBelong) {
  engine::seedGameRand(11);
  engine::Director* director = engine::Director::getInstance();
  const engine::Size win = director->getWinSize();
  ASSERT_EQ(win, engine::Size(960, 640));

  engine::Scene* scene = engine::Scene::create();
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer, 5);
  BattleWorld bw;
  ASSERT_TRUE(bw.init(win));

  // A formation of three as the spawner makes it, already on screen.
  const float h = win.height;
  const engine::Vec2 starts[] = {{200, 300}, {216, 300 + 0.13f * h}, {200, 300 + 0.26f * h}};
  std::vector<Helicopter*> helis;
  for (const engine::Vec2& p : starts) {
    Helicopter* heli = bw.addHelicopter(layer, p, 1, 2.0f, 2.0f);
    ASSERT_NE(heli, nullptr);
    heli->setGunRotation(35);
    helis.push_back(heli);
  }

  Pilot* pilot = Pilot::create(bw.world(), {620, 420}, 0);
  const bool havePilotPictures = pilot != nullptr;
  if (pilot) {
    layer->addChild(pilot);
    for (Box2DSprite* part : pilot->getParts()) layer->addChild(part);
    pilot->setVisible(false);
  }

  engine::ParticleSystem* explosion = littleExplosion::create(30);
  engine::ParticleSystem* smoke = littleSmoke::create(15);
  engine::ParticleSystem* blood = bloodExplosion::create(75);
  engine::ParticleSystem* trail = tailSmoke::create(15);
  ASSERT_TRUE(explosion && smoke && blood && trail);
  const std::pair<engine::ParticleSystem*, engine::Vec2> effects[] = {
      {explosion, {380, 330}}, {smoke, {760, 480}}, {blood, {640, 390}}, {trail, {820, 160}}};
  for (auto& [fx, at] : effects) {
    fx->setPosition(at);
    layer->addChild(fx, 10);
  }

  // The battle's frame order in miniature: step, then every body's sync
  // and the rotor animation.
  layer->schedule(
      [&bw, &helis](float dt) {
        bw.step(dt);
        for (b2Body* b = bw.world()->GetBodyList(); b; b = b->GetNext())
          if (engine::Node* s = physics::spriteOf(b)) bw.sync(b, s);
        for (Helicopter* heli : helis) heli->updateHelicopter();
      },
      0, "step");
  director->runWithScene(scene);
  // Restart the bursts as the battle does when it plays one, so they are
  // mid-burst in the picture.
  runFrames(1);
  explosion->resetSystem();
  smoke->resetSystem();
  blood->resetSystem();
  runFrames(8);  // a pilot about 0.15 s into its fall

  // Placement: helicopters flew level to the right, the formation intact.
  for (size_t i = 0; i < helis.size(); ++i) {
    EXPECT_GT(helis[i]->getPositionX(), starts[i].x + 10) << i;
    EXPECT_NEAR(helis[i]->getPositionY(), starts[i].y, 0.5f) << i;
    EXPECT_FLOAT_EQ(helis[i]->getRotation(), 0.0f) << i;
  }
  if (havePilotPictures) {
    for (Box2DSprite* part : pilot->getParts()) {
      EXPECT_LT(part->getPositionY(), 460.0f);
      EXPECT_GT(part->getPositionY(), 300.0f) << "still in the air";
    }
  }
  for (auto& [fx, at] : effects) {
    EXPECT_EQ(fx->getPosition(), at);
    EXPECT_GT(fx->getParticleCount(), 0);
  }

  // What was drawn: each helicopter's fuselage, every visible pilot part and
  // the four effects, when their pictures are there to draw.
  std::set<const void*> drawn;
  for (const engine::DrawCommand& c : director->lastDrawList().commands) drawn.insert(c.node);
  auto fu = engine::FileUtils::getInstance();
  if (fu->isFileExist("helibody.png")) {
    for (Helicopter* heli : helis) EXPECT_TRUE(drawn.count(heli->getBody())) << "a fuselage";
  }
  if (havePilotPictures) {
    for (Box2DSprite* part : pilot->getParts()) EXPECT_TRUE(drawn.count(part)) << part->getFileName();
    EXPECT_FALSE(drawn.count(pilot)) << "the pilot's own sprite is hidden";
  }
  if (fu->isFileExist("expose.png") && fu->isFileExist("fire.png") && fu->isFileExist("redball.png")) {
    for (auto& [fx, at] : effects) EXPECT_TRUE(drawn.count(fx));
  }

  const char* dir = std::getenv("FLAK_SCREENSHOT_DIR");
  const std::string out = std::string(dir && *dir ? dir : tempDir()) + "/battle_entities.png";
  ASSERT_TRUE(backend().savePNG(out));
  int w = 0, hh = 0;
  std::vector<engine::Color4B> px;
  ASSERT_TRUE(engine::HeadlessBackend::readPNG(out, w, hh, px));
  EXPECT_EQ(w, 960);
  EXPECT_EQ(hh, 640);
}

}  // namespace
