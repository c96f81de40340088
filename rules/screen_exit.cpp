/*
 * Builds screens by id from a table of factories and swaps them in with a fade. With the gate
 * open, or no gate set, newScreen runs the factory at once; with it shut, the caller gets a
 * loading scene whose timer watches the gate and later fades to the real screen by itself. The
 * table and the gate are plain globals without a lock, and a screen asked for before its factory
 * is installed comes back null.
 */
#include "rules/screen_exit.h"

#include <array>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {

// Indexed by the enum's value with no range check, so kScreenIds has to grow along with ScreenId.
// The empty braces start every slot at null, which buildScreen tests for.
std::array<ScreenFactory, kScreenIds> gScreenFactories{};
ScreenGate gScreenGate = nullptr;

constexpr const char* kWaitFont = "fonts/space.ttf";
constexpr const char* kWaitKey = "screen.wait";
constexpr float kWaitPoll = 0.1f;  // seconds between looks at the gate
const engine::Color4B kWaitBackground{0, 0, 0, 255};

bool screenReady(ScreenId id) { return !gScreenGate || gScreenGate(id); }

engine::Scene* buildScreen(ScreenId id) {
  ScreenFactory factory = gScreenFactories[static_cast<int>(id)];
  if (!factory) {
    engine::logError("screen.no_factory", "screen %d: no factory installed", static_cast<int>(id));
    return nullptr;
  }
  return factory();
}

// "Loading" on black until the gate opens for `id`, then that screen.
engine::Scene* waitingScreen(ScreenId id) {
  engine::Scene* scene = engine::Scene::create();
  engine::LayerColor* layer = engine::LayerColor::create(kWaitBackground);
  if (!scene || !layer) return nullptr;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  if (engine::Label* text =
          engine::Label::createWithTTF("Loading...", kWaitFont, GameManager::getSmallFontSize())) {
    text->setPosition(0.5f * win.width, 0.5f * win.height);
    layer->addChild(text);
  }
  scene->addChild(layer);
  engine::logInfo("screen.waiting", "screen %d: waiting for its files", static_cast<int>(id));
  layer->schedule(
      [layer, id](float) {
        if (!screenReady(id)) return;
        engine::Scene* next = buildScreen(id);
        if (!next) return;  // its factory logged why; try again
        // The poll has to end before the fade starts: left running through those 0.5 s, it could
        // build the screen a second time and fade to that copy as well.
        layer->unschedule(kWaitKey);
        fadeToScene(next);
      },
      kWaitPoll, kWaitKey);
  return scene;
}

}  // namespace

void setScreenGate(ScreenGate gate) { gScreenGate = gate; }

void setScreenFactory(ScreenId id, ScreenFactory factory) {
  gScreenFactories[static_cast<int>(id)] = factory;
}

engine::Scene* newScreen(ScreenId id) { return screenReady(id) ? buildScreen(id) : waitingScreen(id); }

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
