// The desktop program: the game in a window, or headless for screenshots,
// scripted runs and soak tests.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "autoplay/autoplay.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "host/host_bridge.h"
#include "rules/game_state.h"
#include "shell/app_delegate.h"
#include "shell/build_id.h"
#include "shell/desktop_jvm.h"
#include "shell/desktop_setup.h"
#include "shell/frame_step.h"
#include "shell/input_script.h"
#include "shell/reward_stand_in.h"
#include "shell/scene_hash.h"
#include "shell/screens.h"
#include "shell/window_settings.h"

namespace {

struct Options {
  bool headless = false;
  long frames = 0;
  std::string screenshot, script, record, dataDir, lang, start;
  std::string ads = "rewards";
  bool noJvm = false;
  bool autoplay = false;
  bool verbose = false;
  bool fullscreen = false;
  bool sizeGiven = false;
  bool seedSet = false;
  unsigned seed = 0;
  int width = 960, height = 640;
};

void usage(FILE* to) {
  std::fprintf(to,
               "usage: flak [--headless] [--frames N] [--screenshot FILE] [--script FILE] [--record FILE]\n"
               "            [--seed N] [--start NAME] [--data-dir DIR] [--lang en|zh] [--size WxH]\n"
               "            [--ads rewards|generous|off|demo] [--no-jvm] [--autoplay] [--verbose]\n"
               "            [--fullscreen]\n");
}

bool parseLong(const char* s, long& out, long min) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // An empty value (a script's unset variable) is no number, not 0.
  if (errno || !end || end == s || *end || v < min) return false;
  out = v;
  return true;
}

// 2 on a bad command line (after printing why), 0 to go on, 1 to exit
// successfully at once (help, list).
int parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option's value never starts with "--": that is the next option,
    // and a forgotten value must not turn it into a folder or a file
    // ("--data-dir --help" made a folder named "--help"). A file of such a
    // name is passed as ./--name.
    const char* optionAsValue = nullptr;
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      if (std::strncmp(argv[i + 1], "--", 2) == 0) {
        optionAsValue = argv[i + 1];
        return false;
      }
      out = argv[++i];
      return true;
    };
    // The line a bad value gets: the option's own, or that its value is missing.
    auto bad = [&](const char* line) {
      if (optionAsValue)
        std::fprintf(stderr, "flak: %s needs a value, not the option %s\n", a.c_str(), optionAsValue);
      else
        std::fputs(line, stderr);
      return 2;
    };
    const char* v = nullptr;
    long n = 0;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 1;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      if (!value(v) || !parseLong(v, n, 1)) return bad("flak: --frames needs a positive number\n");
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(v)) return bad("flak: --screenshot needs a file\n");
      o.screenshot = v;
    } else if (a == "--script") {
      if (!value(v)) return bad("flak: --script needs a file\n");
      o.script = v;
    } else if (a == "--record") {
      if (!value(v) || !*v) return bad("flak: --record needs a file\n");
      o.record = v;
    } else if (a == "--seed") {
      if (!value(v) || !parseLong(v, n, 0) || n > 0xFFFFFFFFL) return bad("flak: --seed needs a number\n");
      o.seedSet = true;
      o.seed = unsigned(n);
    } else if (a == "--start") {
      if (!value(v)) return bad("flak: --start needs a screen name\n");
      o.start = v;
    } else if (a == "--data-dir") {
      // An empty value (a script's unset variable) must not fall back to the
      // player's real profile.
      if (!value(v) || !*v) return bad("flak: --data-dir needs a directory, not an empty name\n");
      o.dataDir = v;
    } else if (a == "--lang") {
      if (!value(v) || (std::strcmp(v, "en") != 0 && std::strcmp(v, "zh") != 0))
        return bad("flak: --lang takes en or zh\n");
      o.lang = v;
    } else if (a == "--ads") {
      if (!value(v) || (std::strcmp(v, "rewards") != 0 && std::strcmp(v, "generous") != 0 &&
                        std::strcmp(v, "off") != 0 && std::strcmp(v, "demo") != 0))
        return bad("flak: --ads takes rewards, generous, off or demo\n");
      o.ads = v;
    } else if (a == "--no-jvm") {
      o.noJvm = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--size") {
      int w = 0, h = 0;
      char tail = 0;
      if (!value(v) || std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 ||
          h > 8192)
        return bad("flak: --size takes WxH, each 64..8192\n");
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else {
      std::fprintf(stderr, "flak: unknown option %s\n", a.c_str());
      usage(stderr);
      return 2;
    }
  }
  return 0;
}

// The options that make a replay of a recording match it.
std::string replayOptions(const Options& o, unsigned seed) {
  const char* lang = engine::getCurrentLanguage() == engine::LanguageType::CHINESE ? "zh" : "en";
  char text[160];
  std::snprintf(text, sizeof text, "--seed %u --size %dx%d --lang %s --ads %s", seed, o.width, o.height, lang,
                o.ads.c_str());
  return text;
}

// A script that is a recording says what it was made with; a replay with
// other options plays another game, so say so before it starts.
void warnOnOtherOptions(const InputScript& script, const std::string& ours) {
  const std::string& theirs = script.recordedOptions();
  if (!theirs.empty() && theirs != ours)
    engine::logWarning("replay.options",
                       "the script was recorded with %s; this run has %s, so it will play differently",
                       theirs.c_str(), ours.c_str());
  const std::string& build = script.recordedBuild();
  if (!build.empty() && build != buildId())
    engine::logWarning("replay.build",
                       "the script was recorded by build %s; this is build %s, which may play it differently",
                       build.c_str(), buildId());
}

bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return (d && *d) || (w && *w) || (v && *v);
}

// What one run of the program holds from its start to its end.
struct Run {
  Options o;
  engine::Settings settings;
  InputScript script;
  InputRecorder recorder;
  std::string dataDir;
  unsigned seed = 0;
  engine::HeadlessBackend* headless = nullptr;  // owned by the director; null in a window
  std::unique_ptr<RewardStandIn> rewards;
  std::unique_ptr<Autoplay> autoplay;

  // Recorded and replayed games step by exactly 1/60 s in a window too, so
  // the same input lands in the same frame whatever the machine's speed.
  bool fixedStep() const { return headless != nullptr || !o.record.empty() || !o.script.empty(); }
};

// Each step of the start: nothing to go on, or the program's exit status.
using Exit = std::optional<int>;

// The engine's configuration: what the environment says (FLAK_LANG,
// FLAK_LOG, ...), overridden by the options. First, so that every later
// line is written at the level asked for.
void configureLog(Run& r) {
  r.settings = engine::settingsFromEnvironment();
  engine::setLogLevel(r.o.verbose ? engine::LogLevel::Debug : r.settings.logLevel);
}

Exit chooseFirstScreen(const Options& o) {
  if (o.start.empty()) return {};
  if (o.start == "list") {
    for (const auto& name : screenNames()) std::printf("%s\n", name.c_str());
    return 0;
  }
  if (selectFirstScreen(o.start)) return {};
  std::string known;
  for (const auto& name : screenNames()) known += " " + name;
  engine::logError("start.screen", "unknown screen '%s'; known screens:%s (--start list)", o.start.c_str(),
                   known.c_str());
  return 2;
}

Exit loadScript(Run& r) {
  if (r.o.script.empty()) return {};
  std::string err;
  RecordedOptions recorded;
  if (r.script.load(r.o.script, err) && recorded.parse(r.script.recordedOptions(), err)) return {};
  engine::logError("start.script", "%s: %s", r.o.script.c_str(), err.c_str());
  return 2;
}

// Said before the game, not after the player has played and closed it.
Exit checkDisplay(const Options& o, const char* program) {
  if (o.headless) return {};
  if (!o.screenshot.empty())
    engine::logWarning("start.screenshot", "--screenshot needs --headless (or FLAK_SCREENSHOT in a window)");
  if (hasDisplay()) return {};
  engine::logError("start.display",
                   "no display found. To see the game without one, run\n"
                   "  %s --headless --frames 600 --screenshot shot.png",
                   program);
  return 1;
}

Exit prepareDataFolder(Run& r) {
  std::string why;
  r.dataDir = chooseDataDir(r.o.dataDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
  if (!r.dataDir.empty() && prepareDataDir(r.dataDir, why)) return {};
  engine::logError("start.data_dir", "%s", why.c_str());
  return 2;
}

// A window opens as the player left it (size, position, fullscreen), but a
// recorded or replayed game keeps the size its options name, and --size
// wins over the remembered size.
bool remembersWindow(const Run& r) { return !r.o.headless && r.o.record.empty() && r.o.script.empty(); }

void rememberedWindow(Run& r) {
  WindowSettings w;
  if (!remembersWindow(r) || !loadWindowSettings(r.dataDir, w)) return;
  if (!r.o.sizeGiven) {
    r.settings.windowWidth = w.width;
    r.settings.windowHeight = w.height;
    r.settings.fitWindowToScreen = true;
  }
  r.settings.windowPositioned = w.positioned;
  r.settings.windowX = w.x;
  r.settings.windowY = w.y;
  r.settings.fullscreen = r.settings.fullscreen || w.fullscreen;
}

void keepWindow(const Run& r) {
  engine::WindowPlacement p;
  engine::Backend* backend = engine::Director::getInstance()->getBackend();
  if (!remembersWindow(r) || !backend || !backend->windowPlacement(p)) return;
  WindowSettings w;
  w.width = std::clamp(p.width, WindowSettings::kMinSize, WindowSettings::kMaxSize);
  w.height = std::clamp(p.height, WindowSettings::kMinSize, WindowSettings::kMaxSize);
  w.positioned = p.positioned;
  w.x = std::clamp(p.x, -WindowSettings::kMaxCoordinate, WindowSettings::kMaxCoordinate);
  w.y = std::clamp(p.y, -WindowSettings::kMaxCoordinate, WindowSettings::kMaxCoordinate);
  w.fullscreen = p.fullscreen;
  saveWindowSettings(r.dataDir, w);
}

// The seed, the engine's settings from the options, and the resources.
Exit configureEngine(Run& r) {
  r.seed = r.o.seedSet ? r.o.seed : unsigned(std::time(nullptr));
  engine::seedGameRand(r.seed);
  if (!r.o.lang.empty()) r.settings.language = r.o.lang;
  r.settings.windowWidth = r.o.width;
  r.settings.windowHeight = r.o.height;
  r.settings.fullscreen = r.o.fullscreen;
  rememberedWindow(r);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  if (!std::getenv("FLAK_RESOURCES")) files->setResourceRoot(FLAK_SOURCE_DIR "/resources");
  std::string why;
  if (resourcesPresent(files->getResourceRoot(), why)) return {};
  engine::logError("start.resources", "%s", why.c_str());
  return 1;
}

void installBackend(Run& r) {
  auto* director = engine::Director::getInstance();
  director->setSettings(r.settings);
  if (!r.o.headless) {
    director->setBackend(engine::createSdlBackend(r.dataDir, r.settings));
    return;
  }
  auto lang = r.o.lang == "zh" ? engine::LanguageType::CHINESE : engine::LanguageType::ENGLISH;
  auto b = std::make_unique<engine::HeadlessBackend>(r.dataDir, lang);
  b->setFrameSize(r.o.width, r.o.height);
  r.headless = b.get();
  director->setBackend(std::move(b));
}

// One game per data folder: a second one would overwrite the first one's
// progress with its own, save after save.
Exit claimDataFolder(const Run& r) {
  if (GameState::sharedGameState()->claimFolder() != ProfileFile::Lock::Busy) {
    // The other reasons not to save let the game be played; the player is
    // told here and on the menu.
    if (const std::string& why = GameState::sharedGameState()->notSavingReason(); !why.empty())
      engine::logWarning("start.not_saving", "progress is not being saved: %s", why.c_str());
    return {};
  }
  engine::logError("start.second_game",
                   "another game is already running on the data folder %s; close it first, or give this one "
                   "another --data-dir",
                   r.dataDir.c_str());
  engine::Director::getInstance()->reset();
  return 1;
}

// A replay is told when it was recorded with other options; a recording
// starts with the options that replay it.
Exit startRecording(Run& r) {
  const std::string options = replayOptions(r.o, r.seed);
  if (!r.o.script.empty()) warnOnOtherOptions(r.script, options);
  if (r.o.record.empty()) return {};
  std::string why;
  if (!r.recorder.start(r.o.record, options, buildId(), why)) {
    engine::logError("record.failed", "--record %s: %s", r.o.record.c_str(), why.c_str());
    engine::Director::getInstance()->reset();
    return 2;
  }
  engine::logInfo("record.start", "recording input to %s (replay: flak %s --script %s)", r.o.record.c_str(),
                  options.c_str(), r.o.record.c_str());
  return {};
}

// The Java host (or none) behind the bridge, and the rewards mode's native
// half: the key press that brings an offer up, and the card in place of
// the video.
void startHost(Run& r) {
  if (!r.o.noJvm) {
    DesktopJvmOptions jvm;
    jvm.classPath = {FLAK_HOST_JAR};
    jvm.adsMode = r.o.ads;
    // A headless run (tests, soaks, screenshots) must not pop up browsers.
    if (r.o.headless) jvm.extraOptions.push_back("-Dflak.opener=none");
    startDesktopJvm(jvm);  // on failure the bridge runs with no host
  }
  flakNativeAppInit(reinterpret_cast<JNIEnv_*>(getJNIEnv()));
  // The reward modes' native half: the host's policy, the key press that
  // brings an offer up, and the card in place of the video.
  RewardPolicy::Mode rewardMode = RewardPolicy::Mode::Fair;
  if (RewardPolicy::modeNamed(r.o.ads.c_str(), rewardMode))
    r.rewards = std::make_unique<RewardStandIn>(rewardMode);
}

void playFrames(Run& r) {
  // Demo mode's offers come up on the Menu key only (no stand-in presses
  // it): the built-in player presses it as the person at the keyboard would.
  if (r.o.autoplay) r.autoplay = std::make_unique<Autoplay>(!r.rewards && r.o.ads == "demo");
  Autoplay* player = r.autoplay.get();
  FrameStep step(&r.script, player ? std::function<void()>([player] { player->update(); }) : nullptr,
                 r.fixedStep(), &r.recorder);
  // A finished recording replays for as many game frames as it ran (a
  // frame in the background runs none), unless --frames says otherwise.
  const unsigned long recorded = r.o.frames == 0 ? r.script.recordedFrames() : 0;
  auto* director = engine::Director::getInstance();
  for (long frame = 0; r.o.frames == 0 || frame < r.o.frames; ++frame) {
    if (recorded > 0 && (director->getFrameCount() >= recorded || frame > long(2 * recorded) + 600)) break;
    if (!step.run()) break;
    // The headless backend records every sound for tests; nobody reads the
    // record here, and an hours-long autoplay run must not grow with it.
    if (r.headless && r.headless->effectsPlayed.size() > 4096) r.headless->effectsPlayed.clear();
    step.waitForNextFrame();
  }
}

// The run's figures, the screenshot, and the game's end. The exit status.
int finish(Run& r) {
  auto* director = engine::Director::getInstance();
  if (r.autoplay) engine::logInfo("autoplay.summary", "%s", r.autoplay->summary().c_str());
  // A tool's run (headless, recorded, replayed) reports the hash its
  // replay must match; a player's window only in the verbose log.
  const uint64_t hash = sceneHash(director->getRunningScene());
  engine::logAt(r.fixedStep() ? engine::LogLevel::Info : engine::LogLevel::Debug, "run.hash",
                "final scene hash %016llx after %lu frames", static_cast<unsigned long long>(hash),
                director->getFrameCount());
  // Where the run ended, for play-test scripts' expectations
  // (tools/playtest/check_flows.sh).
  engine::logDebug("run.end", "ended on screen '%s' with %d coins", runningScreenName().c_str(),
                   GameState::sharedGameState()->getCoins());
  // A replay of a finished recording checks itself against it.
  if (!r.o.script.empty() && !r.script.recordedHash().empty()) {
    char ours[17];
    std::snprintf(ours, sizeof ours, "%016llx", static_cast<unsigned long long>(hash));
    if (r.script.recordedHash() == ours && r.script.recordedFrames() == director->getFrameCount())
      engine::logInfo("replay.same", "the replay ended as the recording did");
    else
      engine::logWarning("replay.differs",
                         "the recording ended after %lu frames on scene hash %s; this replay did not",
                         r.script.recordedFrames(), r.script.recordedHash().c_str());
  }
  if (!r.o.record.empty()) r.recorder.end(director->getFrameCount(), hash);
  int rc = 0;
  std::string why;
  if (r.headless && !r.o.screenshot.empty() && !r.headless->savePNG(r.o.screenshot, why)) {
    engine::logError("screenshot.failed", "--screenshot %s: %s", r.o.screenshot.c_str(), why.c_str());
    rc = 1;
  }
  if (!r.o.record.empty() && !r.recorder.finish(why)) {
    engine::logError("record.failed", "--record %s: %s", r.o.record.c_str(), why.c_str());
    rc = 1;
  }
  keepWindow(r);
  currentApp()->applicationWillTerminate();
  r.rewards.reset();
  director->reset();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Run r;
  if (int rc = parseOptions(argc, argv, r.o); rc != 0) return rc == 1 ? 0 : 2;
  configureLog(r);
  if (Exit e = chooseFirstScreen(r.o)) return *e;
  if (Exit e = loadScript(r)) return *e;
  if (Exit e = checkDisplay(r.o, argv[0])) return *e;
  if (Exit e = prepareDataFolder(r)) return *e;
  if (Exit e = configureEngine(r)) return *e;
  installBackend(r);
  if (Exit e = claimDataFolder(r)) return *e;
  if (Exit e = startRecording(r)) return *e;
  startHost(r);
  if (!currentApp()->launch()) return 1;
  playFrames(r);
  return finish(r);
}
