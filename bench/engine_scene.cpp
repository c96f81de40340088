/*
 * Builds a repeatable, busy scene from a seed and two sets of counts. The random generator is
 * seeded first, then sprites, labels and particle emitters are added in that order, with z orders
 * that put emitters above sprites and labels on top. Motion comes from endless actions and from
 * interval timers that bump one shared tick counter. Any piece that cannot be made ends the build
 * with nullptr.
 */
#include "bench/engine_scene.h"

#include <cstdlib>
#include <string>

#include "engine/action.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/particle.h"
#include "engine/sprite.h"

namespace flakbench {

namespace {

// Shared by the timers of all sprites and set back to zero by each build, so a caller measuring a
// span of frames takes the difference of two readings.
long g_ticks = 0;

// The pictures a busy battle frame shows (helicopters and their parts,
// shells, bullets, rockets, wrecks, pilots' limbs, stones, the cannon, the
// HUD), about forty textures as the real frame has.
const char* const kPictures[] = {
    "helibody.png",   "helibladel.png",   "heliblader.png", "heligun.png",  "helipropeller.png",
    "bulletc1.png",   "bulletc2.png",     "bulletc3.png",   "bulleth1.png", "rocket.png",
    "rocket2.png",    "wreck1.png",       "wreck2.png",     "wreck3.png",   "wreck4.png",
    "wreck5.png",     "pilot.png",        "phead1.png",     "pbody1.png",   "parmleft1.png",
    "parmright1.png", "plegright1.png",   "stone1.png",     "stone2.png",   "cannondown.png",
    "cannonup.png",   "cannonshield.png", "fire.png",       "expose.png",   "redball.png",
    "star.png",       "small_dot.png",    "big_dot.png",    "prop1.png",    "prop2.png",
    "prop3.png",      "prop4.png",        "hp_board.png",   "life_bg.png",  "lifeline.png",
    "pauseNormal.png"};
constexpr int kPictureCount = int(sizeof(kPictures) / sizeof(kPictures[0]));

// Takes one number from the shared game generator per call, so adding, dropping or reordering a
// call changes every random value after it. A draw at half the maximum turns (60, 640) into 350.
float frand(float lo, float hi) {
  return lo + (hi - lo) * float(engine::gameRand()) / float(engine::kGameRandMax);
}

engine::ParticleSystemQuad* makeEmitter(int i, int total) {
  engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::createWithTotalParticles(total);
  if (!p) return nullptr;
  p->setDuration(engine::ParticleSystem::DURATION_INFINITY);
  // Life grows with the index and is the divisor of the emission rate: with 75 particles, emitter
  // 0 lives 0.6 s and emits 125 a second, emitter 5 lives 1.1 s and emits about 68.
  const float life = 0.6f + 0.1f * float(i);
  p->setLife(life);
  p->setLifeVar(0.1f);
  // Emits as fast as particles die, so the pool stays full.
  p->setEmissionRate(float(total) / life);
  p->setSpeed(60 + 10 * float(i));
  p->setSpeedVar(20);
  p->setAngle(90);
  p->setAngleVar(i % 2 ? 180 : 25);
  p->setGravity(engine::Vec2(0, i % 2 ? -80.0f : 30.0f));
  p->setPosVar(engine::Vec2(6, 6));
  p->setStartSize(24);
  p->setStartSizeVar(6);
  p->setEndSize(4);
  p->setStartColor(engine::Color4F(1.0f, 0.7f, 0.3f, 1.0f));
  p->setEndColor(engine::Color4F(0.3f, 0.3f, 0.3f, 0.0f));
  p->setTexture(i % 2 ? "small_dot.png" : "fire.png");
  // Parity picks the texture and the remainder by 3 picks the blend, so both textures occur with
  // both blends; of six emitters, 2 and 5 are not additive.
  p->setBlendAdditive(i % 3 != 2);
  p->setPosition(120.0f + 150.0f * float(i), 330.0f + 40.0f * float(i % 3));
  return p;
}

}  // namespace

long engineSceneTimerTicks() { return g_ticks; }

engine::Scene* buildEngineScene(const EngineSceneCounts& counts, unsigned seed) {
  engine::seedGameRand(seed);
  g_ticks = 0;
  engine::Scene* scene = engine::Scene::create();
  if (!scene) return nullptr;

  // The first two sprites are the battle's backdrop and ground; the rest
  // cycle through the battle pictures.
  for (int i = 0; i < counts.sprites; ++i) {
    // Sprite 2 takes the first of the 41 pictures and sprite 43 starts the list again.
    const char* name = i == 0   ? "background_game.png"
                       : i == 1 ? "ground.png"
                                : kPictures[(i - 2) % kPictureCount];
    engine::Sprite* s = engine::Sprite::create(name);
    if (!s || !s->hasTexture()) {
      engine::logWarning("asset.unreadable", "bench: cannot load picture %s", name);
      return nullptr;
    }
    // Backdrop and ground get z -2 and -1, below the 0 to 3 of the others, and stay still.
    if (i < 2) {
      s->setAnchorPoint(engine::Vec2(0, 0));
      s->setPosition(0, 0);
      scene->addChild(s, -2 + i);
      continue;
    }
    s->setPosition(frand(0, 960), frand(60, 640));
    s->setRotation(frand(-180, 180));
    s->setScale(frand(0.8f, 1.3f));
    scene->addChild(s, i % 4);
    const float t = frand(0.5f, 2.0f);
    // The second move undoes the first in the same time, so a sprite swings about its start and
    // never drifts away.
    const engine::Vec2 d(frand(-60, 60), frand(-40, 40));
    s->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(t, d), engine::MoveBy::create(t, engine::Vec2(-d.x, -d.y))})));
    if (i % 2 == 0)
      s->runAction(engine::RepeatForever::create(engine::RotateBy::create(frand(0.5f, 3.0f), 360)));
    if (i % 5 == 0)
      s->runAction(engine::RepeatForever::create(
          engine::Sequence::create({engine::FadeTo::create(0.4f, 90), engine::FadeTo::create(0.4f, 255)})));
    // Sprites 10, 20 and so on to 490 qualify at the default count, 49 timers in all. The callback
    // keeps a bare pointer to its sprite, so it must not run once that sprite is gone.
    if (i % 10 == 0) {
      // An interval timer like the battle's spawners and reloads.
      s->schedule(
          [s](float) {
            ++g_ticks;
            s->setFlippedX(!s->isFlippedX());
          },
          0.1f, "tick");
    }
  }

  for (int i = 0; i < counts.labels; ++i) {
    engine::Label* l =
        engine::Label::createWithTTF("Wave " + std::to_string(i + 1) + "  x" + std::to_string(1000 + 37 * i),
                                     "fonts/space.ttf", float(18 + i % 4 * 6));
    if (!l) {
      engine::logWarning("text.render", "bench: cannot make label %d", i);
      return nullptr;
    }
    // Six columns, with integer division giving the row: label 29 lands at x 880, y 200.
    l->setPosition(80.0f + 160.0f * float(i % 6), 600.0f - 100.0f * float(i / 6));
    scene->addChild(l, 10);
    if (i % 3 == 0)
      l->runAction(engine::RepeatForever::create(engine::Sequence::create(
          {engine::ScaleTo::create(0.3f, 1.2f), engine::ScaleTo::create(0.3f, 1.0f)})));
  }

  for (int i = 0; i < counts.particleSystems; ++i) {
    engine::ParticleSystemQuad* p = makeEmitter(i, counts.particlesEach);
    if (!p) return nullptr;
    scene->addChild(p, 5);
  }
  return scene;
}

}  // namespace flakbench
