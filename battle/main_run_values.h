#pragma once
// The main battle's run values: the saved run in the context's GameState
// and the current wave's parameters in its GameManager (FieldRunValues),
// with the max-life table's row as the full life.
#include "battle/field_run_values.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

class MainRunValues : public FieldRunValues<GameState, GameManager> {
 public:
  using FieldRunValues::FieldRunValues;
  int32_t fullLife() const override;  // GameManager::getMaxLife()

 protected:
  GameState& run() const override { return context().state(); }
  GameManager& wave() const override { return context().manager(); }
};
