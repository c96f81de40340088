// The battle's frame at 1x peak load, timed the same way wherever this
// program runs: natively on the headless backend, and compiled to
// WebAssembly inside a browser page (bench/web), so that the two runs of
// one program give the web-to-native ratio of the frame. Plain program, no
// harness: the page version has no command line and prints to the console.
//
// Usage: bench_frame_ratio [EPOCHS]   (default 8 epochs of 60 frames)
// Prints one line: "frame_ratio: <where> ... step median X ms ... frame median Y ms".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/battle_load.h"
#include "bench/bench_engine.h"

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int epochs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  flakbench::BenchEngine engine;
  if (!engine.ok()) {
    std::fprintf(stderr, "frame_ratio: the engine could not start (resources missing?)\n");
    return 1;
  }
  flakbench::PeakBattle run(flakbench::LoadTarget{}, engine);
  std::vector<double> steps, frames;
  int epochsBegun = 0;
  // The first epoch runs the pools and caches in and is not counted.
  while (int(steps.size()) < epochs * flakbench::PeakBattle::kEpoch) {
    if (run.beforeFrame()) ++epochsBegun;
    if (!run.ok()) {
      std::fprintf(stderr, "frame_ratio: the battle could not be built\n");
      return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    engine.frame();
    const auto t1 = std::chrono::steady_clock::now();
    if (epochsBegun < 2) continue;
    steps.push_back(run.layer()->lastStepSeconds * 1000);
    frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  const int measured = int(steps.size());
#ifdef __EMSCRIPTEN__
  const char* where = "web";
#else
  const char* where = "native";
#endif
  std::printf(
      "frame_ratio: %s, %d frames at 1x peak load: battle step median %.3f ms, whole frame median %.3f ms\n",
      where, measured, median(steps), median(frames));
  return 0;
}
