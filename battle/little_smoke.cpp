#include "battle/little_smoke.h"

#include <memory>

#include "battle/particle_effect.h"

littleSmoke* littleSmoke::create(int totalParticles) {
  std::unique_ptr<littleSmoke> system(new littleSmoke());
  if (!system->initWithTotalParticles(totalParticles)) return nullptr;
  system->autorelease();
  return system.release();
}

bool littleSmoke::initWithTotalParticles(int numberOfParticles) {
  if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
  effects::apply(*this, effects::kLittleSmoke);
  return true;
}

littleSmoke::~littleSmoke() = default;
