#pragma once
// One frame of the game, the same for every main: the desktop's loop calls
// it and then sleeps; the browser calls it from its animation-frame callback.
// Gathers the backend's input, feeds the optional script and built-in
// player, and runs the director's frame with the frame's time step.
#include <vector>

#include "engine/backend.h"

class InputScript;
class InputRecorder;
class Autoplay;

class FrameStep {
 public:
  // The fixed step of a virtual-clock (headless) run, in seconds.
  static constexpr double kFixedDt = 1.0 / 60;
  // The longest step a stall may give, in seconds, so a slow frame does not
  // tunnel bullets through helicopters.
  static constexpr double kMaxDt = 0.1;

  // script, autoplay and recorder may be null; none is owned and each must
  // outlive this object. fixedDt: every frame is kFixedDt of engine time
  // (headless, and recorded or replayed games); otherwise the step is
  // measured on the backend's clock. The recorder is flushed once a frame,
  // after the input and before the frame runs, so a crash keeps its input.
  FrameStep(InputScript* script, Autoplay* autoplay, bool fixedDt, InputRecorder* recorder = nullptr);

  // Runs one frame. False (and nothing run) when the game is ending or its
  // window closed: the caller stops its loop.
  bool run();

  // The backend time at which the last measured frame began, in seconds.
  double frameStart() const { return last_; }

 private:
  InputScript* script_;
  Autoplay* autoplay_;
  InputRecorder* recorder_;
  bool fixedDt_;
  double last_;
  std::vector<engine::InputEvent> events_;
};
