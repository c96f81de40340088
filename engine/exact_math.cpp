#include "engine/exact_math.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::exact {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
// pi/2 in two parts; the first has 33 significant bits, so k * kHalfPiHigh
// is exact for every quadrant count k below 2^20.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kLn2 = 6.93147180559945309417e-01;
// ln 2 in two parts, the first with its last 11 bits clear.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kSqrt3 = 1.73205080756887729353;
constexpr double kTanPiOver12 = 0.26794919243112270647;
constexpr double kSqrtHalf = 0.70710678118654752440;

// Taylor series on |r| <= pi/4: the first left-out term is below 1e-16.
double sinKernel(double r) {
  const double z = r * r;
  return r + r * z *
                 (-1.0 / 6 +
                  z * (1.0 / 120 +
                       z * (-1.0 / 5040 +
                            z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                     z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000)))))));
}

double cosKernel(double r) {
  const double z = r * r;
  return 1 +
         z * (-1.0 / 2 +
              z * (1.0 / 24 +
                   z * (-1.0 / 720 +
                        z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                                                                            z * (1.0 / 20922789888000))))))));
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more far out); the quadrant is k mod 4.
double reduce(float x, int& quadrant) {
  const double k = std::nearbyint(double(x) * kTwoOverPi);
  quadrant = int(int64_t(std::fmod(k, 4.0)) & 3);
  return (double(x) - k * kHalfPiHigh) - k * kHalfPiLow;
}

// atan on [0, inf]: 1/t above 1, then a turn by pi/6 brings the argument
// below tan(pi/12), where the series' first left-out term is below 1e-15.
double atanNonNegative(double t) {
  bool inverted = false;
  if (t > 1) {
    t = 1 / t;
    inverted = true;
  }
  double base = 0;
  if (t > kTanPiOver12) {
    t = (t * kSqrt3 - 1) / (t + kSqrt3);
    base = kPi / 6;
  }
  const double z = t * t;
  double sum = 0;
  // t - t^3/3 + t^5/5 - ... + t^21/21 - t^23/23, innermost first.
  for (int n = 23; n >= 3; n -= 2) sum = z * ((((n - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / n + sum);
  const double a = base + t * (1 + sum);
  return inverted ? kHalfPi - a : a;
}

double logPositive(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // [0.5, 1)
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  // log m = 2 atanh(s), |s| <= 0.172: the series' first left-out term is below 1e-18.
  const double s = (m - 1) / (m + 1), z = s * s;
  double sum = 0;
  for (int n = 21; n >= 3; n -= 2) sum = z * (1.0 / n + sum);
  return e * kLn2 + 2 * s * (1 + sum);
}

double expFinite(double y) {
  const double k = std::nearbyint(y / kLn2);
  const double r = (y - k * kLn2High) - k * kLn2Low;  // |r| <= 0.35
  double sum = 1;
  double term = 1;
  for (int n = 1; n <= 14; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, int(k));
}

}  // namespace

float sin(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  int q = 0;
  const double r = reduce(x, q);
  const double v = q == 0 ? sinKernel(r) : q == 1 ? cosKernel(r) : q == 2 ? -sinKernel(r) : -cosKernel(r);
  return float(v);
}

float cos(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  int q = 0;
  const double r = reduce(x, q);
  const double v = q == 0 ? cosKernel(r) : q == 1 ? -sinKernel(r) : q == 2 ? -cosKernel(r) : sinKernel(r);
  return float(v);
}

float atan(float x) {
  if (std::isnan(x)) return x;
  const double a = atanNonNegative(std::fabs(double(x)));
  return float(std::signbit(x) ? -a : a);
}

float atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  const double ay = std::fabs(double(y)), ax = std::fabs(double(x));
  double a;
  if (ay == 0) {
    a = 0;
  } else if (ax == 0) {
    a = kHalfPi;
  } else if (std::isinf(ay) && std::isinf(ax)) {
    a = kPi / 4;
  } else {
    a = atanNonNegative(ay / ax);
  }
  if (std::signbit(x)) a = kPi - a;
  return float(std::signbit(y) ? -a : a);
}

float pow(float base, float exponent) {
  if (exponent == 0 || base == 1) return 1;
  if (std::isnan(base) || std::isnan(exponent)) return std::numeric_limits<float>::quiet_NaN();
  double sign = 1;
  double b = base;
  if (b < 0) {
    if (std::floor(exponent) != exponent) return std::numeric_limits<float>::quiet_NaN();
    // Odd whole exponents keep the sign (beyond 2^24 every float is even).
    if (std::fabs(exponent) < 16777216.0f && std::fmod(double(exponent), 2.0) != 0) sign = -1;
    b = -b;
  }
  const float inf = std::numeric_limits<float>::infinity();
  if (b == 0) return float(sign * (exponent > 0 ? 0.0 : double(inf)));
  if (std::isinf(b)) return float(sign * (exponent > 0 ? double(inf) : 0.0));
  if (std::isinf(exponent)) return (b < 1) == (exponent > 0) ? 0.0f : inf;
  const double y = double(exponent) * logPositive(b);
  if (y > 710) return float(sign * double(inf));
  if (y < -746) return float(sign * 0.0);
  return float(sign * expFinite(y));
}

}  // namespace engine::exact
