/*
 * Folds key presses and releases into one bit mask per direction, which turn then reads to move
 * the rotation at a steady rate within its limits.
 */
#include "battle/keyboard_aim.h"

#include <algorithm>

namespace {
void set(unsigned& bits, unsigned bit, bool on) { bits = on ? bits | bit : bits & ~bit; }
}  // namespace

bool KeyboardAim::key(engine::KeyCode key, bool pressed) {
  using K = engine::KeyCode;
  switch (key) {
    case K::LEFT:
      set(left_, 1, pressed);
      return true;
    case K::A:
      set(left_, 2, pressed);
      return true;
    case K::RIGHT:
      set(right_, 1, pressed);
      return true;
    case K::D:
      set(right_, 2, pressed);
      return true;
    case K::SPACE:
      set(fire_, 1, pressed);
      return true;
    default:
      return false;
  }
}

float KeyboardAim::turn(float rotation, float dt, float minDegrees, float maxDegrees) const {
  // Written as !(dt > 0) so that a NaN dt also counts as no time; the clamp still pulls an
  // out-of-range rotation back.
  if (!turning() || !(dt > 0)) return std::clamp(rotation, minDegrees, maxDegrees);
  // Left turns the muzzle anticlockwise: a smaller rotation.
  const float step = kTurnDegreesPerSecond * dt * (left_ ? -1.0f : 1.0f);
  return std::clamp(rotation + step, minDegrees, maxDegrees);
}
