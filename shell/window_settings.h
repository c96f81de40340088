#pragma once
// The desktop window as the player left it: size, position and fullscreen,
// kept by the desktop host in a small file of its own beside the profile
// (never in it: the window is the host's, not the game's). Read once at
// start, written once at the end, atomically (a temporary file made whole,
// then renamed over the old one), so a crash leaves the old file or the new.
#include <string>

struct WindowSettings {
  static constexpr const char* kFileName = "windowstate";
  // A file bigger than this is not ours (ours is some 60 bytes).
  static constexpr long kMaxBytes = 4096;
  static constexpr int kMinSize = 64, kMaxSize = 16384;
  static constexpr int kMaxCoordinate = 65535;

  int width = 0, height = 0;  // the window out of fullscreen, in screen units
  bool positioned = false;    // false where the platform gives no position
  int x = 0, y = 0;
  bool fullscreen = false;

  // The file's text, and back. parse is strict: a missing, repeated,
  // unknown or out-of-range entry makes the whole file damaged.
  std::string text() const;
  static bool parse(const std::string& text, WindowSettings& out);
};

// Reads dir/windowstate. False when there is none (nothing logged) or when
// it is damaged, too big, or not a regular file (a folder, a FIFO): then
// one warning line says so and the defaults stand. Never blocks.
bool loadWindowSettings(const std::string& dir, WindowSettings& out);
// Writes it atomically; false with a warning line when it cannot.
bool saveWindowSettings(const std::string& dir, const WindowSettings& s);
