#pragma once
// The parameter table of the four battle effects as data, and the one
// routine that loads a row into a particle system. Each effect class only
// names its row.
#include "engine/particle.h"
#include "engine/types.h"

enum class BlendChoice : uint8_t {
  AlphaBlend,   // explicit (source alpha, one minus source alpha)
  AdditiveOn,   // the engine's additive switch on
  AdditiveOff,  // the engine's additive switch off (premultiplied aware)
};

struct ParticleEffectParams {
  const char* texture;
  float duration;  // seconds; -1 emits for ever
  engine::Vec2 gravity;
  float radialAccel, radialAccelVar;
  float speed, speedVar;
  float angle, angleVar;
  engine::Vec2 posVar;
  float life, lifeVar;
  float startSize, startSizeVar;
  float endSize, endSizeVar;
  engine::Color4F startColor, startColorVar;
  engine::Color4F endColor, endColorVar;
  BlendChoice blend;
};

namespace effects {
extern const ParticleEffectParams kLittleExplosion;
extern const ParticleEffectParams kLittleSmoke;
extern const ParticleEffectParams kBloodExplosion;
extern const ParticleEffectParams kTailSmoke;

// Loads the row into a freshly initialised system: gravity mode, the
// emitter at (window width / 2, 0), emission rate = total / life (a base
// life of 0 gives an infinite rate: the whole count in the first update).
void apply(engine::ParticleSystem& system, const ParticleEffectParams& params);
}  // namespace effects
