#pragma once
// The application object: display configuration, the first scene, and the
// background/foreground reactions.
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/types.h"

struct ResourceDirectory {
  engine::Size size;    // pixels the folder's pictures are drawn for
  char directory[100];  // the only search path when chosen
};

// small (iphone), medium (ipad), large (ipadhd, twice the medium pixels).
extern const ResourceDirectory smallResource;
extern const ResourceDirectory mediumResource;
extern const ResourceDirectory largeResource;

// The pictures' sizes in points from the resources' MANIFEST ("name
// folders WxH" lines), for engine::TextureCache::setSizeTable. Empty when
// the file is missing; lines without a size are skipped.
engine::TextureCache::SizeTable readPictureSizes(const std::string& manifestPath);
extern const engine::Size designResolutionSize;

class AppDelegate : public engine::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  // Another window took the keyboard: a battle in progress pauses as for
  // the back key (the music goes on). Its return resumes nothing.
  void applicationDidLoseFocus() override;
  // The desktop window closed or the program is ending: the profile is
  // written so that nothing changed in memory is lost.
  void applicationWillTerminate();

  // Picks the picture folder for a frame height in pixels (only the height
  // counts): above 960 (1.5 x the medium set's 640) the large folder, above
  // 320 the medium one, otherwise the small one. Chosen once at launch: a
  // frame that grows later (fullscreen) keeps its set.
  static constexpr float kLargeSetShare = 1.5f;
  static const ResourceDirectory& resourceForFrameHeight(float heightPx);
  static float contentScaleFor(const ResourceDirectory& r);
  // The picture folder a host has already fetched (the web page asks
  // resourceForFrameHeight itself before the game starts, and may have
  // fallen back to a smaller set): launch takes it over the rule's pick.
  // "" (the default) leaves the choice to the rule; an unknown folder is
  // logged and ignored.
  static void setHostPictureSet(const std::string& directory);
};

// The first scene run by launch. Defaults to the splash screen; the desktop
// program's --start option replaces it.
using FirstSceneFactory = engine::Node* (*)();
void setFirstSceneFactory(FirstSceneFactory f);

// The native app-initialisation entry point: one log line, then the
// application object (replacing any previous one). env is the platform's
// JNI environment, or null on a desktop without a JVM.
struct JNIEnv_;
void flakNativeAppInit(JNIEnv_* env);
AppDelegate* currentApp();
