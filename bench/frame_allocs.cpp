// Heap allocations in the steady state of a frame, as a plain program:
// builds a scene on the headless backend, runs warm-up frames, then counts
// operator new and malloc calls over a fixed number of warm frames (the
// counting replacements are in alloc_counter.cpp) and prints the totals, the
// allocations per frame and the frames that allocated at all.
//
//   bench_frame_allocs [--scene engine|battle] [--warm N] [--frames N] [--sites N]
// --sites N: after the totals, the N most frequent call stacks of the
// counted frames' allocations (a measuring aid; bench/alloc_counter.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "bench/bench_scenes.h"
#include "engine/director.h"
#include "engine/layer.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: bench_frame_allocs [--scene engine|battle] [--warm N] [--frames N] [--sites N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sceneName = "engine";
  int warm = 300, frames = 600, sites = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    if (a == "--scene") {
      sceneName = argv[++i];
    } else if (a == "--warm") {
      warm = std::atoi(argv[++i]);
    } else if (a == "--frames") {
      frames = std::atoi(argv[++i]);
    } else if (a == "--sites") {
      sites = std::atoi(argv[++i]);
    } else {
      return usage();
    }
  }
  bool known = false;
  for (const std::string& n : flakbench::sceneNames()) known = known || n == sceneName;
  if (!known || warm < 0 || frames <= 0) return usage();

  auto eng = std::make_unique<flakbench::BenchEngine>();
  if (!eng->ok()) {
    std::fprintf(stderr, "bench_frame_allocs: cannot set up the headless engine\n");
    return 1;
  }
  if (!flakbench::startScene(sceneName, *eng)) {
    std::fprintf(stderr, "bench_frame_allocs: scene could not be built (FLAK_RESOURCES?)\n");
    for (const std::string& l : eng->logLines) std::fprintf(stderr, "engine log: %s\n", l.c_str());
    return 1;
  }
  for (int f = 0; f < warm; ++f) {
    flakbench::betweenFrames(sceneName);
    eng->frame();
  }

  long newTotal = 0, mallocTotal = 0, framesThatAllocated = 0;
  int firstAllocatingFrame = -1;
  for (int f = 0; f < frames; ++f) {
    flakbench::betweenFrames(sceneName);  // the battle's keeper, not counted
    if (sites > 0) flakbench::startSiteRecording();
    const flakbench::AllocCounts a = flakbench::allocCounts();
    eng->frame();
    const flakbench::AllocCounts b = flakbench::allocCounts();
    flakbench::stopSiteRecording();
    const long n = b.newCalls - a.newCalls, m = b.mallocCalls - a.mallocCalls;
    newTotal += n;
    mallocTotal += m;
    if (n || m) {
      ++framesThatAllocated;
      if (firstAllocatingFrame < 0) firstAllocatingFrame = f;
    }
  }
  std::printf("scene %s: %d warm-up frames, then %d counted frames\n", sceneName.c_str(), warm, frames);
  std::printf("operator new calls: %ld (%.4f per frame)\n", newTotal, double(newTotal) / frames);
  if (flakbench::countsMalloc())
    std::printf("malloc/calloc/realloc calls: %ld (%.4f per frame)\n", mallocTotal,
                double(mallocTotal) / frames);
  else
    std::printf("malloc/calloc/realloc calls: not counted in a sanitizer build\n");
  std::printf("frames that allocated: %ld of %d", framesThatAllocated, frames);
  if (firstAllocatingFrame >= 0) std::printf(" (first: counted frame %d)", firstAllocatingFrame);
  std::printf("\n");
  if (sites > 0) flakbench::printSites(sites, 8);
  return 0;
}
