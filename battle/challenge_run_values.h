#pragma once
// The challenge battle's run values: FakeState holds both the run fields
// and the wave parameters (FieldRunValues); its life is the full life too.
// The bought prop counts and the payment rule are RunValues' own, so a
// challenge prop spends FakeState's per-battle count first and then the
// shop's stock in GameState.
#include "battle/fake_state.h"
#include "battle/field_run_values.h"

class ChallengeRunValues : public FieldRunValues<FakeState, FakeState> {
 public:
  using FieldRunValues::FieldRunValues;
  int32_t fullLife() const override;  // FakeState::life

 protected:
  // The challenge's own fixed set, which the battle owns (not shared state
  // of the rules).
  FakeState& run() const override { return *FakeState::sharedGameState(); }
  FakeState& wave() const override { return *FakeState::sharedGameState(); }
};
