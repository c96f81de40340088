#include "shell/input_script.h"

#include <gtest/gtest.h>

namespace {

TEST(InputScript, ParsesEventsInTimeOrder) {
  InputScript s;
  std::string err;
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
  };
  for (const auto& c : cases) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(s.parse(c.text, err)) << c.text;
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << c.text << " -> " << err;
    EXPECT_TRUE(s.events().empty());
  }
}

}  // namespace
