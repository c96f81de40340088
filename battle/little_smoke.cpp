/*
 * Builds the little smoke particle system: the engine's quad system is initialised for the wanted
 * number of particles first, and the kLittleSmoke row is loaded over it.
 */
#include "battle/little_smoke.h"

#include "battle/particle_effect.h"

littleSmoke* littleSmoke::create(int totalParticles) {
  return engine::make(new littleSmoke(),
                      [&](littleSmoke& system) { return system.initWithTotalParticles(totalParticles); });
}

bool littleSmoke::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kLittleSmoke);
  return true;
}

littleSmoke::~littleSmoke() = default;
