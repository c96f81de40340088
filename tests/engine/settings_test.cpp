// The engine's configuration comes in as a value: the host program's window
// size reaches View::create through the director, and the environment is
// read only where a program asks for it (settingsFromEnvironment).
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/director.h"
#include "engine/view.h"
#include "tests/support/engine_fixture.h"

namespace {

class SettingsTest : public flaktest::EngineFixture {};

TEST_F(SettingsTest, TheViewAsksForTheWindowTheSettingsNameAndElseTakesTheBackendsFrame) {
  engine::Director* director = engine::Director::getInstance();
  engine::Settings s;
  s.windowWidth = 800;
  s.windowHeight = 500;
  director->setSettings(s);
  EXPECT_EQ(engine::View::create("named")->getFrameSize(), engine::Size(800, 500));

  director->setSettings(engine::Settings{});
  backend().setFrameSize(1024, 768);
  EXPECT_EQ(engine::View::create("default")->getFrameSize(), engine::Size(1024, 768));
}

TEST_F(SettingsTest, TheEnvironmentGivesWhatItCanAndLogsTheRest) {
  struct Case {
    const char* window;
    const char* lang;
    const char* log;
    int w, h;
    const char* wantLang;
    engine::LogLevel wantLog;
    int lines;             // "settings.env" lines, one per unusable value
    const char* badValue;  // named in one of them; null: nothing logged
  } cases[] = {
      {"1280x720", "zh", "debug", 1280, 720, "zh", engine::LogLevel::Debug, 0, nullptr},
      {"640x0", "en", "error", 0, 0, "en", engine::LogLevel::Error, 1, "FLAK_WINDOW='640x0'"},
      {"12x34px", "klingon", "warning", 0, 0, "", engine::LogLevel::Warning, 2, "FLAK_LANG=klingon"},
      {"800x600", "en", "loud", 800, 600, "en", engine::LogLevel::Info, 1, "FLAK_LOG=loud"},
  };
  for (const Case& c : cases) {
    logLines.clear();
    setenv("FLAK_WINDOW", c.window, 1);
    setenv("FLAK_LANG", c.lang, 1);
    setenv("FLAK_LOG", c.log, 1);
    const engine::Settings s = engine::settingsFromEnvironment();
    EXPECT_EQ(s.windowWidth, c.w) << c.window;
    EXPECT_EQ(s.windowHeight, c.h) << c.window;
    EXPECT_EQ(s.language, c.wantLang) << c.lang;
    EXPECT_EQ(s.logLevel, c.wantLog) << c.log;
    EXPECT_EQ(logCount("settings.env"), c.lines) << c.window;
    if (c.badValue) {
      EXPECT_TRUE(logged("settings.env", c.badValue)) << c.badValue;
    }
  }
  unsetenv("FLAK_WINDOW");
  unsetenv("FLAK_LANG");
  unsetenv("FLAK_LOG");
}

}  // namespace
