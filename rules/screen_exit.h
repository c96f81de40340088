#pragma once
// The ways out of a screen that the screens share: the click, the 0.5 s
// fade to the next screen, the screen table's factories by id, the battle a
// restart starts and the sound switch.
//
// Screens never name each other: a screen asks for the next one by id here,
// and the shell's screen table (shell/screens.h, installScreens) fills in
// the factories at start-up. Until it has, newScreen answers null.
namespace engine {
class Scene;
}

constexpr float kScreenFade = 0.5f;

// Every screen a screen can leave for.
enum class ScreenId { Splash, Menu, About, Shop, Deals, Battle, Challenge };
constexpr int kScreenIds = 7;

// Builds a fresh scene of the screen; null when it cannot be built (its
// factory logs why).
using ScreenFactory = engine::Scene* (*)();
// Installs (or with null removes) the factory of one screen.
void setScreenFactory(ScreenId id, ScreenFactory factory);
// A new scene of screen `id`; null (one log line when no factory is
// installed) when it cannot be built. While the screen gate says the
// screen's files are not all in yet, a "Loading" scene that becomes the
// screen once they are.
engine::Scene* newScreen(ScreenId id);

// Whether a screen's files are in: the web page fetches some of them after
// the game has started. Null (the default) is every screen ready at once.
// Called on the game thread, between frames and from newScreen.
using ScreenGate = bool (*)(ScreenId);
void setScreenGate(ScreenGate gate);

// "audio/click.mp3" as a one-shot effect (pitch 1, pan 0, gain 1).
void playClickEffect();
// Replaces the running scene with `next` through a kScreenFade fade. False,
// and nothing changes, when next is null (its factory already logged why).
bool fadeToScene(engine::Scene* next);
// fadeToScene(newScreen(id)).
bool openScreen(ScreenId id);
// A new battle scene: the saved main-mode wave, or a challenge battle. Null
// (one log line) when the battle cannot be built.
engine::Scene* newBattleScene(bool challengeMode);
// The sound toggle: both volumes to 1 or 0 and settings slot 0 to 1 or 0.
// Not saved here; the next save of the profile carries it.
void applySoundSwitch(bool on);
