#include "battle/tail_smoke.h"

#include <memory>

#include "battle/particle_effect.h"

tailSmoke* tailSmoke::create(int totalParticles) {
  std::unique_ptr<tailSmoke> system(new tailSmoke());
  if (!system->initWithTotalParticles(totalParticles)) return nullptr;
  system->autorelease();
  return system.release();
}

bool tailSmoke::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kTailSmoke);
  return true;
}

tailSmoke::~tailSmoke() = default;
