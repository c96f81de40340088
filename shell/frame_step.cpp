/*
 * Runs a frame in a fixed order: window input, script, built-in player, recorder flush, game step.
 * Input from all three sources is thus in before the game moves on.
 */
#include "shell/frame_step.h"

#include <algorithm>

#include "engine/director.h"
#include "shell/autoplay.h"
#include "shell/input_script.h"

FrameStep::FrameStep(InputScript* script, Autoplay* autoplay, bool fixedDt, InputRecorder* recorder)
    : script_(script), autoplay_(autoplay), recorder_(recorder), fixedDt_(fixedDt) {
  // Needs the director's backend to be set already.
  last_ = engine::Director::getInstance()->getBackend()->now();
}

bool FrameStep::run() {
  auto* director = engine::Director::getInstance();
  engine::Backend* backend = director->getBackend();
  if (director->isEnding() || !backend->windowOpen()) return false;
  events_.clear();
  backend->pollEvents(events_);
  director->handleInput(events_);
  if (script_) script_->feed(director->getTotalTime());
  if (autoplay_) autoplay_->update();
  if (recorder_) recorder_->flush();
  // The frame's start is kept with a fixed step too: a window paces its
  // frames from it.
  const double now = backend->now();
  // A clock that steps back gives 0, and a stall of 0.5 s gives 0.1.
  const double dt = fixedDt_ ? kFixedDt : std::clamp(now - last_, 0.0, kMaxDt);
  last_ = now;
  director->mainLoop(float(dt));
  return true;
}
