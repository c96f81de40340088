#pragma once
// A rule book and saved progress of a test's own behind a GameContext of its
// own, for code that must reach them only through the context it is handed:
// its sounds and director are the engine's, and its ad requests are
// recorded here and answered with adAnswer (the host never hears them).
// One at a time: the context's lookups are plain functions.
#include <optional>
#include <vector>

#include "rules/game_context.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace flaktest {

class OwnContext {
 public:
  OwnContext();
  ~OwnContext();
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;

  // Valid while this object lives.
  GameContext context() const;
  GameState& state() { return state_; }
  GameManager& manager() { return *manager_; }

  std::vector<int> adRequests;  // the codes asked through context().geneAD, in order
  int adAnswer = 1;

 private:
  struct State : GameState {};
  struct Manager : GameManager {
    explicit Manager(const GameContext& context) : GameManager(context) {}
  };
  State state_;
  std::optional<Manager> manager_;
};

}  // namespace flaktest
