/*
 * Builds a particle system for a caller-chosen particle count, then gives it the kLittleExplosion
 * settings.
 */
#include "battle/little_explosion.h"

#include "battle/particle_effect.h"

littleExplosion* littleExplosion::create(int totalParticles) {
  return engine::make(new littleExplosion(),
                      [&](littleExplosion& system) { return system.initWithTotalParticles(totalParticles); });
}

bool littleExplosion::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  // Comes after the base initialisation, so a failed one returns false with no settings applied.
  effects::apply(*this, effects::kLittleExplosion);
  return true;
}

littleExplosion::~littleExplosion() = default;
