#pragma once
// The main battle's run values: the saved run in GameState and the current
// wave's parameters in GameManager (FieldRunValues), with the max-life
// table's row as the full life.
#include "battle/field_run_values.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

class MainRunValues : public FieldRunValues<GameState, &GameState::sharedGameState, GameManager,
                                            &GameManager::sharedGameManager> {
 public:
  int32_t fullLife() const override;  // GameManager::getMaxLife()
};
