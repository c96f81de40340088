#pragma once
// The four battle effects: their parameters as rows of data, the one routine
// that loads a row into a particle system, and the one effect class that
// does so, under each effect's own name. Users place an effect, restart it
// with resetSystem() and add it to a layer.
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

// A quad particle system in gravity mode loaded with its row of the table.
// Each row is a type of its own, so a node tells which effect it is by
// dynamic_cast.
template <const ParticleEffectParams& Row>
class ParticleEffect : public engine::ParticleSystemQuad {
 public:
  // Constructed, initialised with that many particles and autoreleased;
  // null when initialisation fails (a count below 1).
  static ParticleEffect* create(int totalParticles) {
    return engine::make(new ParticleEffect(), &ParticleEffect::initWithTotalParticles, totalParticles);
  }
  [[nodiscard]] bool initWithTotalParticles(int numberOfParticles) override {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    effects::apply(*this, Row);
    return true;
  }

 protected:
  ParticleEffect() = default;
};

using littleExplosion = ParticleEffect<effects::kLittleExplosion>;
using littleSmoke = ParticleEffect<effects::kLittleSmoke>;
using bloodExplosion = ParticleEffect<effects::kBloodExplosion>;
using tailSmoke = ParticleEffect<effects::kTailSmoke>;
