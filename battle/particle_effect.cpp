#include "battle/particle_effect.h"

#include <limits>

#include "engine/director.h"

namespace effects {

using engine::Color4F;
using engine::Vec2;

// texture, duration, gravity, radial accel +-, speed +-, angle +-, position
// variance, life +-, start size +-, end size +-, start colour +-, end
// colour +-, blending.
const ParticleEffectParams kLittleExplosion = {
    "expose.png", 0.03f, Vec2(2, -10), 0, 0, 10, 20, 0, 360, Vec2(25, 25), 0, 1, 64, 64, 48, 64,
    Color4F(1, 1, 1, 1), Color4F(0, 0, 0, 0.2f), Color4F(1, 1, 1, 0.5f), Color4F(0, 0, 0, 0),
    BlendChoice::AlphaBlend};

const ParticleEffectParams kLittleSmoke = {
    "fire.png", 0.2f, Vec2(1.15f, 1.58f), 0, 0, 24, 10, 90, 360, Vec2(5, 5), 0, 0.3f, 10, 2, 36, 6,
    Color4F(0.8f, 0.1f, 0, 1), Color4F(0.02f, 0.02f, 0.02f, 0), Color4F(1, 0.3f, 0.2f, 1), Color4F(0, 0, 0, 0),
    BlendChoice::AdditiveOn};

const ParticleEffectParams kBloodExplosion = {
    "redball.png", 0.03f, Vec2(0, -50), 0, 0, 100, 60, 0, 360, Vec2(0, 0), 0, 1, 8, 0, 0, 0,
    Color4F(1, 1, 1, 1), Color4F(0, 0, 0, 0.2f), Color4F(1, 1, 1, 0.5f), Color4F(0, 0, 0, 0),
    BlendChoice::AlphaBlend};

const ParticleEffectParams kTailSmoke = {
    "fire.png", -1.0f, Vec2(0, 0), 0, 0, 30, 10, 90, 0, Vec2(5, 0), 0.5f, 0.05f, 16, 4, 16, 6,
    Color4F(0.8f, 0.8f, 0.8f, 1), Color4F(0.02f, 0.02f, 0.02f, 0), Color4F(0, 0, 0, 1), Color4F(0, 0, 0, 0),
    BlendChoice::AdditiveOff};

void apply(engine::ParticleSystem& s, const ParticleEffectParams& p) {
  s.setTexture(p.texture);
  s.setDuration(p.duration);
  s.setEmitterMode(engine::ParticleSystem::Mode::GRAVITY);
  s.setGravity(p.gravity);
  s.setRadialAccel(p.radialAccel);
  s.setRadialAccelVar(p.radialAccelVar);
  s.setSpeed(p.speed);
  s.setSpeedVar(p.speedVar);
  s.setAngle(p.angle);
  s.setAngleVar(p.angleVar);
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
