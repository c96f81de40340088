/*
 * Fills the context with the process-wide accessors and the host bridge. Function pointers are
 * stored rather than the objects they return, so a shared object made anew is found at the next
 * use.
 */
#include "rules/game_context.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

void GameContext::playEffect(const char* file) const { audio().playEffect(file); }
void GameContext::adBattleStarts() const { geneAD(static_cast<int>(AdCode::BattleStarts)); }

GameContext sharedGameContext() {
  GameContext c;
  c.getManager = &GameManager::sharedGameManager;
  c.getState = &GameState::sharedGameState;
  c.getAudio = &engine::Audio::getInstance;
  c.getDirector = &engine::Director::getInstance;
  c.geneAD = static_cast<int (*)(int)>(&geneADJNI);
  return c;
}
