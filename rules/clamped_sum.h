#pragma once
// Scores, money, coins and prop counts are int32 in the profile and on the
// screen. A damaged profile can hold values near the ends of that range, so
// every sum of them stops at the ends instead of wrapping round (or
// overflowing at all).
#include <algorithm>
#include <cstdint>

// v brought into the int32 range.
inline int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// a + b, stopping at INT32_MIN and INT32_MAX.
inline int32_t addClamped(int32_t a, int64_t b) { return clampToInt32(int64_t(a) + b); }
