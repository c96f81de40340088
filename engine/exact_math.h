#pragma once
// Functions whose last bit the C libraries round each their own way (glibc
// on x86-64 and arm64, the browser's libc in wasm), made the same on every
// machine: the battle's bodies turn and fly by them, and a recorded game
// must replay bit for bit elsewhere. Built from + - * / and exact steps
// (sqrt, floor, frexp, ldexp are exact everywhere), evaluated in double and
// rounded to float once; within about one float ulp of the true value for
// the arguments a game meets (angles below 1e6 radians). Box2D's own sinf,
// cosf and atan2f come here too (third_party/box2d_exact_trig.h).
namespace engine::exact {

float sin(float x);
float cos(float x);
float atan(float x);
float atan2(float y, float x);
// base^exponent; a negative base takes whole exponents only (NaN otherwise).
float pow(float base, float exponent);

}  // namespace engine::exact
