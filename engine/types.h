/*
 * Plain values for geometry, colour, blending and transforms, copied freely and owning nothing.
 * Rect is built from Vec2 and Size, and Affine maps Vec2 points. Where == is offered it compares
 * members exactly, floats included, so results that differ by rounding are unequal. Defaults are
 * neutral: opaque white, ordinary alpha blending, the identity transform.
 */
#pragma once
// Small value types shared by the whole engine. Units: points of the design
// resolution (origin bottom-left, y up) unless a name says pixels.
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  // All four edges count as inside, so neighbours share their border: x = 10 lies both in a rect
  // from 0 to 10 and in one from 10 to 20. A negative width or height contains nothing.
  bool containsPoint(Vec2 p) const {
    return p.x >= origin.x && p.x <= origin.x + size.width && p.y >= origin.y &&
           p.y <= origin.y + size.height;
  }
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidX() const { return origin.x + size.width / 2; }
  float getMidY() const { return origin.y + size.height / 2; }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B&) const = default;
  static const Color3B WHITE, BLACK, GRAY;
};
// Defined outside the struct because Color3B is still incomplete where the constants are declared;
// inline lets every source that includes the header share one definition.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color4B&) const = default;
};

// Colours in 0..1, used by the particle system.
struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color4F&) const = default;
};

enum class BlendFactor : uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha };

struct BlendFunc {
  BlendFactor src = BlendFactor::SrcAlpha;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  constexpr bool operator==(const BlendFunc&) const = default;
  static const BlendFunc ALPHA_NON_PREMULTIPLIED, ALPHA_PREMULTIPLIED, ADDITIVE, DISABLE;
};
// Straight alpha: the source is weighted at blend time. White at alpha 0.5 over 0.2 gives 0.5 * 1
// + 0.5 * 0.2 = 0.6.
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha,
                                                              BlendFactor::OneMinusSrcAlpha};
// The colour already contains its alpha, so the source factor is One; SrcAlpha would darken it
// twice. The same white is stored as 0.5 and gives 0.5 + 0.1 = 0.6.
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Order matters: with this moving x by 10 and r doubling it, 3 becomes 6 and then 16; swapped, 3
  // becomes 13 and then 26.
  Affine operator*(const Affine& r) const {  // this after r
    return {a * r.a + c * r.b, b * r.a + d * r.b,        a * r.c + c * r.d,
            b * r.c + d * r.d, a * r.tx + c * r.ty + tx, b * r.tx + d * r.ty + ty};
  }
  Affine inverse() const;
};

}  // namespace engine
