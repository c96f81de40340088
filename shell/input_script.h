#pragma once
// Timed touches and key presses for the desktop program's --script option
// and for scenario tests. One event a line, '#' starts a comment, times in
// seconds of engine time, positions in window points (origin bottom-left):
//   at 1.5 touch-down 0 480 400
//   at 1.6 touch-move 0 500 420
//   at 2.0 touch-up 0 500 420
//   at 3.0 key-down back
//   at 3.1 key-up back
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/types.h"

class InputScript {
 public:
  struct Event {
    enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp };
    double time = 0;
    Kind kind = Kind::TouchDown;
    int touchId = 0;
    engine::Vec2 position;
    engine::KeyCode key = engine::KeyCode::NONE;
  };

  // false with "line N: what is wrong" in error on the first bad line.
  bool parse(const std::string& text, std::string& error);
  [[nodiscard]] bool load(const std::string& path, std::string& error);

  // Injects every event due at or before engineTime into the director.
  // Returns how many were injected.
  int feed(double engineTime);
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<Event>& events() const { return events_; }

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
};
