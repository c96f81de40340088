#pragma once
// How the program that hosts the engine configures it: handed in as a
// value (Director::setSettings, createSdlBackend), never through the
// process environment behind the engine's back.
//
// settingsFromEnvironment() is for programs and tests started by scripts:
// the one place that reads the FLAK_* variables (FLAK_WINDOW=WxH,
// FLAK_LANG=zh|en, FLAK_SCREENSHOT=path, FLAK_SCREENSHOT_FRAME=n,
// FLAK_LOG=debug|info|warning|error), logging
// and leaving at its default any value it cannot use.
#include <string>

#include "engine/log.h"

namespace engine {

struct Settings {
  // The window size in pixels View::create asks for; 0 x 0: the backend's
  // own frame size.
  int windowWidth = 0;
  int windowHeight = 0;
  // "zh" or "en"; empty: the system's language (window backend).
  std::string language;
  // Window backend: when not empty, frame screenshotFrame is saved there as
  // a PNG.
  std::string screenshotPath;
  unsigned long screenshotFrame = 120;
  // Window backend: the window's top-left on the desktop (screen units)
  // when windowPositioned, else centred; a spot on no screen is centred,
  // with a log line.
  bool windowPositioned = false;
  int windowX = 0, windowY = 0;
  // Window backend: the size is one remembered from an earlier run, so a
  // size larger than every screen is made to fit the largest.
  bool fitWindowToScreen = false;
  // Window backend: start in borderless fullscreen at the desktop's size.
  bool fullscreen = false;
  // The lowest level of log line the program writes (engine/log.h); the
  // program applies it with setLogLevel.
  LogLevel logLevel = LogLevel::Info;
};

Settings settingsFromEnvironment();

}  // namespace engine
