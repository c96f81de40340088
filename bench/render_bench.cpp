// A busy 960x640 frame drawn by the SDL backend, as a person's window draws
// it: the renderer SDL picks (under Xvfb the accelerated OpenGL renderer on
// Mesa's CPU rasteriser), or SDL's software renderer with
// SDL_RENDER_DRIVER=software (offscreen with SDL_VIDEODRIVER=dummy).
//
// BM_SdlFrame: one iteration is one whole real frame in the window, as the
// desktop program runs it: input polled, the game's frame (the battle's
// step, timers, actions, particles, text re-rendered where it changed, the
// visit into the draw list), the backend's drawing of every command and the
// present. The battle is held at its peak load in epochs (PeakBattle); the
// keeper's top-up between frames is not timed. Counters: the frame's median
// and 99th percentile in ms, the draw commands (mean), the draw batches (a
// new batch starts at every change of SDL texture or blend mode, which is
// where the GPU renderers stop batching: mean and the most in any frame),
// the SDL textures the last frame used and the atlas pages.
//
// With and without the atlas: the engine has no switch for its atlas, so
// BM_SdlGeometry draws the same frame's commands itself, every quad as
// SDL_RenderGeometry, once from the atlas pages as they are ("atlas") and
// once with every picture region copied into a texture of its own ("own",
// what the frame would cost if each picture were its own texture). Only
// the texture a quad samples differs between the two.
//
// bench/render.sh runs it in both set-ups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/battle_load.h"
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
  int textBreaks = 0, blendBreaks = 0;
};

FrameShape shapeOf(const engine::DrawList& list) {
  FrameShape s;
  std::set<SDL_Texture*> used;
  SDL_Texture* lastTex = nullptr;
  int lastBlend = -1;
  bool first = true, lastOwn = false;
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
    if (first || tex != lastTex || blend != lastBlend) {
      ++s.batches;
      // Why this batch starts: a text (or other own) texture on either side
      // of the change, or a blend change on the same atlas page.
      const bool own = c.kind == engine::DrawCommand::Kind::Quad && g_sdl->textures().pageOf(c.textureId) < 0;
      if (!first && (own || lastOwn)) ++s.textBreaks;
      if (!first && tex == lastTex) ++s.blendBreaks;
      lastOwn = own;
    }
    first = false;
    lastTex = tex;
    lastBlend = blend;
  }
  s.textures = int(used.size());
  return s;
}

// Every picture region a frame uses, copied out of its atlas page into a
// texture of its own (text, too; big text and pictures already have one).
class OwnTextures {
 public:
  ~OwnTextures() {
    for (auto& [k, t] : own_) SDL_DestroyTexture(t);
  }
  SDL_Texture* get(const engine::SdlTextures::Source& src) {
    if (src.rect.x == 0 && src.rect.y == 0 && src.rect.w == src.textureWidth &&
        src.rect.h == src.textureHeight)
      return src.texture;
    const auto key = std::make_tuple(src.texture, src.rect.x, src.rect.y, src.rect.w, src.rect.h);
    if (auto it = own_.find(key); it != own_.end()) return it->second;
    SDL_Renderer* r = g_sdl->sdlRenderer();
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, src.rect.w, src.rect.h);
    if (t) {
      SDL_Texture* old = SDL_GetRenderTarget(r);
      SDL_SetRenderTarget(r, t);
      SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_RenderClear(r);
      SDL_BlendMode mode;
      SDL_GetTextureBlendMode(src.texture, &mode);
      Uint8 cr, cg, cb, ca;
      SDL_GetTextureColorMod(src.texture, &cr, &cg, &cb);
      SDL_GetTextureAlphaMod(src.texture, &ca);
      SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(src.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(src.texture, 255);
      SDL_RenderCopy(r, src.texture, &src.rect, nullptr);
      SDL_SetTextureBlendMode(src.texture, mode);
      SDL_SetTextureColorMod(src.texture, cr, cg, cb);
      SDL_SetTextureAlphaMod(src.texture, ca);
      SDL_SetRenderTarget(r, old);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    own_.emplace(key, t);
    return t;
  }
  int count() const { return int(own_.size()); }

 private:
  std::map<std::tuple<SDL_Texture*, int, int, int, int>, SDL_Texture*> own_;
};

// The frame's quads as geometry, from the atlas or from own textures.
// Returns the number of batches (texture or blend changes).
int drawGeometry(const engine::DrawList& list, float scale, float viewH, engine::SdlFrameRenderer& modes,
                 OwnTextures* own) {
  SDL_Renderer* r = g_sdl->sdlRenderer();
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  int batches = 0;
  SDL_Texture* lastTex = nullptr;
  SDL_BlendMode lastMode = SDL_BLENDMODE_INVALID;
  for (const engine::DrawCommand& c : list.commands) {
    if (c.kind != engine::DrawCommand::Kind::Quad) continue;
    const engine::SdlTextures::Source src = g_sdl->textures().lookup(c.textureId);
    if (!src.texture || c.color.a == 0) continue;
    SDL_Texture* tex = own ? own->get(src) : src.texture;
    if (!tex) continue;
    const bool whole = own != nullptr;
    const float tw = float(src.textureWidth), th = float(src.textureHeight);
    auto uv = [&](float u, float v) {
      if (whole) return SDL_FPoint{u, v};
      return SDL_FPoint{(float(src.rect.x) + u * float(src.rect.w)) / tw,
                        (float(src.rect.y) + v * float(src.rect.h)) / th};
    };
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = SDL_FPoint{c.verts[i].x * scale, (viewH - c.verts[i].y) * scale};
    const SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
    SDL_Vertex v[4] = {{p[0], col, uv(c.u0, c.v1)},
                       {p[1], col, uv(c.u1, c.v1)},
                       {p[2], col, uv(c.u1, c.v0)},
                       {p[3], col, uv(c.u0, c.v0)}};
    const SDL_BlendMode mode = modes.blendMode(c.blend);
    if (tex != lastTex || mode != lastMode) ++batches;
    lastTex = tex;
    lastMode = mode;
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(r, tex, v, 4, kIndices, 6);
  }
  return batches;
}

void BM_SdlGeometry(benchmark::State& state, const std::string& sceneName, bool ownTextures) {
  g_engine->resetScene();
  if (!flakbench::startScene(sceneName, *g_engine)) {
    state.SkipWithError(("scene '" + sceneName + "' could not be built").c_str());
    return;
  }
  engine::Director* d = engine::Director::getInstance();
  const engine::DrawList& list = d->lastDrawList();
  const float scale = d->getOpenGLView() ? d->getOpenGLView()->getScale() : 1.0f;
  const float viewH = d->getWinSize().height;
  engine::SdlFrameRenderer modes(g_sdl->sdlRenderer(), g_sdl->textures());
  OwnTextures own;
  int batches = drawGeometry(list, scale, viewH, modes, ownTextures ? &own : nullptr);  // makes the copies
  for (auto _ : state) {
    batches = drawGeometry(list, scale, viewH, modes, ownTextures ? &own : nullptr);
    SDL_RenderPresent(g_sdl->sdlRenderer());
  }
  state.counters["batches"] = batches;
  state.counters["textures"] = ownTextures ? own.count() : shapeOf(list).textures;
}

double percentileMs(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))] * 1e3;
}

void BM_SdlFrame(benchmark::State& state, const std::string& sceneName) {
  using Clock = std::chrono::steady_clock;
  g_engine->resetScene();
  std::unique_ptr<flakbench::PeakBattle> battle;
  if (sceneName == "battle") {
    battle = std::make_unique<flakbench::PeakBattle>(flakbench::LoadTarget{}, *g_engine);
  } else if (!flakbench::startScene(sceneName, *g_engine)) {
    state.SkipWithError(("scene '" + sceneName + "' could not be built").c_str());
    return;
  }
  engine::Director* d = engine::Director::getInstance();
  std::vector<double> times;
  times.reserve(1 << 14);
  double cmds = 0, batches = 0;
  int maxBatches = 0;
  FrameShape s;
  for (auto _ : state) {
    if (battle) {
      battle->beforeFrame();
      if (!battle->ok()) {
        state.SkipWithError("the battle could not be built");
        return;
      }
    }
    const auto t0 = Clock::now();
    g_engine->frame();
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(t);
    times.push_back(t);
    s = shapeOf(d->lastDrawList());
    cmds += s.commands;
    batches += s.batches;
    maxBatches = std::max(maxBatches, s.batches);
  }
  const double n = double(std::max<size_t>(1, times.size()));
  state.counters["frame_med_ms"] = percentileMs(times, 0.5);
  state.counters["frame_p99_ms"] = percentileMs(times, 0.99);
  state.counters["cmds"] = cmds / n;
  state.counters["batches"] = batches / n;
  state.counters["batches_max"] = maxBatches;
  state.counters["textures"] = s.textures;
  state.counters["by_text"] = s.textBreaks;
  state.counters["by_blend"] = s.blendBreaks;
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
  for (const std::string& name : flakbench::sceneNames()) {
    benchmark::RegisterBenchmark(("BM_SdlFrame/" + name).c_str(), BM_SdlFrame, name)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SdlGeometry/" + name + "/atlas").c_str(), BM_SdlGeometry, name, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SdlGeometry/" + name + "/own").c_str(), BM_SdlGeometry, name, true)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& l : eng->logLines) std::fprintf(stderr, "engine log: %s\n", l.c_str());
  g_engine = nullptr;
  return 0;
}
