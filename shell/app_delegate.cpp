/*
 * Starts the game and follows the host's life-cycle calls. flakNativeAppInit makes the one
 * AppDelegate; applicationDidFinishLaunching then sets up the view, chooses a picture set and runs
 * the first scene. Later calls stop and restart animation and music, save the profile and tell a
 * running battle that the window lost focus. The host's picture set and a replacement first scene
 * are read only during launch, so they have to be set before it.
 */
#include "shell/app_delegate.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "battle/battle_layer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/view.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/screens.h"
#include "shell/splash_layer.h"

const ResourceDirectory smallResource{{480, 320}, "iphone"};
const ResourceDirectory mediumResource{{960, 640}, "ipad"};
const ResourceDirectory largeResource{{1920, 1280}, "ipadhd"};
const engine::Size designResolutionSize{960, 640};

namespace {
// What the desktop window's title bar shows: the game's name.
constexpr const char* kWindowTitle = "FLAK FRONTIER";

std::unique_ptr<AppDelegate> theApp;
std::string hostPictureSet;

// Hands out the address of one of the three constants, or null for an unknown name; launchResource
// relies on this when it compares two sets by pointer.
const ResourceDirectory* resourceByDirectory(const std::string& directory) {
  for (const ResourceDirectory* r : {&smallResource, &mediumResource, &largeResource})
    if (directory == r->directory) return r;
  return nullptr;
}

// The rule's pick for the frame, or the host's own where it gave one.
const ResourceDirectory& launchResource(float frameHeightPx) {
  // Worked out even when the host names a set, because it is the fallback for an unknown name and
  // the other half of the log line.
  const ResourceDirectory& picked = AppDelegate::resourceForFrameHeight(frameHeightPx);
  if (hostPictureSet.empty()) return picked;
  const ResourceDirectory* host = resourceByDirectory(hostPictureSet);
  if (!host) {
    engine::logWarning("pictures.unknown_host_set", "pictures: the host's set %s is unknown; using %s",
                       hostPictureSet.c_str(), picked.directory);
    return picked;
  }
  if (host != &picked)
    engine::logInfo("pictures.host_set",
                    "pictures: %s, as the host fetched them (the frame's %.0f px would take %s)",
                    host->directory, double(frameHeightPx), picked.directory);
  return *host;
}

engine::Node* splashFirst() { return splashLayer::scene(); }
FirstSceneFactory firstScene = splashFirst;
}  // namespace

// Reads one picture per line: name, folders, then a size such as 480x320. Blank lines, '#' lines
// and lines that do not parse are skipped, a name listed twice keeps its last size, and a manifest
// that cannot be opened gives an empty table.
engine::TextureCache::SizeTable readPictureSizes(const std::string& manifestPath) {
  engine::TextureCache::SizeTable table;
  std::ifstream in(manifestPath);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, folders, size;
    int w = 0, h = 0;
    char x = 0, tail = 0;
    if (!(fields >> name >> folders >> size)) continue;
    // The fourth conversion is there to catch leftovers: "64x32" fills three fields and passes,
    // "64x32q" fills four and "64" only one, so both are skipped.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &tail) != 3 || x != 'x' || w <= 0 || h <= 0)
      continue;
    table[name] = engine::Size(float(w), float(h));
  }
  return table;
}

// Null puts the splash back, so firstScene is never null and the launch can call it unchecked.
void setFirstSceneFactory(FirstSceneFactory f) { firstScene = f ? f : splashFirst; }

void flakNativeAppInit(JNIEnv_* env) {
  engine::logDebug("app.init", "flak native init");
  setJNIEnv(reinterpret_cast<JNIEnv*>(env));
  // A repeated call destroys the previous delegate, so a pointer taken from currentApp earlier
  // must not be used after it.
  theApp = std::make_unique<AppDelegate>();
}

AppDelegate* currentApp() { return theApp.get(); }

// newScreen answers null for a screen without a factory, so the table is filled here, before the
// launch builds its first scene.
AppDelegate::AppDelegate() { installScreens(); }
AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  attrs.multisamplingCount = 0;
  setGLContextAttrs(attrs);
}

const ResourceDirectory& AppDelegate::resourceForFrameHeight(float heightPx) {
  // The large set is for frames that would draw the medium one enlarged by
  // more than half again (a 1080-pixel phone draws it 1.69 times).
  if (heightPx > kLargeSetShare * mediumResource.size.height) return largeResource;
  // Both limits are strict: a frame of exactly 320 pixels still takes the small set, and 321 takes
  // the medium one.
  return heightPx > smallResource.size.height ? mediumResource : smallResource;
}

void AppDelegate::setHostPictureSet(const std::string& directory) { hostPictureSet = directory; }

float AppDelegate::contentScaleFor(const ResourceDirectory& r) {
  float byHeight = r.size.height / designResolutionSize.height;
  float byWidth = r.size.width / designResolutionSize.width;
  // The smaller ratio wins, though the three sets share the design's 3:2 shape and both ratios
  // agree: 0.5 for iphone, 1 for ipad and 2 for ipadhd.
  return byHeight < byWidth ? byHeight : byWidth;
}

bool AppDelegate::applicationDidFinishLaunching() {
  auto* director = engine::Director::getInstance();
  engine::View* view = director->getOpenGLView();
  if (!view) {
    view = engine::View::create(kWindowTitle);
    director->setOpenGLView(view);
  }
  view->setIcon("icons/Icon-60@3x.png");
  director->setOpenGLView(view);
  // The height stays 640 units on every frame and the width follows the frame's shape, about 1138
  // units at 1920 by 1080, so screens have to lay themselves out from the window size.
  view->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                engine::ResolutionPolicy::FIXED_HEIGHT);

  engine::Size frame = view->getFrameSize();
  const ResourceDirectory& res = launchResource(frame.height);
  // The search path and the scale must come from the same set, and both have to be in place before
  // firstScene starts loading pictures, or these would be looked up or sized wrongly.
  engine::FileUtils::getInstance()->setSearchPaths({res.directory});
  director->setContentScaleFactor(contentScaleFor(res));
  // A picture far beyond its listed size is taken as missing.
  engine::TextureCache::instance().setSizeTable(
      readPictureSizes(engine::FileUtils::getInstance()->getResourceRoot() + "/MANIFEST"));

  director->setDisplayStats(false);
  director->setAnimationInterval(1.0f / 60);

  engine::Node* first = firstScene();
  // The cast gives null both for a factory that failed and for one that returned a node that is no
  // scene, so either case ends in the empty scene.
  if (auto* scene = dynamic_cast<engine::Scene*>(first)) {
    director->runWithScene(scene);
  } else {
    engine::logError("screen.build_failed", "first scene could not be built; running an empty scene");
    director->runWithScene(engine::Scene::create());
  }
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  engine::Audio::getInstance()->pauseBackgroundMusic();
  // A phone may end a backgrounded app without another word; what was only
  // in memory (the sound switch, props used this wave) is written now.
  GameState::sharedGameState()->saveAndGoOn();
}

void AppDelegate::applicationWillTerminate() { GameState::sharedGameState()->saveAndGoOn(); }

void AppDelegate::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  engine::Audio::getInstance()->resumeBackgroundMusic();
  GameManager::sharedGameManager()->resumedFromBackground = true;
}

void AppDelegate::applicationDidLoseFocus() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  // Only direct children of the running scene are looked at; a battle layer nested any deeper
  // would not hear of the lost focus.
  for (engine::Node* child : scene->getChildren())
    if (auto* battle = dynamic_cast<BattleLayer*>(child)) battle->windowLostFocus();
}
