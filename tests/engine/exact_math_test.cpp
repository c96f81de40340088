// The game's own trigonometry and powers: close to the true values, and
// the C library's answers at the edges.
#include "engine/exact_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace flaktest {
namespace {

// How many float steps lie between got and the true value (rounded to float).
double ulpsOff(float got, double truth) {
  // The float nearest the truth is the best answer a float function can give, so it sets the size
  // of one step.
  const float want = float(truth);
  // An exact match counts as 0 even though the rounded value may lie up to half a step from the
  // truth. It also keeps two equal infinities from being subtracted.
  if (got == want) return 0;
  // The gap to the next float grows with magnitude: about 1.19e-7 at 1, twice that at 2. Taking
  // fabs first gives negative values the same gap as positive ones.
  const double step = double(std::nextafter(std::fabs(want), std::numeric_limits<float>::infinity())) -
                      double(std::fabs(want));
  return std::fabs(double(got) - truth) / step;
}

TEST(ExactMath, WithinAFloatStepOfTheTrueValueOverTheGamesRanges) {
  double worst[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 200000; ++i) {
    // Angles out to +-1400 radians (bodies that spun a while), fractions and slopes.
    const float x = float((i - 100000) * 0.0007 * (i % 7 + 1));
    // Runs from -370 to 370 in steps of 0.37, so atan2 meets both signs of y.
    const float y = float((i % 2001 - 1000) * 0.37);
    worst[0] = std::fmax(worst[0], ulpsOff(engine::exact::sin(x), std::sin(double(x))));
    worst[1] = std::fmax(worst[1], ulpsOff(engine::exact::cos(x), std::cos(double(x))));
    worst[2] = std::fmax(worst[2], ulpsOff(engine::exact::atan(x), std::atan(double(x))));
    worst[3] = std::fmax(worst[3], ulpsOff(engine::exact::atan2(y, x), std::atan2(double(y), double(x))));
    // The base stays in 0 to just under 1 and the exponent in 0.01 to 4.81. 10007 and 97 share no
    // factor, so no pair repeats within the loop.
    const float t = float(i % 10007) / 10007.0f, e = float(i % 97) * 0.05f + 0.01f;
    worst[4] = std::fmax(worst[4], ulpsOff(engine::exact::pow(t, e), std::pow(double(t), double(e))));
  }
  const char* names[] = {"sin", "cos", "atan", "atan2", "pow"};
  // The names must stay in the order of the slots filled above.
  for (int k = 0; k < 5; ++k) EXPECT_LE(worst[k], 1.0) << names[k];
}

TEST(ExactMath, EdgesAsTheCLibraryGivesThem) {
  const float inf = std::numeric_limits<float>::infinity();
  const float pi = 3.14159265358979f;
  struct Case {
    const char* what;
    float got, want;
  } cases[] = {
      {"sin 0", engine::exact::sin(0), 0},
      {"cos 0", engine::exact::cos(0), 1},
      {"sin pi/2", engine::exact::sin(pi / 2), 1},
      {"cos -pi", engine::exact::cos(-pi), -1},
      {"atan inf", engine::exact::atan(inf), pi / 2},
      {"atan -1", engine::exact::atan(-1), -pi / 4},
      {"atan2 +0 -1", engine::exact::atan2(0.0f, -1), pi},
      {"atan2 -0 -1", engine::exact::atan2(-0.0f, -1), -pi},
      {"atan2 1 0", engine::exact::atan2(1, 0), pi / 2},
      {"atan2 -inf inf", engine::exact::atan2(-inf, inf), -pi / 4},
      {"atan2 inf -inf", engine::exact::atan2(inf, -inf), 3 * pi / 4},
      {"pow 0 2", engine::exact::pow(0, 2), 0},
      {"pow 0 -1", engine::exact::pow(0, -1), inf},
      {"pow -2 3", engine::exact::pow(-2, 3), -8},
      {"pow -2 2", engine::exact::pow(-2, 2), 4},
      {"pow 2 0.5", engine::exact::pow(2, 0.5f), std::sqrt(2.0f)},
      {"pow 10 40", engine::exact::pow(10, 40), inf},
      {"pow 10 -50", engine::exact::pow(10, -50), 0},
      {"pow 0.5 inf", engine::exact::pow(0.5f, inf), 0},
      {"pow nan 0", engine::exact::pow(std::nanf(""), 0), 1},
  };
  // EXPECT_FLOAT_EQ accepts equal infinities but cannot tell -0 from +0 and never matches NaN,
  // hence the separate checks below.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.what;
  EXPECT_TRUE(std::signbit(engine::exact::atan2(-0.0f, 1)));
  EXPECT_TRUE(std::isnan(engine::exact::sin(inf)));
  EXPECT_TRUE(std::isnan(engine::exact::cos(std::nanf(""))));
  // A negative base has a real power only for whole exponents, as in the -2 cases above.
  EXPECT_TRUE(std::isnan(engine::exact::pow(-2, 0.5f)));
  EXPECT_TRUE(std::isnan(engine::exact::atan2(std::nanf(""), 1)));
}

}  // namespace
}  // namespace flaktest
