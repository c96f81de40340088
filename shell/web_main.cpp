// The web program: the game in a browser page, on SDL's Emscripten driver.
// The page (host/web) has filled the saved data folder from IndexedDB
// before main runs (and is told of every save, to keep it there), put what
// the address asks for (language, seed, ads mode) and the window's size
// into Module.flakConfig, and installed the JavaScript host the bridge asks.
// Frames come from the browser's animation-frame callback, one call of the
// shared frame step each: the browser must get its thread back between
// frames, so there is no loop of our own (and no ASYNCIFY to fake one).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "autoplay/autoplay.h"
#include "battle/battle_layer.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "host/host_store.h"
#include "menus/main_menu_layer.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/screen_exit.h"
#include "shell/app_delegate.h"
#include "shell/build_id.h"
#include "shell/frame_step.h"
#include "shell/input_script.h"
#include "shell/reward_stand_in.h"
#include "shell/scene_hash.h"

namespace {

// Where the page mounts the saved data and where its file package puts the
// game's resources; host/web/flak.js uses the same two names.
constexpr const char* kDataDir = "/flak";
constexpr const char* kResourceRoot = "/resources";

// JavaScript inside EM_JS is left as written: clang-format would split
// its === into "== =".
// clang-format off

// The seed the page read from ?seed= (0..2^32-1), or -1 for none.
EM_JS(double, flak_js_seed, (), {
  var c = Module['flakConfig'];
  return c && typeof c.seed === 'number' ? c.seed : -1;
});

// A number of Module.flakConfig (a true flag is 1; missing is 0).
EM_JS(int, flak_js_config_int, (const char* key), {
  var c = Module['flakConfig'];
  var v = c ? c[UTF8ToString(key)] : 0;
  return typeof v === 'number' ? v | 0 : (v ? 1 : 0);
});

// A text of Module.flakConfig into out (size bytes; "" when missing).
EM_JS(void, flak_js_config_text, (const char* key, char* out, int size), {
  var c = Module['flakConfig'];
  var v = c ? c[UTF8ToString(key)] : "";
  stringToUTF8(typeof v === 'string' ? v : "", out, size);
});

// Tells the page the game could not start, so it shows why instead of a
// blank canvas.
EM_JS(void, flak_js_fatal, (const char* why), {
  if (Module['flakFatal']) Module['flakFatal'](UTF8ToString(why));
});

// A save has been written to the data folder (file: its name there, the
// profile's or the host store's): the page (pre.js) copies the profile at
// once and writes the folder to IndexedDB soon after.
EM_JS(void, flak_js_saved, (const char* file), {
  if (Module['flakSaved']) Module['flakSaved'](UTF8ToString(file));
});

// Whether the page has put a download stage's files in place
// ("splash", "menu", "later"; host/web/flak.js).
EM_JS(int, flak_js_stage_ready, (const char* stage), {
  return Module['flakStageReady'] && Module['flakStageReady'](UTF8ToString(stage)) ? 1 : 0;
});

// F11 and Alt+Enter ask the browser for fullscreen (or leave it), as they
// toggle the desktop's window: only a key handler of the page may ask, so
// the keys are taken before SDL sees them. The game's layout follows the
// page's new size.
EM_JS(void, flak_js_fullscreen_keys, (), {
  document.addEventListener('keydown', function(e) {
    if (e.key !== 'F11' && !(e.altKey && e.key === 'Enter')) return;
    e.preventDefault();
    e.stopPropagation();
    if (e.repeat) return;
    var d = document;
    if (d.fullscreenElement) {
      if (d.exitFullscreen) d.exitFullscreen().catch(function() {});
    } else if (d.documentElement.requestFullscreen) {
      d.documentElement.requestFullscreen().catch(function(err) {
        console.warn('flak: fullscreen refused (' + err + ')');
      });
    }
  }, true);
});

// A parameter of the page's address into out ("" when missing).
EM_JS(void, flak_js_url_param, (const char* key, char* out, int size), {
  var v = new URLSearchParams(location.search).get(UTF8ToString(key));
  stringToUTF8(v === null ? "" : v, out, size);
});

// Recording and replaying on the page (?record=1, ?replay=URL, a file
// dropped on the page): Module.flakRecording() gives the recording so far,
// a small button saves it as a file; a dropped recording is kept in the
// tab's session storage and the page starts again to replay it from the
// launch; a replay's text is handed to flak_web_replay once it arrived.
EM_JS(void, flak_js_recording_setup, (int recording, int replaying), {
  if (recording) {
    Module["flakRecording"] = function() { return UTF8ToString(Module["_flak_web_recording"]()); };
    var b = document.createElement("button");
    b.textContent = "Save recording";
    b.setAttribute("style", "position:fixed;right:4px;bottom:4px;z-index:10;font:12px sans-serif;opacity:0.8");
    b.addEventListener("click", function() {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(new Blob([Module["flakRecording"]()], {type: "text/plain"}));
      a.download = "flak-recording.script";
      a.click();
      setTimeout(function() { URL.revokeObjectURL(a.href); }, 1000);
    });
    document.body.appendChild(b);
  }
  document.addEventListener("dragover", function(e) { e.preventDefault(); });
  document.addEventListener("drop", function(e) {
    e.preventDefault();
    var f = e.dataTransfer && e.dataTransfer.files[0];
    if (!f) return;
    f.text().then(function(text) {
      try { sessionStorage.setItem("flak-replay", text); } catch (err) { console.warn("flak: the recording is too big to replay here"); return; }
      var q = new URLSearchParams(location.search);
      q.set("replay", "dropped");
      location.search = q.toString();
    });
  });
  if (!replaying) return;
  var from = new URLSearchParams(location.search).get("replay");
  var hand = function(text) {
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    Module["_flak_web_replay"](p);
    _free(p);
  };
  if (from === "dropped") {
    var kept = null;
    try { kept = sessionStorage.getItem("flak-replay"); } catch (err) {}
    hand(kept === null ? "" : kept);
    return;
  }
  fetch(from).then(function(r) {
    if (!r.ok) throw new Error("HTTP " + r.status);
    return r.text();
  }).then(hand, function(err) {
    console.warn("flak: could not fetch the recording " + from + ": " + err);
    hand("");
  });
});

// clang-format on

std::string urlParam(const char* key) {
  char text[256];
  flak_js_url_param(key, text, int(sizeof text));
  return text;
}

std::string configText(const char* key) {
  char text[64];
  flak_js_config_text(key, text, int(sizeof text));
  return text;
}

FrameStep* gStep = nullptr;
// The page's recording (?record=1) and replay (?replay=...); the game is
// launched only once a replay's text is in, so it replays from the launch.
constexpr const char* kRecordingFile = "/tmp/flak-recording.script";
InputRecorder* gRecorder = nullptr;
unsigned gSeed = 0;
InputScript* gReplay = nullptr;
bool gWaitingForReplay = false;
std::string gOptions;  // the options a replay of this page's game needs
void launch(bool fixedStep);
int gBackPresses = 0;
// Set when the page has put more files in place; the next frame acts on it.
bool gFilesArrived = false;
// "Yes" on the menu's exit notice ends the game, but a page cannot close
// itself: ending here leaves what the next start would show, the game
// saved and a fresh menu, never the last frame frozen on the page.
bool startAgain() {
  auto* director = engine::Director::getInstance();
  if (AppDelegate* app = currentApp()) app->applicationWillTerminate();
  engine::Scene* menu = newScreen(ScreenId::Menu);
  if (!menu) return false;
  director->carryOnAfterEnd();
  director->replaceScene(menu);
  engine::logInfo("app.ended", "the game has ended; the page shows the menu as a new start would");
  return true;
}

void frame() {
  if (!gStep) return;  // not launched yet, or a replay's recording is still on its way
  auto* director = engine::Director::getInstance();
  // The browser's back button arrives between frames; it is pressed here,
  // where the frame's own input is handled, like any other key.
  for (; gBackPresses > 0; --gBackPresses) {
    director->injectKey(engine::KeyCode::BACK, true);
    director->injectKey(engine::KeyCode::BACK, false);
  }
  if (gFilesArrived) {
    gFilesArrived = false;
    GameManager::sharedGameManager()->menuMusicArrived();
  }
  if (!gStep->run()) {
    if (director->isEnding() && director->getBackend()->windowOpen() && startAgain()) return;
    emscripten_cancel_main_loop();
    if (AppDelegate* app = currentApp()) app->applicationWillTerminate();
    engine::logInfo("app.ended", "the game has ended");
  }
  // A finished recording, replayed to its last frame, checks itself.
  static bool checked = false;
  if (gReplay && !checked && gReplay->recordedFrames() > 0 &&
      director->getFrameCount() >= gReplay->recordedFrames()) {
    checked = true;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(sceneHash(director->getRunningScene())));
    engine::logInfo("run.hash", "final scene hash %s after %lu frames", hash, director->getFrameCount());
    if (gReplay->recordedHash() == hash && gReplay->recordedFrames() == director->getFrameCount())
      engine::logInfo("replay.same", "the replay ended as the recording did");
    else
      engine::logWarning("replay.differs",
                         "the recording ended after %lu frames on scene hash %s; this replay did not",
                         gReplay->recordedFrames(), gReplay->recordedHash().c_str());
  }
}

// The splash and the menu come with the page's first two stages (the
// splash waits for the menu's files through the host's answer to "may the
// splash go on"); every other screen needs the rest.
bool screenFilesIn(ScreenId id) {
  return id == ScreenId::Splash || id == ScreenId::Menu || flak_js_stage_ready("later");
}

template <class T>
T* runningLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* t = dynamic_cast<T*>(child)) return t;
  return nullptr;
}

}  // namespace

extern "C" {

// One frame at once, outside the browser's frame callback: the page calls it
// as the tab hides, so the game sees its trip to the background (pauses,
// saves) before the browser stops handing out frames.
EMSCRIPTEN_KEEPALIVE void flak_web_frame_now() {
  if (gStep) frame();
}

// The page's word that a download stage's files are in place: the menu's
// music comes just after the menu, which may already have asked for it.
EMSCRIPTEN_KEEPALIVE void flak_web_files_in() { gFilesArrived = true; }

// The browser's back button: one back-key press at the next frame.
EMSCRIPTEN_KEEPALIVE void flak_web_back() { ++gBackPresses; }

// The recording so far, in --record's format, with an end line for this
// moment (the frames run and the scene's hash), or "" when not recording.
EMSCRIPTEN_KEEPALIVE const char* flak_web_recording() {
  static std::string text;
  text.clear();
  if (!gRecorder) return "";
  gRecorder->flush();
  if (std::FILE* f = std::fopen(kRecordingFile, "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  auto* director = engine::Director::getInstance();
  char end[96];
  std::snprintf(end, sizeof end, "%s%lu frames on scene hash %016llx\n", InputScript::kEndPrefix,
                director->getFrameCount(),
                static_cast<unsigned long long>(sceneHash(director->getRunningScene())));
  return (text += end).c_str();
}

// A recording to replay (the page fetched or kept it): checked like the
// desktop's --script, then the game launches and plays it. A recording that
// cannot be replayed is said on the console and the game starts as usual.
EMSCRIPTEN_KEEPALIVE void flak_web_replay(const char* text) {
  if (!gWaitingForReplay) return;
  gWaitingForReplay = false;
  static InputScript script;
  std::string why;
  RecordedOptions recorded;
  if (!text || !*text) {
    why = "no recording arrived";
  } else {
    // Read back from a file, so the limits of the desktop's --script hold.
    const char* path = "/tmp/flak-replay.script";
    if (std::FILE* f = std::fopen(path, "wb")) {
      std::fwrite(text, 1, std::strlen(text), f);
      std::fclose(f);
    }
    if (script.load(path, why) && recorded.parse(script.recordedOptions(), why)) {
      if (recorded.seedSet) engine::seedGameRand(recorded.seed);
      gReplay = &script;
    }
  }
  if (!gReplay) {
    engine::logError("replay.refused", "the recording cannot be replayed: %s", why.c_str());
  } else {
    const std::string& build = script.recordedBuild();
    if (!build.empty() && build != buildId())
      engine::logWarning(
          "replay.build",
          "the recording was made by build %s; this is build %s, which may play it differently",
          build.c_str(), buildId());
    char ours[64];
    std::snprintf(ours, sizeof ours, "%dx%d", flak_js_config_int("width"), flak_js_config_int("height"));
    if (recorded.width > 0 &&
        (std::to_string(recorded.width) + "x" + std::to_string(recorded.height)) != ours)
      engine::logWarning(
          "replay.options",
          "the recording was made in a %dx%d window; this page is %s, so it will play differently",
          recorded.width, recorded.height, ours);
    if (!recorded.ads.empty() && recorded.ads != configText("ads"))
      engine::logWarning("replay.options", "the recording was made with --ads %s; this page has %s",
                         recorded.ads.c_str(), configText("ads").c_str());
  }
  launch(gReplay != nullptr);
}

// The page's word that a phone is held upright (1) or sideways again (0):
// the game goes to the background and comes back as with a hidden tab (a
// battle comes back paused). The page says 0 only while the tab shows.
EMSCRIPTEN_KEEPALIVE void flak_web_set_away(int away) { engine::setSdlAppAway(away != 0); }

// What the player sees, for the page's tests and its frame-time figure:
// {"screen":"menu|battle|other","coins":N,"paused":bool,"frames":N,
// "pictures":"the picture folder in use","width":W,"height":H} (the window
// in points, as the screens lay out).
//
// Before the game has started (the page may ask while the saved data is
// still being read) it answers {"screen":"loading"} and touches nothing:
// asking the profile then would read it from nowhere.
EMSCRIPTEN_KEEPALIVE const char* flak_web_state() {
  static char text[320];
  if (!gStep) return "{\"screen\":\"loading\"}";
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const char* screen = runningLayer<BattleLayer>()     ? "battle"
                       : runningLayer<mainMenuLayer>() ? "menu"
                                                       : "other";
  const auto& folders = engine::FileUtils::getInstance()->getSearchPaths();
  std::snprintf(
      text, sizeof text,
      "{\"screen\":\"%s\",\"coins\":%d,\"paused\":%s,\"frames\":%lu,\"pictures\":\"%s\",\"width\":%.1f,"
      "\"height\":%.1f}",
      screen, GameState::sharedGameState()->getCoins(),
      GameManager::sharedGameManager()->paused ? "true" : "false",
      engine::Director::getInstance()->getFrameCount(), folders.empty() ? "" : folders[0].c_str(),
      double(win.width), double(win.height));
  return text;
}

// "cn" when the game will play in Chinese with the page's ?lang= (forced:
// "zh", "en" or "" for the browser's own), else "": the page asks before
// main runs, so that it fetches only that language's pictures.
EMSCRIPTEN_KEEPALIVE const char* flak_web_picture_language(const char* forced) {
  return engine::sdlLanguage(forced ? forced : "") == engine::LanguageType::CHINESE ? "cn" : "";
}

// The picture folder the game's rule picks for a frame heightPx pixels
// high: the page asks before main runs, so that it fetches only that set.
EMSCRIPTEN_KEEPALIVE const char* flak_web_picture_set(int heightPx) {
  return AppDelegate::resourceForFrameHeight(float(heightPx)).directory;
}

// Where the player would tap the named button of the running screen, as
// fractions of the canvas from its top-left corner: {"x":..,"y":..}, or
// null when no such button shows (findButton).
EMSCRIPTEN_KEEPALIVE const char* flak_web_button(const char* stem) {
  static char text[80];
  if (!gStep) return "null";
  auto* director = engine::Director::getInstance();
  engine::Node* button = findButton(director->getRunningScene(), stem ? stem : "");
  const engine::Size win = director->getWinSize();
  if (!button || win.width <= 0 || win.height <= 0) return "null";
  const engine::Vec2 at = centreOf(button);
  std::snprintf(text, sizeof text, "{\"x\":%.4f,\"y\":%.4f}", at.x / win.width, 1 - at.y / win.height);
  return text;
}

}  // extern "C"

int main() {
  const double seed = flak_js_seed();
  gSeed = seed >= 0 ? unsigned(seed) : unsigned(std::time(nullptr));
  engine::seedGameRand(gSeed);
  engine::FileUtils::getInstance()->setResourceRoot(kResourceRoot);
  // The console shows what a player's terminal would, unless the page asks
  // for another level (flakConfig.log: debug, info, warning or error).
  engine::LogLevel level = engine::LogLevel::Info;
  if (engine::parseLogLevel(configText("log").c_str(), level)) engine::setLogLevel(level);

  // The window is the page's size in CSS pixels; SDL draws it at the
  // device's pixel ratio. An empty language is the browser's own.
  engine::Settings settings;
  settings.language = configText("lang");
  settings.windowWidth = flak_js_config_int("width");
  settings.windowHeight = flak_js_config_int("height");
  auto* director = engine::Director::getInstance();
  director->setSettings(settings);
  director->setBackend(engine::createSdlBackend(kDataDir, settings));
  flakNativeAppInit(nullptr);  // the page is the host: no JNI environment
  AppDelegate::setHostPictureSet(configText("pictureSet"));
  // Every save is told to the page as it is made, before the frame ends.
  GameState::setSaveObserver([](const GameState&) { flak_js_saved(GameState::kFileName); });
  HostStore::setSaveObserver([] { flak_js_saved(HostStore::kFileName); });
  setScreenGate(screenFilesIn);
  // An ads mode without rewarded videos of the host's own (rewards,
  // generous) has the native stand-in bring the offers up, as on the desktop.
  RewardPolicy::Mode rewardMode = RewardPolicy::Mode::Fair;
  static std::unique_ptr<RewardStandIn> rewards =
      RewardPolicy::modeNamed(configText("ads").c_str(), rewardMode)
          ? std::make_unique<RewardStandIn>(rewardMode)
          : nullptr;
  const bool recording = urlParam("record") == "1";
  const bool replaying = !urlParam("replay").empty();
  char options[160];
  std::snprintf(options, sizeof options, "--seed %u --size %dx%d --lang %s --ads %s", gSeed,
                flak_js_config_int("width"), flak_js_config_int("height"),
                engine::getCurrentLanguage() == engine::LanguageType::CHINESE ? "zh" : "en",
                configText("ads").c_str());
  gOptions = options;
  if (recording) {
    static InputRecorder recorder;
    std::string why;
    if (recorder.start(kRecordingFile, gOptions, buildId(), why))
      gRecorder = &recorder;
    else
      engine::logError("record.failed", "the page cannot record: %s", why.c_str());
  }
  flak_js_fullscreen_keys();
  flak_js_recording_setup(gRecorder != nullptr, replaying);
  // 0: the browser's own frame rate (requestAnimationFrame); true: main
  // does not return, so what it set up stays alive.
  if (replaying)
    gWaitingForReplay = true;  // flak_web_replay launches
  else
    // A task of its own after main's, so that main's set-up and the launch
    // (canvas, splash, sounds) are two tasks of the page, not one long one.
    emscripten_async_call([](void*) { launch(gRecorder != nullptr); }, nullptr, 0);
  emscripten_set_main_loop(frame, 0, true);
  return 0;
}

namespace {
// The game's launch and its frame step; a recorded or replayed game steps
// by exactly 1/60 s, as on the desktop, so its input lands in the same frames.
void launch(bool fixedStep) {
  if (!currentApp()->launch()) {
    flak_js_fatal("The game could not open its canvas.");
    return;
  }
  // The renderer's swap interval, set as it opens, also sets the running
  // main loop's timing (no vsync: timers back to back, which starve the
  // page's input); the frames keep to the browser's own rate.
  emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  static FrameStep step(gReplay, nullptr, fixedStep, gRecorder);
  gStep = &step;
}
}  // namespace
