// The log's levels and tags as the terminal shows them: the default level
// keeps what a player needs and drops the chatter, Debug shows every line
// with its tag, and a sink sees every line whatever the level.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything the log writes to stderr at a level, with no sink set.
std::string stderrAt(engine::LogLevel level) {
  const engine::LogLevel before = engine::logLevel();
  engine::LogSink sink = engine::setLogSink(nullptr);
  engine::setLogLevel(level);
  testing::internal::CaptureStderr();
  engine::logDebug("save.done", "write data done");
  engine::logInfo("profile.new", "new profile at %s", "/p/profiledata");
  engine::logWarning("audio.off", "audio off: %s", "no device");
  engine::logError("screen.build_failed", "menu could not be built");
  engine::logAt(engine::LogLevel::Debug, "run.hash", "final scene hash %d", 7);
  const std::string out = testing::internal::GetCapturedStderr();
  engine::setLogLevel(before);
  engine::setLogSink(std::move(sink));
  return out;
}

TEST(Log, EachLevelWritesItsOwnLinesAndAbove) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "gtest cannot capture stderr under node";
#endif
  struct Case {
    engine::LogLevel level;
    const char* want;
  } cases[] = {
      {engine::LogLevel::Info,
       "flak: new profile at /p/profiledata\n"
       "flak: warning: audio off: no device\n"
       "flak: error: menu could not be built\n"},
      {engine::LogLevel::Error, "flak: error: menu could not be built\n"},
      {engine::LogLevel::Debug,
       "flak: write data done [save.done]\n"
       "flak: new profile at /p/profiledata [profile.new]\n"
       "flak: warning: audio off: no device [audio.off]\n"
       "flak: error: menu could not be built [screen.build_failed]\n"
       "flak: final scene hash 7 [run.hash]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(stderrAt(c.level), c.want) << int(c.level);
}

TEST(Log, ASinkGetsEveryLineWithItsLevelAndTagWhateverTheLevel) {
  std::vector<engine::LogLine> lines;
  engine::LogSink before = engine::setLogSink([&](const engine::LogLine& l) { lines.push_back(l); });
  engine::setLogLevel(engine::LogLevel::Error);
  engine::logDebug("save.done", "write data done\n");
  // Longer than the formatting buffer: the text is whole.
  const std::string longText(3000, 'x');
  engine::logWarning("text.render", "cannot render text \"%s\"", longText.c_str());
  engine::setLogLevel(engine::LogLevel::Info);
  engine::setLogSink(std::move(before));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Debug);
  EXPECT_STREQ(lines[0].tag, "save.done");
  EXPECT_EQ(lines[0].text, "write data done");  // no trailing newline
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[1].text, "cannot render text \"" + longText + "\"");
}

TEST(Log, LevelNames) {
  engine::LogLevel l = engine::LogLevel::Error;
  EXPECT_TRUE(engine::parseLogLevel("debug", l));
  EXPECT_EQ(l, engine::LogLevel::Debug);
  EXPECT_TRUE(engine::parseLogLevel("warning", l));
  EXPECT_EQ(l, engine::LogLevel::Warning);
  for (const char* bad : {"", "DEBUG", "verbose", "info ", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(engine::parseLogLevel(bad, l)) << (bad ? bad : "null");
    EXPECT_EQ(l, engine::LogLevel::Warning);
  }
}

}  // namespace
