/*
 * Fills a context with the addresses of the shared accessors; none is called while filling it, so
 * each object is looked up only on use.
 */
#include "rules/game_context.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

void GameContext::playEffect(const char* file) const { audio().playEffect(file); }

GameContext sharedGameContext() {
  GameContext c;
  c.getManager = &GameManager::sharedGameManager;
  c.getState = &GameState::sharedGameState;
  c.getAudio = &engine::Audio::getInstance;
  c.getDirector = &engine::Director::getInstance;
  c.geneAD = &geneADJNI;
  return c;
}
