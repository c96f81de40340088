/*
 * A particle system that takes its look from effects::kBloodExplosion, applied only once the base
 * class has set up the requested number of particles.
 */
#include "battle/blood_explosion.h"

#include "battle/particle_effect.h"

bloodExplosion* bloodExplosion::create(int totalParticles) {
  return engine::make(new bloodExplosion(),
                      [&](bloodExplosion& system) { return system.initWithTotalParticles(totalParticles); });
}

bool bloodExplosion::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kBloodExplosion);
  return true;
}

bloodExplosion::~bloodExplosion() = default;
