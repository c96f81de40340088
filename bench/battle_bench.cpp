// The battle frame at peak load against the game's own b2World::Step inside
// that same frame, at 0.5x, 1x, 2x and 4x the load (bench/battle_load.h
// says how the load is built and kept). One iteration is one whole headless
// frame (Director::mainLoop: the battle's frame step, the engine's timers,
// actions, particles, the visit into the draw list and the backend). The
// battle world's own Step is timed inside the frame through
// BattleWorld::setStepper. Each row reports:
//   Time          the whole headless frame (mean over the iterations)
//   frame_*_us    the whole frame: median, 99th percentile
//   own_*_us      the game's own b2World::Step inside that frame
//   frame/own     ratio of the medians (the goal's figure)
//   step_med_us   the battle frame step, BattleLayer::update (median)
//   bare_med_us   second check: b2World::Step(1/60, 8, 1) of a copy of the
//                 game's world re-taken before every frame (no listener, no
//                 game code; stepped once to find its contacts, then timed)
//   own/bare      ratio of the medians (near 1 when the copy is the world)
// and what was alive on average. After the table: the growth of each median
// from the lowest to the highest load run, in wall time.
//
// Instruction-count mode (for callgrind; bench/instructions.sh):
//   bench_battle --instructions [--load PERCENT] [--frames N] [--trace] [--draw-hash]
// runs N frames through the marker functions flak_bench_game_frame (the
// whole frame), flak_bench_game_step (the game's own Step, inside it) and
// flak_bench_bare_step (the copy), with no clock read (--trace prints what
// is alive every 10 frames; --draw-hash prints one hash of every frame's
// draw list, outside the markers, so that a change to the draw path can
// show it draws the same bits).
// Wave mode: bench_battle --waves [--parts] [--frame-dumps] (waves 1, 4 and
// 8 played whole; --parts adds what the slowest 1% of frames do, and how
// many frames take longer than twice the median and whose own Step alone
// does; --frame-dumps has callgrind dump its counts after every frame,
// named by the wave and what the frame made, for bench/wave_instructions.sh;
// below).
// Memory mode: bench_battle --memory main|challenge MINUTES [--heap] [--live M]
// (below; --heap adds the allocator's own figures each minute, --live M
// what minute M allocated and still holds at its end, by call stack).
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(what) ((void)(what))
#endif
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "autoplay/autoplay.h"
#include "battle/battle_world.h"
#include "battle/challenge_mode_layer.h"
#include "bench/alloc_counter.h"
#include "bench/battle_load.h"
#include "bench/bench_engine.h"
#include "bench/world_copy.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "menus/main_menu_layer.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/screens.h"
#include "tests/support/battle_access.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60;

flakbench::BenchEngine* g_engine = nullptr;

// The game's own world steps of the current frame (BattleWorld's stepper).
struct StepMeter {
  bool timing = true;  // off under callgrind: no clock read there
  double seconds = 0;
  long calls = 0;
  void reset() {
    seconds = 0;
    calls = 0;
  }
} g_step;

}  // namespace

// Marker functions: callgrind reports their inclusive instruction counts.
extern "C" __attribute__((noinline)) void flak_bench_game_frame() { g_engine->frame(kDt); }
extern "C" __attribute__((noinline)) void flak_bench_game_step(b2World* w, float dt) { w->Step(dt, 8, 1); }
extern "C" __attribute__((noinline)) void flak_bench_bare_step(b2World* w) { w->Step(kDt, 8, 1); }

namespace {

void meteredStep(b2World& w, float dt) {
  ++g_step.calls;
  if (!g_step.timing) {
    flak_bench_game_step(&w, dt);
    return;
  }
  const auto t0 = Clock::now();
  flak_bench_game_step(&w, dt);
  g_step.seconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

// The copy's bodies carry their sprite's tag + 1 (0: no sprite), not the
// sprite: the game frees its sprites while a copy still lives.
uintptr_t tagAsUserData(b2Body* b) { return uintptr_t(physics::tagOf(b) + 1); }
int copyTag(b2Body* b) { return int(b->GetUserData().pointer) - 1; }

// The force the game's sync gives weightless bodies before each step.
void applyGameForces(b2World& w) {
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    if (isWeightlessTag(copyTag(b))) physics::applyWeightlessForce(b);
}

// The second check: a copy of the game's world as it is before the frame
// (taken anew every frame, so it never holds a body the game has swept),
// stepped once untimed so that its contacts exist and its impulses are
// warm, then handed out for one measured step with the game's forces.
struct BareWorld {
  flakbench::WorldCopy copy;
  b2World& ready(b2World& game) {
    copy = flakbench::copyWorld(game, &tagAsUserData);
    applyGameForces(*copy.world);
    copy.world->Step(kDt, 8, 1);
    applyGameForces(*copy.world);
    return *copy.world;
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

// Medians of each load run, for the growth lines after the table.
struct PeakMedians {
  double frame = 0, own = 0, bare = 0;
};
std::map<int, PeakMedians> g_peakMedians;

void BM_BattlePeak(benchmark::State& state) {
  const double k = double(state.range(0)) / 100.0;
  flakbench::PeakBattle run(flakbench::LoadTarget{}.scaled(k), *g_engine);
  BareWorld bare;
  std::vector<double> frames, owns, steps, bares;
  for (auto* v : {&frames, &owns, &steps, &bares}) v->reserve(1 << 16);
  double sums[8] = {};
  long n = 0, stepCalls = 0;
  long frameNew = 0, frameMalloc = 0;
  for (auto _ : state) {
    run.beforeFrame();
    if (!run.ok()) {
      state.SkipWithError("the battle could not be built (pictures missing? see FLAK_RESOURCES)");
      return;
    }
    const flakbench::LoadCounts c = run.load().count();
    b2World& bw = bare.ready(*run.layer()->world());

    auto t0 = Clock::now();
    bw.Step(kDt, 8, 1);
    auto t1 = Clock::now();
    g_step.reset();
    const flakbench::AllocCounts a0 = flakbench::allocCounts();
    const auto t2 = Clock::now();
    g_engine->frame(kDt);
    const auto t3 = Clock::now();
    const flakbench::AllocCounts a1 = flakbench::allocCounts();
    frameNew += a1.newCalls - a0.newCalls;
    frameMalloc += a1.mallocCalls - a0.mallocCalls;

    const double frame = std::chrono::duration<double>(t3 - t2).count();
    frames.push_back(frame);
    owns.push_back(g_step.seconds);
    stepCalls += g_step.calls;
    steps.push_back(run.layer()->lastStepSeconds);
    bares.push_back(std::chrono::duration<double>(t1 - t0).count());
    state.SetIterationTime(frame);
    sums[0] += c.bodies;
    sums[1] += c.helicopters;
    sums[2] += c.shells + c.rockets + c.bullets;
    sums[3] += c.wrecks;
    sums[4] += c.pilots;
    sums[5] += c.stones;
    sums[6] += c.particles;
    sums[7] += c.explosionRunning + c.smokeRunning + c.bloodRunning;
    ++n;
  }
  if (n == 0) return;
  const double fm = percentile(frames, 0.5), om = percentile(owns, 0.5), bm = percentile(bares, 0.5);
  state.counters["frame_med_us"] = fm * 1e6;
  state.counters["frame_p99_us"] = percentile(frames, 0.99) * 1e6;
  state.counters["own_med_us"] = om * 1e6;
  state.counters["frame/own"] = om > 0 ? fm / om : 0;
  state.counters["step_med_us"] = percentile(steps, 0.5) * 1e6;
  state.counters["bare_med_us"] = bm * 1e6;
  state.counters["own/bare"] = bm > 0 ? om / bm : 0;
  state.counters["steps/frame"] = double(stepCalls) / double(n);
  state.counters["bodies"] = sums[0] / double(n);
  state.counters["helis"] = sums[1] / double(n);
  state.counters["shots"] = sums[2] / double(n);
  state.counters["wrecks"] = sums[3] / double(n);
  state.counters["pilots"] = sums[4] / double(n);
  state.counters["stones"] = sums[5] / double(n);
  state.counters["particles"] = sums[6] / double(n);
  state.counters["effects"] = sums[7] / double(n);
  state.counters["kills/s"] = double(run.kills()) / (double(n) * kDt);
  state.counters["new/frame"] = double(frameNew) / double(n);
  state.counters["malloc/frame"] = double(frameMalloc) / double(n);
  state.SetLabel(std::to_string(state.range(0)) + "% load");
  g_peakMedians[int(state.range(0))] = PeakMedians{fm, om, bm};
}
BENCHMARK(BM_BattlePeak)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Wall-time growth from the lowest to the highest load that ran (after the
// last run of each load: with repetitions, the last one's medians).
void printPeakGrowth() {
  if (g_peakMedians.size() < 2) return;
  const auto& [lo, a] = *g_peakMedians.begin();
  const auto& [hi, b] = *g_peakMedians.rbegin();
  auto x = [](double from, double to) { return from > 0 ? to / from : 0; };
  std::printf(
      "wall-time growth %d%% -> %d%% load (medians): whole frame x%.2f, its own b2World::Step x%.2f, "
      "bare copy x%.2f\n",
      lo, hi, x(a.frame, b.frame), x(a.own, b.own), x(a.bare, b.bare));
}

// --trace: what is alive every 30 frames, to check the load a run keeps.
void traceLine(int frame, const flakbench::BattleLoad& load) {
  const flakbench::LoadCounts c = load.count();
  std::printf(
      "frame %5d: bodies %4d helis %3d shells %3d rockets %3d bullets %3d wrecks %3d pilots %3d (bodies %3d) "
      "stones %3d particles %4d kills %ld no-room %ld\n",
      frame, c.bodies, c.helicopters, c.shells, c.rockets, c.bullets, c.wrecks, c.pilots, c.pilotBodies,
      c.stones, c.particles, load.kills(), load.noRoom());
}

bool g_trace = false;
bool g_drawHash = false;

// FNV-1a over every field of every command of the frame's draw list, in
// order. Nodes count by their order of first appearance in the frame (their
// addresses change from run to run), custom commands by their index.
struct DrawHash {
  uint64_t h = 1469598103934665603ull;
  long commands = 0;
  std::unordered_map<const void*, int> nodes;
  template <class T>
  void add(const T& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void frame(const engine::DrawList& list) {
    nodes.clear();
    for (const engine::DrawCommand& c : list.commands) {
      add(c.kind);
      add(c.textureId);
      for (const engine::Vec2& v : c.verts) {
        add(v.x);
        add(v.y);
      }
      add(c.u0);
      add(c.v0);
      add(c.u1);
      add(c.v1);
      add(c.color.r);
      add(c.color.g);
      add(c.color.b);
      add(c.color.a);
      add(c.blend.src);
      add(c.blend.dst);
      add(c.customIndex);
      add(nodes.emplace(c.node, int(nodes.size())).first->second);
    }
    commands += long(list.commands.size());
    add(list.customs.size());
  }
};
bool g_heapDetail = false;  // --memory ... --heap: the allocator's figures each minute
int g_liveMinute = 0;       // --memory ... --live M: what minute M allocated and kept

// The profile save a frame with kills or pilot hits makes (GameState::
// incCoins -> saveData: the whole image written in place), on the disk of
// the bench's temporary writable directory.
void BM_ProfileSave(benchmark::State& state) {
  g_engine->resetScene();
  GameManager::purge();
  GameState::purge();
  GameState* gs = GameState::sharedGameState();
  for (auto _ : state) benchmark::DoNotOptimize(gs->saveData());
  state.SetLabel("in " + g_engine->tempDir());
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

// Headless simulation speed: whole main-mode waves played by the built-in
// player (autoplay/autoplay.h) from a fresh run at that wave, frame by frame
// at 1/60 s, until the wave's clock runs out. The cannon's life is held at
// full (a fresh run's cannon would fall within seconds at wave 8). Every
// whole frame is timed, and the game's own world Step inside it; the bare
// copy of the world (re-taken before every frame, as in BM_BattlePeak) is
// stepped alone each frame as a second check.
// --waves --parts: what the slowest frames of each wave do, against the
// middle ones (a measuring aid for the p99).
bool g_frameParts = false;
bool g_frameDumps = false;  // --frame-dumps: one callgrind dump per frame (below)

struct FrameParts {
  double frame = 0, step = 0, update = 0;  // whole frame, own Step, the battle's update (Step inside)
  long kills = 0, bodiesMade = 0;          // in this frame
  int bodies = 0;                          // after it
};

// The slowest 1% of frames against the 40th to 60th percentile: where the
// time goes (own Step, the rest of the battle's update, the rest of the
// frame) and what they do.
std::string describeSlowFrames(int wave, const std::vector<FrameParts>& parts) {
  std::vector<size_t> order(parts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return parts[a].frame < parts[b].frame; });
  auto mean = [&](size_t from, size_t to) {
    FrameParts m;
    double kills = 0, made = 0, bodies = 0;
    for (size_t k = from; k < to; ++k) {
      const FrameParts& f = parts[order[k]];
      m.frame += f.frame;
      m.step += f.step;
      m.update += f.update;
      kills += double(f.kills);
      made += double(f.bodiesMade);
      bodies += f.bodies;
    }
    const double n = double(std::max<size_t>(1, to - from));
    char line[320];
    std::snprintf(
        line, sizeof line,
        "frame %6.1fus = own Step %6.1f + rest of the battle's update %5.1f + rest of the frame %5.1f;"
        " kills %.2f, bodies made %.2f, bodies %.0f",
        m.frame / n * 1e6, m.step / n * 1e6, (m.update - m.step) / n * 1e6, (m.frame - m.update) / n * 1e6,
        kills / n, made / n, bodies / n);
    return std::string(line);
  };
  const size_t n = parts.size();
  const size_t slow = n - std::max<size_t>(1, n / 100);
  std::string out = "wave " + std::to_string(wave) + ", slowest 1% (" + std::to_string(n - slow) +
                    " frames): " + mean(slow, n) + "\n";
  out += "wave " + std::to_string(wave) + ", 40th-60th percentile:  " + mean(n * 2 / 5, n * 3 / 5) + "\n";
  // The goal (p99 at most twice the median) holds when fewer than 1% of the
  // frames take longer than that; frames whose own Step alone does cannot
  // be brought under it by anything outside the physics.
  const double limit = 2 * parts[order[n / 2]].frame;
  size_t over = 0, stepOver = 0, killOver = 0;
  for (const FrameParts& f : parts) {
    if (f.frame <= limit) continue;
    ++over;
    stepOver += f.step > limit;
    killOver += f.kills > 0;
  }
  char line[240];
  std::snprintf(
      line, sizeof line,
      "wave %d, frames over twice the median (%.1fus): %zu, the 1%% allowed %zu; own Step alone over it "
      "%zu; with a kill %zu\n",
      wave, limit * 1e6, over, n / 100, stepOver, killOver);
  out += line;
  return out;
}

// The machine's own spread at a frame's length: one fixed piece of work
// (a chain of dependent square roots, no memory traffic, no allocation),
// sized to last `seconds`, timed `frames` times like the waves' frames.
// Its p99 / median is what the wall clock adds to any frame of that length
// on this machine (other jobs, the hypervisor, interrupts), work aside.
double machineSpread(double seconds, int frames) {
  volatile double sink = 0;
  auto work = [&](long n) {
    double x = 1;
    for (long i = 0; i < n; ++i) x = std::sqrt(x + double(i));
    sink = sink + x;
  };
  long n = 1000;
  for (int tries = 0; tries < 20; ++tries) {  // grow until one run takes long enough to scale from
    const auto t0 = Clock::now();
    work(n);
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    if (took > 200e-6) {
      n = std::max(1L, long(double(n) * seconds / took));
      break;
    }
    n *= 4;
  }
  std::vector<double> times;
  times.reserve(size_t(frames));
  for (int f = 0; f < frames; ++f) {
    const auto t0 = Clock::now();
    work(n);
    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  const double med = percentile(times, 0.5);
  return med > 0 ? percentile(times, 0.99) / med : 0;
}

int waveSpeedMode(const std::vector<int>& waves) {
  std::vector<std::string> slowFrames, machine;
  std::printf("%4s %6s %8s %9s %8s %8s %8s %9s %9s %9s %9s %6s\n", "wave", "frames", "sim_s", "frame_s",
              "own_s", "speed", "bare_s", "speed_cp", "frame_med", "frame_p99", "p99/med", "kills");
  for (int wave : waves) {
    flakbench::BattleLoad load;
    g_engine->resetScene();
    if (!load.start(wave, false)) {
      std::fprintf(stderr, "bench_battle: wave %d could not be built\n", wave);
      return 1;
    }
    engine::Scene* scene = load.scene();
    scene->retain();  // to tell when the game has moved on to another scene
    Autoplay player;
    BareWorld bare;
    std::vector<double> frameTimes;
    frameTimes.reserve(4096);
    std::vector<FrameParts> parts;
    parts.reserve(4096);
    size_t madeBefore = load.layer() && load.layer()->world() ? load.layer()->world()->entitiesMade() : 0;
    double frameWall = 0, ownWall = 0, bareWall = 0;
    int frames = 0;
    engine::Director* d = engine::Director::getInstance();
    while (frames < 60 * 75) {
      flakbench::MeasuredBattleLayer* L = load.layer();
      if (d->getRunningScene() != scene || d->isInTransition() || L->hudClock() < 1 || !L->battleRunning()) {
        std::fprintf(stderr, "wave %d ends at frame %d: %s\n", wave, frames,
                     d->getRunningScene() != scene ? "another scene"
                     : d->isInTransition()         ? "a scene transition"
                     : L->hudClock() < 1           ? "the clock ran out"
                                                   : "the cannon fell");
        break;
      }
      // A fresh run has no upgrades and its cannon falls within seconds at
      // the late waves; its life is held up so that every wave runs its 60 s.
      BattleAccess::setCannonLife(*L, L->run().fullLife());
      player.update();
      b2World& bw = bare.ready(*L->world());
      const auto t0 = Clock::now();
      bw.Step(kDt, 8, 1);
      const auto t1 = Clock::now();
      g_step.reset();
      const auto t2 = Clock::now();
      flak_bench_game_frame();
      const auto t3 = Clock::now();
      const double frame = std::chrono::duration<double>(t3 - t2).count();
      bareWall += std::chrono::duration<double>(t1 - t0).count();
      frameWall += frame;
      ownWall += g_step.seconds;
      frameTimes.push_back(frame);
      ++frames;
      const long killsBefore = load.kills();
      load.readKills();
      if (g_frameParts || g_frameDumps) {
        const physics::GameWorld* w = L->world();
        const size_t made = w ? w->entitiesMade() : 0;
        const FrameParts f{frame,
                           g_step.seconds,
                           L->lastStepSeconds,
                           load.kills() - killsBefore,
                           long(made - std::min(made, madeBefore)),
                           w ? w->GetBodyCount() : 0};
        madeBefore = made;
        if (g_frameParts) parts.push_back(f);
        if (g_frameDumps) {
          // The dump's name carries what the frame did (the counts come from
          // outside the collected frame).
          char name[96];
          std::snprintf(name, sizeof name, "wave %d made %ld kills %ld bodies %d", wave, f.bodiesMade,
                        f.kills, f.bodies);
          CALLGRIND_DUMP_STATS_AT(name);
        }
      }
    }
    scene->release();
    const double sim = frames * double(kDt);
    const double med = percentile(frameTimes, 0.5), p99 = percentile(frameTimes, 0.99);
    std::printf("%4d %6d %8.1f %9.3f %8.3f %8.3f %8.3f %9.3f %7.0fus %7.0fus %9.2f %6ld\n", wave, frames, sim,
                frameWall, ownWall, ownWall / frameWall, bareWall, bareWall / frameWall, med * 1e6, p99 * 1e6,
                med > 0 ? p99 / med : 0, load.kills());
    if (!g_frameDumps) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "wave %d: fixed work as long as its median frame, timed %d times: p99/median %.2f\n",
                    wave, frames, machineSpread(med, frames));
      machine.push_back(line);
    }
    if (g_frameParts) slowFrames.push_back(describeSlowFrames(wave, parts));
  }
  for (const std::string& line : slowFrames) std::fputs(line.c_str(), stdout);
  for (const std::string& line : machine) std::fputs(line.c_str(), stdout);
  std::printf(
      "speed = the game's own b2World::Step time / whole headless frame time (1.0: the frame costs no more "
      "than its physics); speed_cp the same with the bare copy's step; frame_med, frame_p99: whole frames; "
      "fixed work: the machine's own p99/median at that frame length (bench/wave_instructions.sh gives the "
      "frames' spread in instructions)\n");
  return 0;
}

// The resident size in KB; `fileKb`, when given, gets the part of it that
// is mapped files (code and data of the program and its libraries, paged
// in as new paths run), the rest being the heap, stacks and other
// anonymous memory. Read with plain open/read into the stack, so sampling
// allocates nothing and leaves the heap it measures alone.
long residentKb(long* fileKb = nullptr) {
  long pages = 0, resident = 0, shared = 0;
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    text[n > 0 ? n : 0] = 0;
    if (std::sscanf(text, "%ld %ld %ld", &pages, &resident, &shared) != 3) resident = shared = 0;
  }
  const long kb = sysconf(_SC_PAGESIZE) / 1024;
  if (fileKb) *fileKb = shared * kb;
  return resident * kb;
}

// Memory over a long run: the built-in player plays from the main menu
// (main mode: waves, deal screens, game overs and new runs) or a challenge
// battle for `minutes` simulated minutes; the resident size is printed
// every simulated minute (at its end, and the most at any simulated
// second of it: the end alone depends on which screen is up), with the
// peak. The headless backend's record of played sounds is emptied as it
// goes (it is the test backend's, not the game's).
int memoryMode(const std::string& mode, int minutes) {
  g_engine->resetScene();
  GameManager::purge();
  GameState::purge();
  std::error_code ec;
  std::filesystem::remove(g_engine->tempDir() + "/profiledata", ec);
  engine::Scene* first = mode == "challenge" ? challengeModeLayer::scene() : mainMenuLayer::scene();
  if (!first) {
    std::fprintf(stderr, "bench_battle: the %s scene could not be built\n", mode.c_str());
    return 1;
  }
  engine::Director::getInstance()->runWithScene(first);
  Autoplay player;
  auto* headless = g_engine->headless();
  const long start = residentKb();
  long peak = start;
  flakbench::resetPeakHeap();
  std::printf("%s, %d simulated minutes; resident size (MB) each minute:\n", mode.c_str(), minutes);
  for (int m = 1; m <= minutes; ++m) {
    if (m == g_liveMinute) flakbench::startLiveRecording();
    long minutePeak = 0;
    for (int f = 0; f < 3600; ++f) {
      player.update();
      g_engine->frame(kDt);
      if (headless && headless->effectsPlayed.size() > 4096) headless->effectsPlayed.clear();
      if (f % 60 == 0) minutePeak = std::max(minutePeak, residentKb());
    }
    const long now = residentKb();
    minutePeak = std::max(minutePeak, now);
    peak = std::max(peak, minutePeak);
    std::printf("  minute %3d: %5.1f MB (most %4.1f)%s", m, double(now) / 1024, double(minutePeak) / 1024,
                m % 5 == 0 && !g_heapDetail ? "\n" : "");
    if (m == g_liveMinute) {
      std::printf("\nminute %d: ", m);
      flakbench::printLive(12, 7);
    }
    if (g_heapDetail) {
      // In use and its most are both counted by the bench's allocation
      // hooks (usable sizes); held and free are the allocator's own figures.
      const struct mallinfo2 mi = mallinfo2();
      long fileKb = 0;
      residentKb(&fileKb);
      const flakbench::HeapBytes heap = flakbench::heapBytes();
      std::printf(
          "    heap: %.2f MB in use (most this minute %.2f), %.2f MB held by the allocator (%.2f MB free in "
          "it); %.1f MB of the resident size is mapped files\n",
          double(heap.inUse) / 1048576, double(heap.peak) / 1048576, double(mi.arena + mi.hblkhd) / 1048576,
          double(mi.fordblks) / 1048576, double(fileKb) / 1024);
      flakbench::resetPeakHeap();
    }
    std::fflush(stdout);
  }
  std::printf("\nstart %.1f MB, end %.1f MB, peak %.1f MB; player: %s\n", double(start) / 1024,
              double(residentKb()) / 1024, double(peak) / 1024, player.summary().c_str());
  return 0;
}

int instructionMode(int loadPercent, int frames) {
  flakbench::PeakBattle run(flakbench::LoadTarget{}.scaled(double(loadPercent) / 100.0), *g_engine);
  BareWorld bare;
  g_step.timing = false;
  double bodies = 0;
  long stepCalls = 0;
  DrawHash drawHash;
  for (int f = 0; f < frames; ++f) {
    run.beforeFrame();
    if (!run.ok()) {
      std::fprintf(stderr, "bench_battle: the battle could not be built\n");
      return 1;
    }
    run.layer()->timing = false;
    bodies += run.load().count().bodies;
    flak_bench_bare_step(&bare.ready(*run.layer()->world()));
    g_step.reset();
    flak_bench_game_frame();
    stepCalls += g_step.calls;
    if (g_drawHash) drawHash.frame(engine::Director::getInstance()->lastDrawList());
    if (g_trace && f % 10 == 0) traceLine(f, run.load());
  }
  std::printf("instruction mode: load %d%%, %d frames, %.1f bodies on average, %ld kills, %ld own steps\n",
              loadPercent, frames, bodies / frames, run.kills(), stepCalls);
  if (g_drawHash)
    std::printf("draw lists: %ld commands, hash 0x%016llx\n", drawHash.commands,
                static_cast<unsigned long long>(drawHash.h));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool instructions = false, waves = false;
  std::string memMode;
  int memMinutes = 0;
  int loadPercent = 100, frames = 120;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) {
      instructions = true;
    } else if (!std::strcmp(argv[i], "--memory") && i + 2 < argc) {
      memMode = argv[++i];
      memMinutes = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--waves")) {
      waves = true;
    } else if (!std::strcmp(argv[i], "--parts")) {
      g_frameParts = true;
    } else if (!std::strcmp(argv[i], "--frame-dumps")) {
      g_frameDumps = true;
    } else if (!std::strcmp(argv[i], "--heap")) {
      g_heapDetail = true;
    } else if (!std::strcmp(argv[i], "--live") && i + 1 < argc) {
      g_liveMinute = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--trace")) {
      g_trace = true;
    } else if (!std::strcmp(argv[i], "--draw-hash")) {
      g_drawHash = true;
    } else if (!std::strcmp(argv[i], "--load") && i + 1 < argc) {
      loadPercent = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (loadPercent <= 0 || frames <= 0) {
    std::fprintf(stderr, "bench_battle: --load and --frames take positive numbers\n");
    return 2;
  }
  int restc = int(rest.size());
  benchmark::Initialize(&restc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restc, rest.data())) return 2;

  auto eng = std::make_unique<flakbench::BenchEngine>();
  if (!eng->ok()) {
    std::fprintf(stderr, "bench_battle: cannot set up the headless engine\n");
    return 1;
  }
  g_engine = eng.get();
  installScreens();  // the screens leave for each other through the game's table
  BattleWorld::setStepper(&meteredStep);
  int rc = 0;
  if (!memMode.empty()) {
    if ((memMode != "main" && memMode != "challenge") || memMinutes <= 0) {
      std::fprintf(stderr, "bench_battle: --memory main|challenge MINUTES\n");
      rc = 2;
    } else {
      rc = memoryMode(memMode, memMinutes);
    }
  } else if (waves) {
    rc = waveSpeedMode({1, 4, 8});
  } else if (instructions) {
    rc = instructionMode(loadPercent, frames);
  } else {
    benchmark::RunSpecifiedBenchmarks();
    printPeakGrowth();
    benchmark::Shutdown();
  }
  BattleWorld::setStepper(nullptr);
  g_engine = nullptr;
  eng.reset();
  return rc;
}
