#pragma once
// The challenge battle's run values: FakeState holds both the run fields
// and the wave parameters (FieldRunValues); its life is the full life too.
// The bought prop counts and the payment rule are RunValues' own, so a
// challenge prop spends FakeState's per-battle count first and then the
// shop's stock in GameState.
#include "battle/fake_state.h"
#include "battle/field_run_values.h"

class ChallengeRunValues
    : public FieldRunValues<FakeState, &FakeState::sharedGameState, FakeState, &FakeState::sharedGameState> {
 public:
  int32_t fullLife() const override;  // FakeState::life
};
