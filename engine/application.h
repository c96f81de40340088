#pragma once
// The application life cycle. The game derives from Application; the
// desktop main (or a phone's native entry) creates it, calls launch() and
// then runs frames through engine::FrameLoop.
#include "engine/backend.h"

namespace engine {

struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
  int depthBits = 24, stencilBits = 8, multisamplingCount = 0;
};

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();  // null until an application is constructed

  virtual void initGLContextAttrs() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  // The window lost (gained) the keyboard to another window while still
  // shown; keys held then have been released already.
  virtual void applicationDidLoseFocus() {}
  virtual void applicationDidGainFocus() {}

  static void setGLContextAttrs(const GLContextAttrs& a);
  static GLContextAttrs getGLContextAttrs();

  // Starts the game (applicationDidFinishLaunching); false, with a log
  // line, when it could not.
  bool launch();
};

}  // namespace engine
