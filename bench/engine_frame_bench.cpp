// The engine's cost per frame on the headless backend for a scene of 500
// sprites, 30 labels and 6 particle systems of 75 particles (timers, actions,
// particles, the visit into the draw list, the backend's copy of it: one
// Director::mainLoop), and the offscreen software render of that 960x640
// frame. Every benchmark reports its heap allocations per frame, counted by
// the replacement operator new / malloc of this binary.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_engine.h"
#include "bench/engine_scene.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/particle.h"
#include "engine/render.h"

namespace {

using flakbench::AllocCounts;
using flakbench::BenchEngine;

BenchEngine* g_engine = nullptr;

// Builds the scene once per benchmark and warms it: pools full, draw list
// grown, label textures made, every action past its first cycle.
bool startScene(benchmark::State& state) {
  g_engine->resetScene();
  engine::Scene* scene = flakbench::buildEngineScene();
  if (!scene) {
    state.SkipWithError("scene could not be built (pictures or font missing: see FLAK_RESOURCES)");
    return false;
  }
  engine::Director::getInstance()->runWithScene(scene);
  g_engine->frames(240);
  return true;
}

void reportAllocs(benchmark::State& state, const AllocCounts& before, long frames) {
  const AllocCounts after = flakbench::allocCounts();
  const double n = frames > 0 ? double(frames) : 1.0;
  state.counters["new/frame"] = double(after.newCalls - before.newCalls) / n;
  if (flakbench::countsMalloc())
    state.counters["malloc/frame"] = double(after.mallocCalls - before.mallocCalls) / n;
}

int liveParticles(engine::Node* n) {
  int c = 0;
  if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) c += p->getParticleCount();
  for (engine::Node* k : n->getChildren()) c += liveParticles(k);
  return c;
}

// One whole headless frame: Director::mainLoop.
void BM_EngineFrame(benchmark::State& state) {
  if (!startScene(state)) return;
  const long ticks0 = flakbench::engineSceneTimerTicks();
  const AllocCounts before = flakbench::allocCounts();
  for (auto _ : state) g_engine->frame();
  reportAllocs(state, before, state.iterations());
  engine::Director* d = engine::Director::getInstance();
  state.counters["draw_cmds"] = double(d->lastDrawList().commands.size());
  state.counters["particles"] = double(liveParticles(d->getRunningScene()));
  state.counters["timer_ticks/frame"] =
      double(flakbench::engineSceneTimerTicks() - ticks0) / double(std::max<long>(1, state.iterations()));
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The visit alone: the scene graph into a draw list (no timers, actions,
// particles or backend), to split the frame above.
void BM_EngineVisitOnly(benchmark::State& state) {
  if (!startScene(state)) return;
  engine::DrawList list;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  {
    engine::Renderer r(list);
    scene->visit(r, engine::Affine{});  // grow the list once
  }
  const AllocCounts before = flakbench::allocCounts();
  for (auto _ : state) {
    list.clear();
    engine::Renderer r(list);
    scene->visit(r, engine::Affine{});
    benchmark::DoNotOptimize(list.commands.data());
  }
  reportAllocs(state, before, state.iterations());
  state.counters["draw_cmds"] = double(list.commands.size());
}
BENCHMARK(BM_EngineVisitOnly)->Unit(benchmark::kMicrosecond);

// The offscreen software render of the last frame at 960x640: the headless
// backend's rasteriser, read back into pixels, without PNG encoding.
void BM_HeadlessRender960x640(benchmark::State& state) {
  if (!startScene(state)) return;
  int w = 0, h = 0;
  std::vector<engine::Color4B> pixels;
  if (!g_engine->headless()->renderToPixels(w, h, pixels)) {  // uploads the textures once
    state.SkipWithError("renderToPixels failed");
    return;
  }
  const AllocCounts before = flakbench::allocCounts();
  for (auto _ : state) {
    g_engine->headless()->renderToPixels(w, h, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  reportAllocs(state, before, state.iterations());
  state.counters["quads"] = double(engine::Director::getInstance()->lastDrawList().commands.size());
  state.counters["width"] = w;
  state.counters["height"] = h;
}
BENCHMARK(BM_HeadlessRender960x640)->Unit(benchmark::kMillisecond);

// The same frame saved as a PNG file (rasterise + encode + write), for
// comparison: the encoding is the screenshot path's cost, not the frame's.
void BM_HeadlessSavePNG960x640(benchmark::State& state) {
  if (!startScene(state)) return;
  const std::string path = g_engine->tempDir() + "/frame.png";
  if (!g_engine->headless()->savePNG(path)) {
    state.SkipWithError("cannot write the frame");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(g_engine->headless()->savePNG(path));
}
BENCHMARK(BM_HeadlessSavePNG960x640)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto engine = std::make_unique<BenchEngine>();
  if (!engine->ok()) {
    std::fprintf(stderr, "bench_engine: cannot set up the headless engine\n");
    return 1;
  }
  g_engine = engine.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& l : engine->logLines) std::fprintf(stderr, "engine log: %s\n", l.c_str());
  g_engine = nullptr;
  return 0;
}
