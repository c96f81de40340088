#pragma once
// Forced into Box2D's sources and into every file that sees Box2D's headers
// (b2Rot calls sinf and cosf inline): Box2D turns its bodies with the
// game's own trigonometry, the same bits on every target
// (engine/exact_math.h), instead of the C library's.
#include <math.h>

#include <cmath>

#include "../engine/exact_math.h"

inline float flakExactSinf(float x) { return engine::exact::sin(x); }
inline float flakExactCosf(float x) { return engine::exact::cos(x); }
inline float flakExactAtan2f(float y, float x) { return engine::exact::atan2(y, x); }

#define sinf flakExactSinf
#define cosf flakExactCosf
#define atan2f flakExactAtan2f
