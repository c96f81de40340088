#include "shell/frame_step.h"

#include "engine/director.h"
#include "shell/autoplay.h"
#include "shell/input_script.h"

FrameStep::FrameStep(InputScript* script, Autoplay* autoplay, bool fixedDt, InputRecorder* recorder)
    : loop_(fixedDt) {
  loop_.setAfterInput([script, autoplay, recorder] {
    if (script) script->feed(engine::Director::getInstance()->getTotalTime());
    if (autoplay) autoplay->update();
    if (recorder) recorder->flush();
  });
}
