#pragma once
// RunValues read by name from the objects that hold a mode's run: the run
// fields (life, score, dollars, upgrade flags, per-run props) from one
// singleton, the wave parameters from another. GameState/GameManager and
// FakeState keep these under the same names, so both modes' answers are
// written once, here; each mode adds only its full life, which is not a
// field in main mode. Read live, so a wave set up by nextLevel or a reset
// FakeState is seen at once; holds no state of its own.
#include <cstdint>

#include "battle/run_values.h"

template <class Run, Run* (*runOf)(), class Wave, Wave* (*waveOf)()>
class FieldRunValues : public RunValues {
 public:
  float spawnInterval() const override { return waveOf()->spawnInterval; }
  int32_t fireInterval() const override { return waveOf()->fireInterval; }
  float heliSpeed() const override { return waveOf()->heliSpeed; }
  float heliDensity() const override { return waveOf()->heliDensity; }
  int32_t killReward() const override { return waveOf()->killReward; }
  int32_t startLife() const override { return runOf()->life; }
  int32_t runScore() const override { return runOf()->score; }
  int32_t runDollars() const override { return runOf()->dollars; }
  bool fastCannon() const override { return runOf()->fastCannon != 0; }
  bool doubleCannon() const override { return runOf()->doubleCannon != 0; }
  bool rocketLauncher() const override { return runOf()->rocketLauncher != 0; }
  bool fastRocket() const override { return runOf()->fastRocket != 0; }
  int32_t* perRunProp(int prop) const override {
    Run& r = *runOf();
    int32_t* const counts[kProps] = {&r.stones, &r.storms, &r.shields, &r.restores};
    return prop >= 0 && prop < kProps ? counts[prop] : nullptr;
  }
};
