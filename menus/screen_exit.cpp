#include "menus/screen_exit.h"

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
  if (challengeMode) {
    // The challenge battle has no scene factory in this build yet; the
    // restart buttons stay where they are rather than open the wrong mode.
    engine::log("restart: the challenge battle is not part of this build yet");
    return nullptr;
  }
  return mainModeLayer::scene();
}

void applySoundSwitch(bool on) {
  engine::Audio* audio = engine::Audio::getInstance();
  audio->setEffectsVolume(on ? 1.0f : 0.0f);
  audio->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
  GameState::sharedGameState()->settings[0] = on ? 1 : 0;
}
