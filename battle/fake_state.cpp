#include "battle/fake_state.h"

#include <memory>

namespace {

std::unique_ptr<FakeState>& instance() {
  static std::unique_ptr<FakeState> state;
  return state;
}

}  // namespace

FakeState* FakeState::sharedGameState() {
  auto& s = instance();
  if (!s) s = std::make_unique<FakeState>();
  return s.get();
}

void FakeState::purge() { instance().reset(); }

// The defaults are the member initialisers; a fresh object carries exactly
// those, so the two can never drift apart.
void FakeState::initValues() { *this = FakeState(); }
