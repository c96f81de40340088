#include "battle/blood_explosion.h"

#include <memory>

#include "battle/particle_effect.h"

bloodExplosion* bloodExplosion::create(int totalParticles) {
  std::unique_ptr<bloodExplosion> system(new bloodExplosion());
  if (!system->initWithTotalParticles(totalParticles)) return nullptr;
  system->autorelease();
  return system.release();
}

bool bloodExplosion::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kBloodExplosion);
  return true;
}

bloodExplosion::~bloodExplosion() = default;
