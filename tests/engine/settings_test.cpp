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
    int w, h;
    const char* wantLang;
    const char* logLine;  // null: nothing logged
  } cases[] = {
      {"1280x720", "zh", 1280, 720, "zh", nullptr},
      {"640x0", "en", 0, 0, "en", "FLAK_WINDOW='640x0' is not WxH"},
      {"12x34px", "klingon", 0, 0, "", "FLAK_LANG=klingon is neither zh nor en"},
  };
  for (const Case& c : cases) {
    logLines.clear();
    setenv("FLAK_WINDOW", c.window, 1);
    setenv("FLAK_LANG", c.lang, 1);
    const engine::Settings s = engine::settingsFromEnvironment();
    EXPECT_EQ(s.windowWidth, c.w) << c.window;
    EXPECT_EQ(s.windowHeight, c.h) << c.window;
    EXPECT_EQ(s.language, c.wantLang) << c.lang;
    if (c.logLine) {
      EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    }
  }
  unsetenv("FLAK_WINDOW");
  unsetenv("FLAK_LANG");
}

}  // namespace
