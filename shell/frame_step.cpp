/*
 * Hooks the optional script, player and recorder into the engine loop's after-input callback,
 * which copies the raw pointers and owns the moved-in player.
 */
#include "shell/frame_step.h"

#include <utility>

#include "engine/director.h"
#include "shell/input_script.h"

FrameStep::FrameStep(InputScript* script, std::function<void()> player, bool fixedDt, InputRecorder* recorder)
    : loop_(fixedDt) {
  loop_.setAfterInput([script, player = std::move(player), recorder] {
    if (script) script->feed(engine::Director::getInstance()->getTotalTime());
    if (player) player();
    if (recorder) recorder->flush();
  });
}
