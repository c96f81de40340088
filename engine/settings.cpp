/*
 * Starts from the defaults in Settings and checks each variable on its own, so a bad value costs
 * one warning and the rest are still read.
 */
#include "engine/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

// A variable set to an empty string counts as unset and draws no warning. The pointer is into the
// environment's own storage: never free it.
const char* variable(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

Settings settingsFromEnvironment() {
  Settings s;
  if (const char* env = variable("FLAK_WINDOW")) {
    int iw = 0, ih = 0;
    char tail = 0;
    // The %c catches trailing text: 1280x720 converts two items and passes, 1280x720p converts
    // three and is refused.
    if (std::sscanf(env, "%dx%d%c", &iw, &ih, &tail) != 2 || iw <= 0 || ih <= 0 || iw > 16384 || ih > 16384) {
      logWarning("settings.env", "FLAK_WINDOW='%s' is not WxH; ignored", env);
    } else {
      s.windowWidth = iw;
      s.windowHeight = ih;
    }
  }
  if (const char* lang = variable("FLAK_LANG")) {
    if (std::strcmp(lang, "zh") == 0 || std::strcmp(lang, "en") == 0)
      s.language = lang;
    else
      logWarning("settings.env", "FLAK_LANG=%s is neither zh nor en; using the system's language", lang);
  }
  if (const char* shot = variable("FLAK_SCREENSHOT")) {
    s.screenshotPath = shot;
    if (const char* n = variable("FLAK_SCREENSHOT_FRAME")) {
      char* end = nullptr;
      long v = std::strtol(n, &end, 10);
      // The number must fill the whole text: 12a stops at the a, and 0 fails v > 0, so both keep
      // frame 120.
      if (end && *end == '\0' && v > 0)
        s.screenshotFrame = (unsigned long)v;
      else
        logWarning("settings.env", "FLAK_SCREENSHOT_FRAME=%s is not a frame number; using %lu", n,
                   s.screenshotFrame);
    }
  }
  if (const char* level = variable("FLAK_LOG")) {
    if (!parseLogLevel(level, s.logLevel))
      logWarning("settings.env", "FLAK_LOG=%s is not debug, info, warning or error; ignored", level);
  }
  return s;
}

}  // namespace engine
