#pragma once
// Counts the calls of malloc, calloc and realloc (where C libraries such as
// SDL_ttf allocate, and operator new too) while g_countMallocs is set, for
// the tests that show a warm path allocates nothing. The counting
// replacements are defined once per test program, in
// tests/engine/frame_alloc_test.cpp. Sanitizer builds bring their own
// allocator and count nothing (FLAK_COUNT_MALLOC 0): tests skip there.
#if defined(__SANITIZE_ADDRESS__)
#define FLAK_COUNT_MALLOC 0
#else
#define FLAK_COUNT_MALLOC 1
#endif

namespace flaktest {

extern bool g_countMallocs;
extern long g_mallocs;

// How many times malloc, calloc or realloc was called while f ran.
template <class F>
long mallocsDuring(F&& f) {
  g_mallocs = 0;
  g_countMallocs = true;
  f();
  g_countMallocs = false;
  return g_mallocs;
}

}  // namespace flaktest
