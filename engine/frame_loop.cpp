/*
 * Drives the director one frame at a time: input is gathered and dispatched, the hook runs, then
 * the director advances by the time step. The frame start kept in last_ is both the base of the
 * next measured step and the moment the wait counts from, so waitForNextFrame() belongs after
 * step().
 */
#include "engine/frame_loop.h"

#include <algorithm>

#include "engine/director.h"

namespace engine {

FrameLoop::FrameLoop(bool fixedDt) : fixedDt_(fixedDt) {
  if (Backend* b = Director::getInstance()->getBackend()) last_ = b->now();
}

bool FrameLoop::step() {
  Director* director = Director::getInstance();
  Backend* backend = director->getBackend();
  if (!backend || director->isEnding() || !backend->windowOpen()) return false;
  events_.clear();
  backend->pollEvents(events_);
  director->handleInput(events_);
  if (afterInput_) afterInput_();
  // The frame's start is kept with a fixed step too: a window paces its
  // frames from it.
  const double now = backend->now();
  // A frame begun 0.25 s after the last one advances only 0.1; a clock that went backwards gives
  // 0.
  const double dt = fixedDt_ ? kFixedDt : std::clamp(now - last_, 0.0, kMaxDt);
  last_ = now;
  director->mainLoop(float(dt));
  return true;
}

void FrameLoop::waitForNextFrame() const {
  Director* director = Director::getInstance();
  Backend* backend = director->getBackend();
  if (!backend) return;
  const double interval =
      fixedDt_ || director->getAnimationInterval() <= 0 ? kFixedDt : director->getAnimationInterval();
  backend->waitUntil(last_ + interval);
}

unsigned long FrameLoop::run(unsigned long maxFrames) {
  unsigned long frames = 0;
  while ((maxFrames == 0 || frames < maxFrames) && step()) {
    ++frames;
    waitForNextFrame();
  }
  return frames;
}

}  // namespace engine
