#include "battle/little_explosion.h"

#include <memory>

#include "battle/particle_effect.h"

littleExplosion* littleExplosion::create(int totalParticles) {
  std::unique_ptr<littleExplosion> system(new littleExplosion());
  if (!system->initWithTotalParticles(totalParticles)) return nullptr;
  system->autorelease();
  return system.release();
}

bool littleExplosion::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kLittleExplosion);
  return true;
}

littleExplosion::~littleExplosion() = default;
