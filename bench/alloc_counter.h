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

// malloc's usable bytes handed out and not yet freed, and the most at any
// instant since resetPeakHeap (0 when malloc is not counted).
struct HeapBytes {
  long inUse = 0;
  long peak = 0;
};
HeapBytes heapBytes();
void resetPeakHeap();

// Where allocations come from: while recording, every counted allocation
// keeps its call stack (in room made by startSiteRecording, so recording
// itself allocates nothing); printSites then prints the most frequent
// stacks, resolved to functions and lines, from the first frame that is
// not the allocator or the C++ library's own code. A measuring aid only.
void startSiteRecording(int maxStacks = 1 << 16);
void stopSiteRecording();
// The `top` most frequent call stacks with their counts, `depth` frames
// each (after the allocator's own).
void printSites(int top, int depth);
// The same for memory: from startLiveRecording on, every block malloc
// hands out is kept with its stack until it is freed; printLive stops and
// prints the stacks of the blocks still allocated, by bytes.
void startLiveRecording(int maxStacks = 1 << 20);
void printLive(int top, int depth);
// false in sanitizer builds, where the sanitizer's allocator is left alone
// and only operator new is counted.
bool countsMalloc();

}  // namespace flakbench
