#pragma once
// Angles: nodes turn in degrees (clockwise positive); Box2D and <cmath> work
// in radians. Every conversion in the game goes through these, in this
// expression order, so that seeded runs keep their results bit for bit.

#include <numbers>

namespace engine {

inline constexpr float kPi = std::numbers::pi_v<float>;
// 180 / pi as the float the game has always multiplied by (one ulp above
// 180.0f / kPi); radians become degrees by one multiplication.
inline constexpr float kDegPerRad = 57.29578f;
inline constexpr double kDegPerRadD = 180.0 / std::numbers::pi;

constexpr float degToRad(float degrees) { return degrees * kPi / 180.0f; }
constexpr float radToDeg(float radians) { return radians * kDegPerRad; }
// The rasterisers hand SDL a double angle.
constexpr double radToDeg(double radians) { return radians * kDegPerRadD; }

}  // namespace engine
