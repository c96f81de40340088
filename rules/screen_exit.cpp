#include "rules/screen_exit.h"

#include <array>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "rules/game_state.h"

namespace {

std::array<ScreenFactory, kScreenIds> gScreenFactories{};

}  // namespace

void setScreenFactory(ScreenId id, ScreenFactory factory) {
  gScreenFactories[static_cast<int>(id)] = factory;
}

engine::Scene* newScreen(ScreenId id) {
  ScreenFactory factory = gScreenFactories[static_cast<int>(id)];
  if (!factory) {
    engine::logError("screen.no_factory", "screen %d: no factory installed", static_cast<int>(id));
    return nullptr;
  }
  return factory();
}

void playClickEffect() { engine::Audio::getInstance()->playEffect("audio/click.mp3"); }

bool fadeToScene(engine::Scene* next) {
  if (!next) return false;
  engine::Director::getInstance()->replaceScene(next, kScreenFade);
  return true;
}

bool openScreen(ScreenId id) { return fadeToScene(newScreen(id)); }

engine::Scene* newBattleScene(bool challengeMode) {
  return newScreen(challengeMode ? ScreenId::Challenge : ScreenId::Battle);
}

void applySoundSwitch(bool on) {
  engine::Audio* audio = engine::Audio::getInstance();
  audio->setEffectsVolume(on ? 1.0f : 0.0f);
  audio->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
  GameState::sharedGameState()->settings[0] = on ? 1 : 0;
}
