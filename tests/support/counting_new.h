#pragma once
// Counts the calls of the global operator new made while a piece of code
// runs, for the tests that show a warm frame allocates nothing. The header
// replaces operator new and delete for the whole program, so exactly one
// source file of a test binary includes it (a second one fails to link).
#include <cstdlib>
#include <new>

namespace flaktest {

inline bool g_countingNew = false;
inline long g_newCalls = 0;

// How many times operator new was called while f ran.
template <class F>
long newCallsDuring(F&& f) {
  g_newCalls = 0;
  g_countingNew = true;
  f();
  g_countingNew = false;
  return g_newCalls;
}

}  // namespace flaktest

// The replacements pair malloc with free on purpose; GCC's inliner reads the
// pair as new/free when optimising.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (flaktest::g_countingNew) ++flaktest::g_newCalls;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer uses it): left to the
// library, its memory would come from another allocator than the one the
// delete below hands it back to.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (flaktest::g_countingNew) ++flaktest::g_newCalls;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
