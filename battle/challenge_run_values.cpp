#include "battle/challenge_run_values.h"

#include "battle/fake_state.h"

namespace {
FakeState& fake() { return *FakeState::sharedGameState(); }
}  // namespace

float ChallengeRunValues::spawnInterval() const { return fake().spawnInterval; }
int32_t ChallengeRunValues::fireInterval() const { return fake().fireInterval; }
float ChallengeRunValues::heliSpeed() const { return fake().heliSpeed; }
float ChallengeRunValues::heliDensity() const { return fake().heliDensity; }
int32_t ChallengeRunValues::killReward() const { return fake().killReward; }
int32_t ChallengeRunValues::startLife() const { return fake().life; }
// The challenge has no max-life table of its own: full is the start life.
int32_t ChallengeRunValues::fullLife() const { return fake().life; }
int32_t ChallengeRunValues::runScore() const { return fake().score; }
int32_t ChallengeRunValues::runDollars() const { return fake().dollars; }
bool ChallengeRunValues::fastCannon() const { return fake().fastCannon != 0; }
bool ChallengeRunValues::doubleCannon() const { return fake().doubleCannon != 0; }
bool ChallengeRunValues::rocketLauncher() const { return fake().rocketLauncher != 0; }
bool ChallengeRunValues::fastRocket() const { return fake().fastRocket != 0; }

int32_t* ChallengeRunValues::perRunProp(int prop) const {
  FakeState& fs = fake();
  switch (prop) {
    case 0:
      return &fs.stones;
    case 1:
      return &fs.storms;
    case 2:
      return &fs.shields;
    case 3:
      return &fs.restores;
    default:
      return nullptr;
  }
}
