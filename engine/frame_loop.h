#pragma once
// One frame of the program, the same routine for every main and for the
// engine's tests: the desktop's loop calls step() then waitForNextFrame();
// the browser calls step() from its animation-frame callback. A frame
// gathers the backend's input and dispatches it, runs the program's hook
// (a script, the built-in player, a recorder), then the director's frame
// with the frame's time step.
#include <functional>
#include <vector>

#include "engine/backend.h"

namespace engine {

class FrameLoop {
 public:
  // The fixed step, in seconds: every frame of a virtual-clock (headless)
  // run, and of a recorded or replayed game.
  static constexpr double kFixedDt = 1.0 / 60;
  // The longest step a stall may give, in seconds, so a slow frame does
  // not tunnel bullets through helicopters.
  static constexpr double kMaxDt = 0.1;

  // fixedDt: every frame is kFixedDt of engine time; otherwise the step is
  // measured on the director's backend's clock, at most kMaxDt.
  explicit FrameLoop(bool fixedDt);

  // Runs each frame after its input is dispatched and before the frame
  // itself; empty: nothing.
  void setAfterInput(std::function<void()> hook) { afterInput_ = std::move(hook); }

  // Runs one frame. False (and nothing run) when the game is ending, its
  // window closed or there is no backend: the caller stops its loop.
  bool step();
  // Lets time pass until the next frame is due: kFixedDt (fixed) or the
  // director's animation interval after the last frame began. On a
  // virtual clock this is a jump.
  void waitForNextFrame() const;
  // step() and waitForNextFrame() until the game ends, or maxFrames frames
  // (0: no limit). The number of frames run.
  unsigned long run(unsigned long maxFrames = 0);

  // The backend time at which the last frame began, in seconds.
  double frameStart() const { return last_; }

 private:
  bool fixedDt_;
  double last_ = 0;
  std::function<void()> afterInput_;
  std::vector<InputEvent> events_;
};

}  // namespace engine
