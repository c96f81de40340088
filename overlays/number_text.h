#pragma once
// Whole numbers as text for the HUD's counters, which change many times a
// second: the same characters as printf's "%*d", without printf's cost.
#include <cstddef>
#include <cstdint>

namespace overlays {

// The longest text appendInt writes for a width of at most kMaxIntWidth:
// the width, or the sign and ten digits of an int.
constexpr int kMaxIntWidth = 16;
constexpr size_t kMaxIntText = kMaxIntWidth;

// Writes `value` in decimal at `out`, padded on the left with spaces to
// `width` characters (0 to kMaxIntWidth; a longer number is written whole),
// and a terminating NUL. `out` must have room for kMaxIntText + 1 chars.
// Returns the number of characters written, the NUL not counted.
inline size_t appendInt(char* out, int value, int width = 0) {
  char digits[12];
  size_t n = 0;
  // Through unsigned, so that the smallest int has its magnitude too.
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  if (width > kMaxIntWidth) width = kMaxIntWidth;
  size_t at = 0;
  for (size_t pad = n; pad < size_t(width < 0 ? 0 : width); ++pad) out[at++] = ' ';
  while (n > 0) out[at++] = digits[--n];
  out[at] = '\0';
  return at;
}

}  // namespace overlays
