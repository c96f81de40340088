/*
 * Feeds touch, key and window scripts to InputScript and checks the events, or the refusal, that
 * come back. Text goes in through parse() or from a path through load(); both return a bool, fill
 * an error string on failure, and are expected to leave events() empty when they refuse. The last
 * test closes the loop: it turns engine events into lines with InputRecorder::line() and parses
 * them again. ASSERT guards the size checks that later indexing relies on, while EXPECT lets the
 * remaining checks run on.
 */
#include "shell/input_script.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/director.h"

namespace {

TEST(InputScript, ParsesEventsInTimeOrder) {
  InputScript s;
  std::string err;
  // The lift at 2.0 is written before the press at 1.5, so the indices checked below hold only if
  // parsing orders events by time. Seven lines give five events: the comment and the blank line
  // add none.
  ASSERT_TRUE(
      s.parse("# a comment\n"
              "at 2.0 touch-up 0 500 420   # lift\n"
              "\n"
              "at 1.5 touch-down 0 480 400\n"
              "at 1.6 touch-move 0 500 420\n"
              "at 3.0 key-down back\n"
              "at 3.1 key-up back\n",
              err))
      << err;
  const auto& e = s.events();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].kind, InputScript::Event::Kind::TouchDown);
  EXPECT_DOUBLE_EQ(e[0].time, 1.5);
  EXPECT_EQ(e[0].position, engine::Vec2(480, 400));
  EXPECT_EQ(e[1].kind, InputScript::Event::Kind::TouchMove);
  EXPECT_EQ(e[2].kind, InputScript::Event::Kind::TouchUp);
  EXPECT_EQ(e[3].kind, InputScript::Event::Kind::KeyDown);
  EXPECT_EQ(e[3].key, engine::KeyCode::BACK);
  EXPECT_EQ(e[4].kind, InputScript::Event::Kind::KeyUp);
}

TEST(InputScript, TakesTheExtremesThatFit) {
  InputScript s;
  std::string err;
  // The id is the greatest 32-bit int, and 3e38 lies just under the float limit of about 3.4e38,
  // so a range check that is too strict fails here.
  ASSERT_TRUE(s.parse("at 0 touch-down 2147483647 -3e38 3e38\n", err)) << err;
  ASSERT_EQ(s.events().size(), 1u);
  EXPECT_EQ(s.events()[0].touchId, 2147483647);
  EXPECT_FLOAT_EQ(s.events()[0].position.x, -3e38f);
  EXPECT_FLOAT_EQ(s.events()[0].position.y, 3e38f);
}

TEST(InputScript, ReportsTheFirstBadLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"at 1 touch-down 0 1 2\nat x touch-down 0 1 2\n", "line 2:"},
      {"at 1 touch-down 0 1\n", "line 1:"},
      {"at -1 key-down back\n", "line 1:"},
      {"\n\nat 1 key-down escape\n", "line 3:"},
      {"touch-down 0 1 2\n", "line 1:"},
      {"at 1 jump\n", "line 1:"},
      {"at 1 touch-down 1.5 1 2\n", "line 1:"},
      // Found by the script fuzzer: an id past int's range reached an
      // undefined conversion; a position past float's range became inf.
      {"at 1 touch-up 144444444444444444444444444444444444444444444444 1 2\n", "line 1:"},
      {"at 1 touch-down 2147483648 1 2\n", "line 1:"},
      {"at 1 touch-move 0 1e300 2\n", "line 1:"},
      {"at 1 touch-move 0 1 -1e39\n", "line 1:"},
      {"at 1 resize 960\n", "line 1:"},
      {"at 1 resize 0 640\n", "line 1:"},
      {"at 1 resize 960.5 640\n", "line 1:"},
      {"at 1 resize 99999 640\n", "line 1:"},
      {"at 1 background now\n", "line 1:"},
  };
  for (const auto& c : cases) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(s.parse(c.text, err)) << c.text;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the line number.
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << c.text << " -> " << err;
    EXPECT_TRUE(s.events().empty());
  }
}

// Endless or huge files, folders and long words: each is refused with a
// clear reason, in bounded memory. The loads run in a child with its
// address space capped and an alarm set, so one that reads the whole file
// fails the test instead of eating the machine.
TEST(InputScript, EndlessHugeAndOddFilesAreRefusedInBoundedMemory) {
  const std::string dir =
      std::filesystem::temp_directory_path() / ("flak-script-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string longLines = dir + "/long";
  std::ofstream(longLines) << "at 1 key-down back\n" << std::string(5000, '9') << "\n";
  const std::string manyEvents = dir + "/many";
  {
    // The block closes the stream, so the whole file is on disk before a child loads it.
    std::ofstream out(manyEvents);
    // The <= writes kMaxEvents + 1 lines, one more than the limit.
    for (std::size_t i = 0; i <= InputScript::kMaxEvents; ++i) out << "at 1 key-up back\n";
  }
  const std::string badWord = dir + "/bad";
  std::ofstream(badWord) << "at 1 key-down " << std::string(600, 'x') << "\x1b[2J\n";

  struct Case {
    std::string path, reason;
  };
  const Case cases[] = {
      {"/dev/zero", "longer than 1024 bytes"},
      {dir, "is a folder"},
      {dir + "/missing", "cannot open it"},
      {longLines, "line 2: longer than"},
      {manyEvents, "more than"},
  };
  for (const Case& c : cases) {
    const pid_t pid = ::fork();
    // The child reports through its exit code, since a failed expectation there would not reach
    // the parent's results. _exit also skips the exit handlers and stream buffers copied from the
    // parent.
    if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)                         // AddressSanitizer's shadow alone is far larger
      // The cast comes before the shift because 1 << 31 does not fit a 32-bit signed int.
      const rlimit cap{rlim_t(1) << 31, rlim_t(1) << 31};  // 2 GB of address space
      ::setrlimit(RLIMIT_AS, &cap);
#endif
      ::alarm(60);
      InputScript s;
      std::string err;
      if (s.load(c.path, err)) ::_exit(1);
      ::_exit(err.find(c.reason) != std::string::npos && s.events().empty() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code means something only after a normal exit, so WIFEXITED is tested first; a
    // child ended by the alarm fails there.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.path << ": status " << status << " (exit 1: accepted, 2: wrong reason, a signal: ran out)";
  }

  // A bad word is quoted in part, with nothing that could drive a terminal.
  InputScript s;
  std::string err;
  EXPECT_FALSE(s.load(badWord, err));
  EXPECT_LT(err.size(), 80u) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
  EXPECT_NE(err.find("unknown key 'xxxx"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

// What a recording writes reads back as the same event at the same time,
// bit for bit, for every kind of input.
TEST(InputScript, RecordedLinesReadBackAsTheSameEvents) {
  using T = engine::InputEvent::Type;
  auto touch = [](T type, int id, float x, float y) {
    engine::InputEvent e;
    e.type = type;
    e.touchId = id;
    e.x = x;
    e.y = y;
    return e;
  };
  auto window = [](T type, int w, int h) {
    engine::InputEvent e;
    e.type = type;
    e.width = w;
    e.height = h;
    return e;
  };
  auto key = [](T type, engine::KeyCode k) {
    engine::InputEvent e;
    e.type = type;
    e.key = k;
    return e;
  };
  // The order matters: the checks below take indices 0 to 3 as touches, 4 to 6 as keys and the
  // rest as window events. Values such as 0.1f / 3 have no short decimal form, so a line written
  // with too few digits would not read back equal.
  const engine::InputEvent events[] = {
      touch(T::TouchBegan, 3, 480.123456f, 0.1f / 3),
      touch(T::TouchMoved, 3, -20.5f, 659.999f),
      touch(T::TouchEnded, 3, 1e-7f, 12345.678f),
      touch(T::TouchCancelled, 7, 1, 2),
      key(T::KeyPressed, engine::KeyCode::BACK),
      key(T::KeyReleased, engine::KeyCode::F1),
      key(T::KeyPressed, engine::KeyCode::OTHER),
      window(T::Resize, 1280, 576),
      window(T::EnterBackground, 0, 0),
      window(T::EnterForeground, 0, 0),
      window(T::FocusLost, 0, 0),
      window(T::FocusGained, 0, 0),
  };
  std::string text;
  double t = 0;
  for (const auto& e : events) {
    // Each event gets a later time than the one before, so ordering by time keeps the array's
    // order and index i matches on both sides.
    t += 1.0 / 60;
    text += InputRecorder::line(e, t) + "\n";
  }
  InputScript s;
  std::string err;
  ASSERT_TRUE(s.parse(text, err)) << err;
  ASSERT_EQ(s.events().size(), std::size(events));
  using K = InputScript::Event::Kind;
  const K kinds[] = {K::TouchDown, K::TouchMove, K::TouchUp,    K::TouchCancel, K::KeyDown,   K::KeyUp,
                     K::KeyDown,   K::Resize,    K::Background, K::Foreground,  K::FocusLost, K::FocusGained};
  t = 0;
  for (std::size_t i = 0; i < std::size(events); ++i) {
    t += 1.0 / 60;
    const auto& got = s.events()[i];
    EXPECT_EQ(got.kind, kinds[i]) << i;
    EXPECT_NEAR(got.time, t, 1e-6) << i;
    if (i < 4) {
      EXPECT_EQ(got.touchId, events[i].touchId);
      EXPECT_EQ(got.position.x, events[i].x) << i;
      EXPECT_EQ(got.position.y, events[i].y) << i;
    } else if (i < 7) {
      EXPECT_EQ(got.key, events[i].key) << i;
    } else {
      // Background, foreground and focus events pass through here too, so their parsed width and
      // height must be 0.
      EXPECT_EQ(got.width, events[i].width) << i;
      EXPECT_EQ(got.height, events[i].height) << i;
    }
  }
}

}  // namespace
