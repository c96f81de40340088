/*
 * Stateless helpers over the shared director, audio and game state; a scene from newBattleScene
 * can go straight into fadeToScene, whose null check covers a failed build.
 */
#include "menus/screen_exit.h"

#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "rules/game_state.h"

void playClickEffect() {
  engine::Audio::getInstance()->playEffect("audio/click.mp3", false, 1.0f, 0.0f, 1.0f);
}

bool fadeToScene(engine::Scene* next) {
  if (!next) return false;
  engine::Director::getInstance()->replaceScene(next, kScreenFade);
  return true;
}

engine::Scene* newBattleScene(bool challengeMode) {
  if (challengeMode) return challengeModeLayer::scene();
  return mainModeLayer::scene();
}

void applySoundSwitch(bool on) {
  engine::Audio* audio = engine::Audio::getInstance();
  // Volumes and settings slot change together, so the stored switch matches the sound; both live
  // in shared objects, not in the calling screen.
  audio->setEffectsVolume(on ? 1.0f : 0.0f);
  audio->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
  GameState::sharedGameState()->settings[0] = on ? 1 : 0;
}
