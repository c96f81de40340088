#pragma once
// The ways out of a screen that the screens share: the click, the 0.5 s
// fade to the next screen, the battle a restart starts and the sound
// switch.
namespace engine {
class Scene;
}

constexpr float kScreenFade = 0.5f;

// "audio/click.mp3" as a one-shot effect (pitch 1, pan 0, gain 1).
void playClickEffect();
// Replaces the running scene with `next` through a kScreenFade fade. False,
// and nothing changes, when next is null (its factory already logged why).
bool fadeToScene(engine::Scene* next);
// A new battle scene: the saved main-mode wave, or a challenge battle. Null
// (one log line) when the battle cannot be built.
engine::Scene* newBattleScene(bool challengeMode);
// The sound toggle: both volumes to 1 or 0 and settings slot 0 to 1 or 0.
// Not saved here; the next save of the profile carries it.
void applySoundSwitch(bool on);
