// The desktop window's own settings file: what it keeps reads back, and a
// file that is damaged, too big, a folder or a FIFO is set aside with one
// line (never a hang); a save is all or nothing.
#include "shell/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/engine_fixture.h"

namespace {

class WindowSettingsTest : public flaktest::EngineFixture {
 protected:
  std::string file() const { return tempDir() + "/" + WindowSettings::kFileName; }
  void write(const std::string& text) const {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
  }
};

TEST_F(WindowSettingsTest, WhatIsKeptReadsBackAndNoTemporaryStays) {
  WindowSettings w;
  w.width = 1280;
  w.height = 720;
  w.positioned = true;
  w.x = -40;
  w.y = 30;
  w.fullscreen = true;
  ASSERT_TRUE(saveWindowSettings(tempDir(), w));
  w.positioned = false;
  w.width = 1000;
  ASSERT_TRUE(saveWindowSettings(tempDir(), w));  // replaces the old one
  WindowSettings got;
  ASSERT_TRUE(loadWindowSettings(tempDir(), got));
  EXPECT_EQ(got.text(), w.text());
  EXPECT_EQ(got.width, 1000);
  EXPECT_FALSE(got.positioned);
  EXPECT_TRUE(got.fullscreen);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(tempDir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_EQ(logCount("window.settings", "using the defaults"), 0);
}

TEST_F(WindowSettingsTest, ABadFileIsSetAsideWithOneLineAndTheDefaultsStand) {
  const std::string good = "flak-window 1\nsize 800 600\nposition 10 20\nfullscreen 0\n";
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"flak-window 1\nsize 800\nfullscreen 0\n", "damaged"},
      {"flak-window 2\nsize 800 600\nfullscreen 0\n", "damaged"},
      {"flak-window 1\nsize 800 600\nsize 900 600\nfullscreen 0\n", "damaged"},
      {"flak-window 1\nsize 20 600\nfullscreen 0\n", "damaged"},
      {"flak-window 1\nsize 800 600\nfullscreen 2\n", "damaged"},
      {"flak-window 1\nsize 800 600\n", "damaged"},
      {"flak-window 1\nsize 800 600\nfullscreen 0\nwindowed yes\n", "damaged"},
      {std::string("\0\xff\x01", 3), "damaged"},
      {good + std::string(WindowSettings::kMaxBytes, '#'), "too big"},
  };
  for (const Case& c : cases) {
    logLines.clear();
    write(c.text);
    WindowSettings got;
    got.width = 7;
    EXPECT_FALSE(loadWindowSettings(tempDir(), got)) << c.text;
    EXPECT_EQ(got.width, 7) << c.text;  // untouched
    EXPECT_EQ(logCount("window.settings", c.why), 1) << c.text;
  }
  write(good);
  WindowSettings got;
  EXPECT_TRUE(loadWindowSettings(tempDir(), got));
  EXPECT_EQ(got.x, 10);

  // Missing: nothing to say.
  std::filesystem::remove(file());
  logLines.clear();
  EXPECT_FALSE(loadWindowSettings(tempDir(), got));
  EXPECT_TRUE(logLines.empty());

  // A FIFO (no writer: an open that waited would hang the start) and a
  // folder are not ours; the folder also stops a save, which leaves it be.
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  logLines.clear();
  EXPECT_FALSE(loadWindowSettings(tempDir(), got));
  EXPECT_EQ(logCount("window.settings", "not a regular file"), 1);
  std::filesystem::remove(file());
  std::filesystem::create_directory(file());
  logLines.clear();
  EXPECT_FALSE(loadWindowSettings(tempDir(), got));
  EXPECT_EQ(logCount("window.settings", "not a regular file"), 1);
  EXPECT_FALSE(saveWindowSettings(tempDir(), got));
  EXPECT_EQ(logCount("window.settings", "cannot be kept"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(file()));
  int left = 0;
  for (const auto& e : std::filesystem::directory_iterator(tempDir())) left += e.is_regular_file();
  EXPECT_EQ(left, 0);  // no temporary left behind
}

}  // namespace
