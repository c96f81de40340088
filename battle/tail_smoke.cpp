/*
 * Builds the tail smoke particle system: when the base initialisation fails no parameter is
 * loaded, otherwise the kTailSmoke row is applied over it.
 */
#include "battle/tail_smoke.h"

#include "battle/particle_effect.h"

tailSmoke* tailSmoke::create(int totalParticles) {
  return engine::make(new tailSmoke(),
                      [&](tailSmoke& system) { return system.initWithTotalParticles(totalParticles); });
}

bool tailSmoke::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kTailSmoke);
  return true;
}

tailSmoke::~tailSmoke() = default;
