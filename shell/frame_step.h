#pragma once
// The shell's part of a frame: the engine's frame loop (engine/frame_loop.h)
// with the optional script, player and recorder fed after the frame's
// input. The player is a callback: the built-in one (autoplay/) lives in
// the layer above, which the shell never names. The desktop's loop calls run() then waitForNextFrame();
// the browser calls run() from its animation-frame callback.
#include <functional>

#include "engine/frame_loop.h"

class InputScript;
class InputRecorder;

class FrameStep {
 public:
  static constexpr double kFixedDt = engine::FrameLoop::kFixedDt;
  static constexpr double kMaxDt = engine::FrameLoop::kMaxDt;

  // script, player and recorder may be null; none is owned and what they
  // reach must outlive this object. player runs once a frame, after the
  // script's input and before the recorder's flush. fixedDt: every frame is kFixedDt of engine time
  // (headless, and recorded or replayed games); otherwise the step is
  // measured on the backend's clock. The recorder is flushed once a frame,
  // after the input and before the frame runs, so a crash keeps its input.
  FrameStep(InputScript* script, std::function<void()> player, bool fixedDt,
            InputRecorder* recorder = nullptr);

  // Runs one frame. False (and nothing run) when the game is ending or its
  // window closed: the caller stops its loop.
  bool run() { return loop_.step(); }
  // Lets time pass until the next frame is due (engine::FrameLoop).
  void waitForNextFrame() const { loop_.waitForNextFrame(); }

  // The backend time at which the last measured frame began, in seconds.
  double frameStart() const { return loop_.frameStart(); }

 private:
  engine::FrameLoop loop_;
};
