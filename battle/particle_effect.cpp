/*
 * Holds the four battle effects as constant rows, and the one routine that copies a row into a
 * particle system. apply sets texture, motion, life, sizes, colours and blending, but reads the
 * particle count from the system itself, so the system must have its total before the call.
 */
#include "battle/particle_effect.h"

#include <limits>

#include "engine/director.h"

namespace effects {

using engine::Color4F;
using engine::Vec2;

// clang-format off
const ParticleEffectParams kLittleExplosion = {
    .texture = "expose.png", .duration = 0.03f, .gravity = Vec2(2, -10),
    .radialAccel = 0, .radialAccelVar = 0, .speed = 10, .speedVar = 20, .angle = 0, .angleVar = 360,
    .posVar = Vec2(25, 25), .life = 0, .lifeVar = 1,
    .startSize = 64, .startSizeVar = 64, .endSize = 48, .endSizeVar = 64,
    .startColor = Color4F(1, 1, 1, 1), .startColorVar = Color4F(0, 0, 0, 0.2f),
    .endColor = Color4F(1, 1, 1, 0.5f), .endColorVar = Color4F(0, 0, 0, 0),
    .blend = BlendChoice::AlphaBlend};

// The base life is 0, so a particle's life comes from the variance alone, at most 0.3 seconds,
// while it grows from about 10 to about 36.
const ParticleEffectParams kLittleSmoke = {
    .texture = "fire.png", .duration = 0.2f, .gravity = Vec2(1.15f, 1.58f),
    .radialAccel = 0, .radialAccelVar = 0, .speed = 24, .speedVar = 10, .angle = 90, .angleVar = 360,
    .posVar = Vec2(5, 5), .life = 0, .lifeVar = 0.3f,
    .startSize = 10, .startSizeVar = 2, .endSize = 36, .endSizeVar = 6,
    .startColor = Color4F(0.8f, 0.1f, 0, 1), .startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0),
    .endColor = Color4F(1, 0.3f, 0.2f, 1), .endColorVar = Color4F(0, 0, 0, 0),
    .blend = BlendChoice::AdditiveOn};

// With posVar at 0 all particles leave from one point; they shrink from 8 to 0 while gravity pulls
// them down.
const ParticleEffectParams kBloodExplosion = {
    .texture = "redball.png", .duration = 0.03f, .gravity = Vec2(0, -50),
    .radialAccel = 0, .radialAccelVar = 0, .speed = 100, .speedVar = 60, .angle = 0, .angleVar = 360,
    .posVar = Vec2(0, 0), .life = 0, .lifeVar = 1,
    .startSize = 8, .startSizeVar = 0, .endSize = 0, .endSizeVar = 0,
    .startColor = Color4F(1, 1, 1, 1), .startColorVar = Color4F(0, 0, 0, 0.2f),
    .endColor = Color4F(1, 1, 1, 0.5f), .endColorVar = Color4F(0, 0, 0, 0),
    .blend = BlendChoice::AlphaBlend};

// The one row with a base life above 0, so its emission rate is finite: a total of 20 particles
// gives 20 / 0.5 = 40 a second.
const ParticleEffectParams kTailSmoke = {
    .texture = "fire.png", .duration = -1.0f, .gravity = Vec2(0, 0),
    .radialAccel = 0, .radialAccelVar = 0, .speed = 30, .speedVar = 10, .angle = 90, .angleVar = 0,
    .posVar = Vec2(5, 0), .life = 0.5f, .lifeVar = 0.05f,
    .startSize = 16, .startSizeVar = 4, .endSize = 16, .endSizeVar = 6,
    .startColor = Color4F(0.8f, 0.8f, 0.8f, 1), .startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0),
    .endColor = Color4F(0, 0, 0, 1), .endColorVar = Color4F(0, 0, 0, 0),
    .blend = BlendChoice::AdditiveOff};
// clang-format on

void apply(engine::ParticleSystem& s, const ParticleEffectParams& p) {
  s.setTexture(p.texture);
  s.setDuration(p.duration);
  // The mode is chosen before gravity, radial acceleration and speed, because those values belong
  // to gravity mode.
  s.setEmitterMode(engine::ParticleSystem::Mode::GRAVITY);
  s.setGravity(p.gravity);
  s.setRadialAccel(p.radialAccel);
  s.setRadialAccelVar(p.radialAccelVar);
  s.setSpeed(p.speed);
  s.setSpeedVar(p.speedVar);
  s.setAngle(p.angle);
  s.setAngleVar(p.angleVar);
  // Only a starting place. Users must set their own position after initialisation, or this line
  // overwrites it.
  s.setPosition(engine::Director::getInstance()->getWinSize().width / 2.0f, 0.0f);
  s.setPosVar(p.posVar);
  s.setLife(p.life);
  s.setLifeVar(p.lifeVar);
  s.setStartSize(p.startSize);
  s.setStartSizeVar(p.startSizeVar);
  s.setEndSize(p.endSize);
  s.setEndSizeVar(p.endSizeVar);
  s.setStartColor(p.startColor);
  s.setStartColorVar(p.startColorVar);
  s.setEndColor(p.endColor);
  s.setEndColorVar(p.endColorVar);
  // Rate after life: a base life of 0 makes the rate infinite, which is
  // what turns the three bursts into a single first-update burst.
  s.setEmissionRate(p.life > 0.0f ? static_cast<float>(s.getTotalParticles()) / p.life
                                  : std::numeric_limits<float>::infinity());
  // There is no default case: a new BlendChoice without a branch here would leave the system's
  // blending as it was.
  switch (p.blend) {
    case BlendChoice::AlphaBlend:
      s.setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
      break;
    case BlendChoice::AdditiveOn:
      s.setBlendAdditive(true);
      break;
    case BlendChoice::AdditiveOff:
      s.setBlendAdditive(false);
      break;
  }
}

}  // namespace effects
