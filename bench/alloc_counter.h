#pragma once
// Counts heap allocations of the whole process: every form of operator new,
// and malloc/calloc/realloc (SDL, the C++ library and Box2D's own blocks all
// end there). The counting replacements live in alloc_counter.cpp, which is
// compiled into each bench binary; the numbers only grow, so a benchmark
// reads them before and after its frames and reports the difference.
namespace flakbench {

struct AllocCounts {
  long newCalls = 0;     // operator new / new[] of any form
  long mallocCalls = 0;  // malloc, calloc, realloc (0 when not counted)
};

AllocCounts allocCounts();
// false in sanitizer builds, where the sanitizer's allocator is left alone
// and only operator new is counted.
bool countsMalloc();

}  // namespace flakbench
