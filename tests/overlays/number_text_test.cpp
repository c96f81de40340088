#include "overlays/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The counters' texts are printf's: compared with it over the edges that
// matter (zero, signs, the int's ends, numbers wider than their width).
TEST(NumberText, WritesWhatPrintfWrites) {
  const int values[] = {0,      7,       -7,      9,        10, 99,      100,     12345,      -12345,
                        999999, 1000000, 9999999, 10000000, 60, INT_MAX, INT_MIN, INT_MIN + 1};
  const int widths[] = {0, 1, 2, 7, 12, overlays::kMaxIntWidth};
  for (int width : widths) {
    for (int v : values) {
      char expected[64], got[overlays::kMaxIntText + 1];
      std::snprintf(expected, sizeof expected, "%*d", width, v);
      const size_t n = overlays::appendInt(got, v, width);
      EXPECT_STREQ(got, expected) << "value " << v << ", width " << width;
      EXPECT_EQ(n, std::strlen(expected)) << "value " << v << ", width " << width;
    }
  }
}

TEST(NumberText, AWidthBeyondTheRoomIsCutToIt) {
  char got[overlays::kMaxIntText + 1];
  EXPECT_EQ(overlays::appendInt(got, 5, 100), size_t(overlays::kMaxIntWidth));
  EXPECT_EQ(got[overlays::kMaxIntWidth - 1], '5');
  EXPECT_EQ(overlays::appendInt(got, -3, -4), 2u);
  EXPECT_STREQ(got, "-3");
}

}  // namespace
