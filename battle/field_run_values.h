#pragma once
// RunValues read by name from the objects that hold a mode's run: the run
// fields (life, score, dollars, upgrade flags, per-run props) from one
// object, the wave parameters from another. GameState/GameManager and
// FakeState keep these under the same names, so both modes' answers are
// written once, here; each mode adds only its full life, which is not a
// field in main mode. Read live, so a wave set up by nextLevel or a reset
// FakeState is seen at once; holds no state of its own.
#include <cstdint>

#include "battle/run_values.h"

template <class Run, class Wave>
class FieldRunValues : public RunValues {
 public:
  using RunValues::RunValues;
  float spawnInterval() const override { return wave().spawnInterval; }
  int32_t fireInterval() const override { return wave().fireInterval; }
  float heliSpeed() const override { return wave().heliSpeed; }
  float heliDensity() const override { return wave().heliDensity; }
  int32_t killReward() const override { return wave().killReward; }
  int32_t startLife() const override { return run().life; }
  int32_t runScore() const override { return run().score; }
  int32_t runDollars() const override { return run().dollars; }
  bool fastCannon() const override { return run().fastCannon != 0; }
  bool doubleCannon() const override { return run().doubleCannon != 0; }
  bool rocketLauncher() const override { return run().rocketLauncher != 0; }
  bool fastRocket() const override { return run().fastRocket != 0; }
  int32_t* perRunProp(int prop) const override {
    Run& r = run();
    int32_t* const counts[kProps] = {&r.stones, &r.storms, &r.shields, &r.restores};
    return prop >= 0 && prop < kProps ? counts[prop] : nullptr;
  }

 protected:
  // The objects that hold the run fields and the wave parameters, looked
  // up on every read.
  virtual Run& run() const = 0;
  virtual Wave& wave() const = 0;
};
