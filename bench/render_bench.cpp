// A busy 960x640 frame drawn by the SDL backend, as a person's window draws
// it: the renderer SDL picks (under Xvfb the accelerated OpenGL renderer on
// Mesa's CPU rasteriser), or SDL's software renderer with
// SDL_RENDER_DRIVER=software (offscreen with SDL_VIDEODRIVER=dummy). One
// iteration is the backend's render of the frame's draw list: draw every
// command, then present. Counters: the draw commands, the draw batches (a
// new batch starts at every change of SDL texture or blend mode, which is
// where the GPU renderers stop batching), the SDL textures the frame uses
// and the atlas pages.
//
// bench/render.sh runs it in both set-ups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "bench/bench_engine.h"
#include "bench/bench_scenes.h"
#include "engine/backend/sdl/sdl_window_backend.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/view.h"

namespace {

flakbench::BenchEngine* g_engine = nullptr;
engine::SdlWindowBackend* g_sdl = nullptr;

std::unique_ptr<engine::Backend> makeSdl(const std::string& dir) {
  auto b = std::make_unique<engine::SdlWindowBackend>(dir);
  g_sdl = b.get();
  return b;
}

struct FrameShape {
  int commands = 0, batches = 0, textures = 0;
};

FrameShape shapeOf(const engine::DrawList& list) {
  FrameShape s;
  std::set<SDL_Texture*> used;
  SDL_Texture* lastTex = nullptr;
  int lastBlend = -1;
  bool first = true;
  for (const engine::DrawCommand& c : list.commands) {
    if (c.kind == engine::DrawCommand::Kind::Custom) continue;
    ++s.commands;
    SDL_Texture* tex = nullptr;
    if (c.kind == engine::DrawCommand::Kind::Quad) {
      tex = g_sdl->textures().lookup(c.textureId).texture;
      if (!tex) continue;
      used.insert(tex);
    }
    const int blend =
        int(c.blend.src) * 8 + int(c.blend.dst) + (c.kind == engine::DrawCommand::Kind::Fill ? 100 : 0);
    if (first || tex != lastTex || blend != lastBlend) ++s.batches;
    first = false;
    lastTex = tex;
    lastBlend = blend;
  }
  s.textures = int(used.size());
  return s;
}

void BM_SdlFrame(benchmark::State& state, const std::string& sceneName) {
  g_engine->resetScene();
  if (!flakbench::startScene(sceneName, *g_engine)) {
    state.SkipWithError(("scene '" + sceneName + "' could not be built").c_str());
    return;
  }
  engine::Director* d = engine::Director::getInstance();
  const engine::DrawList& list = d->lastDrawList();
  const float scale = d->getOpenGLView() ? d->getOpenGLView()->getScale() : 1.0f;
  const engine::Size win = d->getWinSize();
  for (auto _ : state) g_sdl->render(list, scale, win);
  const FrameShape s = shapeOf(list);
  state.counters["cmds"] = s.commands;
  state.counters["batches"] = s.batches;
  state.counters["textures"] = s.textures;
  state.counters["pages"] = g_sdl->textures().pageCount();
  SDL_RendererInfo info;
  std::string renderer = SDL_GetRendererInfo(g_sdl->sdlRenderer(), &info) == 0 ? info.name : "?";
  const char* video = SDL_GetCurrentVideoDriver();
  state.SetLabel(renderer + " on " + (video ? video : "?"));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto eng = std::make_unique<flakbench::BenchEngine>(&makeSdl);
  if (!eng->ok() || !g_sdl || !g_sdl->sdlRenderer()) {
    std::fprintf(stderr, "bench_render: no SDL window (run under xvfb-run, or SDL_VIDEODRIVER=dummy)\n");
    for (const std::string& l : eng->logLines) std::fprintf(stderr, "engine log: %s\n", l.c_str());
    return 1;
  }
  g_engine = eng.get();
  for (const std::string& name : flakbench::sceneNames())
    benchmark::RegisterBenchmark(("BM_SdlFrame/" + name).c_str(), BM_SdlFrame, name)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& l : eng->logLines) std::fprintf(stderr, "engine log: %s\n", l.c_str());
  g_engine = nullptr;
  return 0;
}
