#pragma once
// A quad particle system in gravity mode loaded with this effect's fixed
// parameters (battle/particle_effect.h holds the table). Users place it,
// restart it with resetSystem() and add it to a layer.
#include "engine/particle.h"

class tailSmoke : public engine::ParticleSystemQuad {
 public:
  // Constructed, initialised with that many particles and autoreleased;
  // null when initialisation fails.
  static tailSmoke* create(int totalParticles);
  bool initWithTotalParticles(int numberOfParticles) override;
  ~tailSmoke() override;
};
