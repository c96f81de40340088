#pragma once
// The main battle's run values: the saved run in GameState and the current
// wave's parameters in GameManager, read live (so a wave set up by
// nextLevel is seen at once). Holds no state of its own.
#include "battle/run_values.h"

class MainRunValues : public RunValues {
 public:
  float spawnInterval() const override;
  int32_t fireInterval() const override;
  float heliSpeed() const override;
  float heliDensity() const override;
  int32_t killReward() const override;
  int32_t startLife() const override;   // GameState::life
  int32_t fullLife() const override;    // GameManager::getMaxLife()
  int32_t runScore() const override;    // GameState::score
  int32_t runDollars() const override;  // GameState::dollars
  bool fastCannon() const override;
  bool doubleCannon() const override;
  bool rocketLauncher() const override;
  bool fastRocket() const override;
  int32_t* perRunProp(int prop) const override;  // GameState stones/storms/shields/restores
};
