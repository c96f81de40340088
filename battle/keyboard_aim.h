#pragma once
// The cannon played from a keyboard (the desktop and the web page): the
// arrows or A/D turn the barrel at a steady rate while held, Space fires
// while held. The rules of aim are a finger's: the barrel stays within the
// angles a finger can give it, and the shots keep their reload times (the
// battle fires through the same step as for a finger).
#include "engine/backend.h"

class KeyboardAim {
 public:
  static constexpr float kTurnDegreesPerSecond = 90;

  // One key of the player's, pressed or released. True when it is one of
  // the aim's (turn or fire).
  bool key(engine::KeyCode key, bool pressed);
  // Every key of the aim up (a battle that pauses forgets what was held).
  void releaseAll() { left_ = right_ = fire_ = 0; }

  bool firing() const { return fire_ != 0; }
  bool turning() const { return (left_ != 0) != (right_ != 0); }
  // The rotation (degrees, clockwise) after dt seconds of the keys held,
  // within [minDegrees, maxDegrees].
  float turn(float rotation, float dt, float minDegrees, float maxDegrees) const;

 private:
  // One bit per key held, so that releasing A while LEFT is down keeps the
  // turn going.
  unsigned left_ = 0, right_ = 0, fire_ = 0;
};
