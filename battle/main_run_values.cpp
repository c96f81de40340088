#include "battle/main_run_values.h"

#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {
GameState& state() { return *GameState::sharedGameState(); }
GameManager& manager() { return *GameManager::sharedGameManager(); }
}  // namespace

float MainRunValues::spawnInterval() const { return manager().spawnInterval; }
int32_t MainRunValues::fireInterval() const { return manager().fireInterval; }
float MainRunValues::heliSpeed() const { return manager().heliSpeed; }
float MainRunValues::heliDensity() const { return manager().heliDensity; }
int32_t MainRunValues::killReward() const { return manager().killReward; }
int32_t MainRunValues::startLife() const { return state().life; }
int32_t MainRunValues::fullLife() const { return manager().getMaxLife(); }
int32_t MainRunValues::runScore() const { return state().score; }
int32_t MainRunValues::runDollars() const { return state().dollars; }
bool MainRunValues::fastCannon() const { return state().fastCannon != 0; }
bool MainRunValues::doubleCannon() const { return state().doubleCannon != 0; }
bool MainRunValues::rocketLauncher() const { return state().rocketLauncher != 0; }
bool MainRunValues::fastRocket() const { return state().fastRocket != 0; }

int32_t* MainRunValues::perRunProp(int prop) const {
  GameState& gs = state();
  switch (prop) {
    case 0:
      return &gs.stones;
    case 1:
      return &gs.storms;
    case 2:
      return &gs.shields;
    case 3:
      return &gs.restores;
    default:
      return nullptr;
  }
}
