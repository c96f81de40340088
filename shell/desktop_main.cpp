// The desktop program: the game in a window, or headless for screenshots,
// scripted runs and soak tests.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "host/host_bridge.h"
#include "rules/game_state.h"
#include "shell/app_delegate.h"
#include "shell/autoplay.h"
#include "shell/desktop_jvm.h"
#include "shell/desktop_setup.h"
#include "shell/frame_step.h"
#include "shell/input_script.h"
#include "shell/reward_stand_in.h"
#include "shell/scene_hash.h"
#include "shell/screens.h"

namespace {

struct Options {
  bool headless = false;
  long frames = 0;
  std::string screenshot, script, record, dataDir, lang, start;
  std::string ads = "rewards";
  bool noJvm = false;
  bool autoplay = false;
  bool verbose = false;
  bool seedSet = false;
  unsigned seed = 0;
  int width = 960, height = 640;
};

void usage(FILE* to) {
  std::fprintf(to,
               "usage: flak [--headless] [--frames N] [--screenshot FILE] [--script FILE] [--record FILE]\n"
               "            [--seed N] [--start NAME] [--data-dir DIR] [--lang en|zh] [--size WxH]\n"
               "            [--ads rewards|off|demo] [--no-jvm] [--autoplay] [--verbose]\n");
}

bool parseLong(const char* s, long& out, long min) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || !end || *end || v < min) return false;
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
      if (!value(v) ||
          (std::strcmp(v, "rewards") != 0 && std::strcmp(v, "off") != 0 && std::strcmp(v, "demo") != 0))
        return bad("flak: --ads takes rewards, off or demo\n");
      o.ads = v;
    } else if (a == "--no-jvm") {
      o.noJvm = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--size") {
      int w = 0, h = 0;
      char tail = 0;
      if (!value(v) || std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 ||
          h > 8192)
        return bad("flak: --size takes WxH, each 64..8192\n");
      o.width = w;
      o.height = h;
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
    std::fprintf(stderr,
                 "flak: the script was recorded with %s; this run has %s, so it will play differently\n",
                 theirs.c_str(), ours.c_str());
}

bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return (d && *d) || (w && *w) || (v && *v);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int r = parseOptions(argc, argv, o); r != 0) return r == 1 ? 0 : 2;
  // The engine's configuration: what the environment says (FLAK_LANG,
  // FLAK_LOG, ...), overridden by the options.
  engine::Settings settings = engine::settingsFromEnvironment();
  engine::setLogLevel(o.verbose ? engine::LogLevel::Debug : settings.logLevel);

  if (!o.start.empty()) {
    if (o.start == "list") {
      for (const auto& name : screenNames()) std::printf("%s\n", name.c_str());
      return 0;
    }
    if (!selectFirstScreen(o.start)) {
      std::fprintf(stderr, "flak: unknown screen '%s'; known screens:", o.start.c_str());
      for (const auto& name : screenNames()) std::fprintf(stderr, " %s", name.c_str());
      std::fprintf(stderr, " (--start list)\n");
      return 2;
    }
  }

  InputScript script;
  if (!o.script.empty()) {
    std::string err;
    if (!script.load(o.script, err)) {
      std::fprintf(stderr, "flak: %s: %s\n", o.script.c_str(), err.c_str());
      return 2;
    }
  }

  // Said before the game, not after the player has played and closed it.
  if (!o.headless && !o.screenshot.empty())
    std::fprintf(stderr, "flak: --screenshot needs --headless (or FLAK_SCREENSHOT in a window)\n");
  if (!o.headless && !hasDisplay()) {
    std::fprintf(stderr,
                 "flak: no display found. To see the game without one, run\n"
                 "  %s --headless --frames 600 --screenshot shot.png\n",
                 argv[0]);
    return 1;
  }

  std::string setupError;
  const std::string dataDir =
      chooseDataDir(o.dataDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), setupError);
  if (dataDir.empty() || !prepareDataDir(dataDir, setupError)) {
    std::fprintf(stderr, "flak: %s\n", setupError.c_str());
    return 2;
  }

  const unsigned seed = o.seedSet ? o.seed : unsigned(std::time(nullptr));
  std::srand(seed);
  if (!o.lang.empty()) settings.language = o.lang;
  settings.windowWidth = o.width;
  settings.windowHeight = o.height;
  if (!std::getenv("FLAK_RESOURCES"))
    engine::FileUtils::getInstance()->setResourceRoot(FLAK_SOURCE_DIR "/resources");
  if (!resourcesPresent(engine::FileUtils::getInstance()->getResourceRoot(), setupError)) {
    std::fprintf(stderr, "flak: %s\n", setupError.c_str());
    return 1;
  }

  auto* director = engine::Director::getInstance();
  director->setSettings(settings);
  engine::HeadlessBackend* headless = nullptr;
  if (o.headless) {
    auto lang = o.lang == "zh" ? engine::LanguageType::CHINESE : engine::LanguageType::ENGLISH;
    auto b = std::make_unique<engine::HeadlessBackend>(dataDir, lang);
    b->setFrameSize(o.width, o.height);
    headless = b.get();
    director->setBackend(std::move(b));
  } else {
    director->setBackend(engine::createSdlBackend(dataDir, settings));
  }

  // One game per data folder: a second one would overwrite the first one's
  // progress with its own, save after save.
  if (GameState::sharedGameState()->claimFolder() == ProfileFile::Lock::Busy) {
    std::fprintf(stderr,
                 "flak: another game is already running on the data folder %s; close it first, or give this "
                 "one another --data-dir\n",
                 dataDir.c_str());
    director->reset();
    return 1;
  }

  const std::string options = replayOptions(o, seed);
  if (!o.script.empty()) warnOnOtherOptions(script, options);
  InputRecorder recorder;
  if (!o.record.empty()) {
    if (!recorder.start(o.record, options, setupError)) {
      std::fprintf(stderr, "flak: --record %s: %s\n", o.record.c_str(), setupError.c_str());
      director->reset();
      return 2;
    }
    engine::logInfo("record.start", "recording input to %s (replay: flak %s --script %s)", o.record.c_str(),
                    options.c_str(), o.record.c_str());
  }

  if (!o.noJvm) {
    DesktopJvmOptions jvm;
    jvm.classPath = {FLAK_HOST_JAR};
    jvm.adsMode = o.ads;
    // A headless run (tests, soaks, screenshots) must not pop up browsers.
    if (o.headless) jvm.extraOptions.push_back("-Dflak.opener=none");
    startDesktopJvm(jvm);  // on failure the bridge runs with no host
  }
  flakNativeAppInit(reinterpret_cast<JNIEnv_*>(getJNIEnv()));
  // The rewards mode's native half: the key press that brings an offer up,
  // and the card in place of the video.
  std::unique_ptr<RewardStandIn> rewards = o.ads == "rewards" ? std::make_unique<RewardStandIn>() : nullptr;
  AppDelegate* app = currentApp();
  if (!app->launch()) return 1;

  engine::Backend* backend = director->getBackend();
  std::unique_ptr<Autoplay> autoplay = o.autoplay ? std::make_unique<Autoplay>() : nullptr;
  // A recorded or replayed game steps by exactly 1/60 s in a window too, so
  // the same input lands in the same frame whatever the machine's speed.
  const bool fixedStep = headless != nullptr || !o.record.empty() || !o.script.empty();
  FrameStep step(&script, autoplay.get(), fixedStep, &recorder);
  for (long frame = 0; o.frames == 0 || frame < o.frames; ++frame) {
    if (!step.run()) break;
    // The headless backend records every sound for tests; nobody reads the
    // record here, and an hours-long autoplay run must not grow with it.
    if (headless && headless->effectsPlayed.size() > 4096) headless->effectsPlayed.clear();
    backend->waitUntil(headless ? backend->now() + FrameStep::kFixedDt
                                : step.frameStart() + director->getAnimationInterval());
  }

  if (autoplay) engine::logInfo("autoplay.summary", "%s", autoplay->summary().c_str());
  // A tool's run (headless, recorded, replayed) reports the hash its
  // replay must match; a player's window only in the verbose log.
  const bool toolRun = headless != nullptr || !o.record.empty() || !o.script.empty();
  engine::logAt(toolRun ? engine::LogLevel::Info : engine::LogLevel::Debug, "run.hash",
                "final scene hash %016llx after %lu frames",
                static_cast<unsigned long long>(sceneHash(director->getRunningScene())),
                director->getFrameCount());
  int rc = 0;
  if (headless && !o.screenshot.empty() && !headless->savePNG(o.screenshot)) {
    std::fprintf(stderr, "flak: could not write %s\n", o.screenshot.c_str());
    rc = 1;
  }
  app->applicationWillTerminate();
  rewards.reset();
  director->reset();
  return rc;
}
