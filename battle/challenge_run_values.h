#pragma once
// The challenge battle's run values: FakeState, read live. The bought prop
// counts and the payment rule are RunValues' own, so a challenge prop
// spends FakeState's per-battle count first and then the shop's stock in
// GameState. Holds no state of its own.
#include "battle/run_values.h"

class ChallengeRunValues : public RunValues {
 public:
  float spawnInterval() const override;
  int32_t fireInterval() const override;
  float heliSpeed() const override;
  float heliDensity() const override;
  int32_t killReward() const override;
  int32_t startLife() const override;   // FakeState::life
  int32_t fullLife() const override;    // FakeState::life as well
  int32_t runScore() const override;    // FakeState::score
  int32_t runDollars() const override;  // FakeState::dollars
  bool fastCannon() const override;
  bool doubleCannon() const override;
  bool rocketLauncher() const override;
  bool fastRocket() const override;
  int32_t* perRunProp(int prop) const override;  // FakeState stones/storms/shields/restores
};
