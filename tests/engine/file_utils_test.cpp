#include "engine/file_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/director.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::FileUtils;

class FileUtilsTest : public EngineFixture {
 protected:
  void touch(const std::string& rel) {
    std::filesystem::path p = std::filesystem::path(tempDir()) / "res" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << rel;
  }
  std::string res(const std::string& rel) { return tempDir() + "/res/" + rel; }
};

TEST_F(FileUtilsTest, LooksInEachSearchPathThenTheRoot) {
  touch("ipad/both.png");
  touch("iphone/both.png");
  touch("both.png");
  touch("iphone/phone-only.png");
  touch("root-only.png");
  touch("fonts/space.ttf");
  ScopedResourceRoot root(tempDir() + "/res");
  FileUtils* fu = FileUtils::getInstance();

  struct Case {
    std::vector<std::string> paths;
    std::string name, expected;
  };
  const Case cases[] = {
      {{"ipad"}, "both.png", "ipad/both.png"},
      {{"iphone"}, "both.png", "iphone/both.png"},
      {{"iphone", "ipad"}, "both.png", "iphone/both.png"},
      {{"ipad", "iphone"}, "phone-only.png", "iphone/phone-only.png"},
      {{"ipad"}, "phone-only.png", ""},
      {{"ipad"}, "root-only.png", "root-only.png"},
      {{"ipad"}, "fonts/space.ttf", "fonts/space.ttf"},
      {{}, "both.png", "both.png"},
      {{"ipad"}, "nowhere.png", ""},
      {{"ipad"}, "", ""},
      {{"ipad"}, "ipad", ""},  // a folder is not a file
  };
  for (const Case& c : cases) {
    fu->setSearchPaths(c.paths);
    const std::string want = c.expected.empty() ? "" : res(c.expected);
    EXPECT_EQ(fu->fullPathForFilename(c.name), want) << c.name;
    EXPECT_EQ(fu->isFileExist(c.name), !want.empty()) << c.name;
  }
}

// Found names are remembered; the remembered path must follow the search
// paths and the root, and a miss must not stick.
TEST_F(FileUtilsTest, RememberedPathsFollowTheSearchPathsAndMissesDoNotStick) {
  touch("ipad/both.png");
  touch("iphone/both.png");
  touch("other/ipad/both.png");
  ScopedResourceRoot root(tempDir() + "/res");
  FileUtils* fu = FileUtils::getInstance();

  fu->setSearchPaths({"ipad"});
  ASSERT_EQ(fu->fullPathForFilename("both.png"), res("ipad/both.png"));
  // Deleted behind its back, a remembered name still answers from memory
  // (which is how a repeat is known to skip the disk) ...
  std::filesystem::remove(res("ipad/both.png"));
  EXPECT_EQ(fu->fullPathForFilename("both.png"), res("ipad/both.png"));

  // ... and new search paths look again.
  fu->setSearchPaths({"ipad"});
  EXPECT_EQ(fu->fullPathForFilename("both.png"), "");
  touch("ipad/both.png");
  fu->setSearchPaths({"iphone", "ipad"});
  EXPECT_EQ(fu->fullPathForFilename("both.png"), res("iphone/both.png"));
  fu->setResourceRoot(tempDir() + "/res/other");
  EXPECT_EQ(fu->fullPathForFilename("both.png"), res("other/ipad/both.png"));
  fu->setResourceRoot(tempDir() + "/res");

  // Asked for before it exists, then written (a download, a copy): found.
  fu->setSearchPaths({"ipad"});
  EXPECT_EQ(fu->fullPathForFilename("late.png"), "");
  EXPECT_FALSE(fu->isFileExist("late.png"));
  touch("late.png");
  EXPECT_EQ(fu->fullPathForFilename("late.png"), res("late.png"));
  // A closer copy written later is not seen until the search paths are set
  // again: the game only sets them at start-up, before any lookup.
  touch("ipad/late.png");
  EXPECT_EQ(fu->fullPathForFilename("late.png"), res("late.png"));
  fu->setSearchPaths({"ipad"});
  EXPECT_EQ(fu->fullPathForFilename("late.png"), res("ipad/late.png"));

  // Absolute names are checked on the disk the same way.
  EXPECT_EQ(fu->fullPathForFilename(res("iphone/both.png")), res("iphone/both.png"));
  EXPECT_EQ(fu->fullPathForFilename(res("iphone/none.png")), "");
}

TEST_F(FileUtilsTest, AGivenRootWinsAndAnEmptyOneFallsBackToTheEnvironment) {
  touch("ipad/a.png");
  const char* old = std::getenv("FLAK_RESOURCES");
  const std::string saved = old ? old : "";
  setenv("FLAK_RESOURCES", (tempDir() + "/res").c_str(), 1);
  FileUtils* fu = FileUtils::getInstance();

  fu->setResourceRoot(tempDir() + "/elsewhere");
  EXPECT_EQ(fu->getResourceRoot(), tempDir() + "/elsewhere");
  EXPECT_EQ(fu->fullPathForFilename("a.png"), "");

  fu->setResourceRoot("");
  EXPECT_EQ(fu->getResourceRoot(), tempDir() + "/res");
  EXPECT_EQ(fu->fullPathForFilename("a.png"), res("ipad/a.png"));

  unsetenv("FLAK_RESOURCES");
  fu->setResourceRoot("");
  EXPECT_EQ(fu->getResourceRoot(), "resources");
  if (old) setenv("FLAK_RESOURCES", saved.c_str(), 1);
}

TEST_F(FileUtilsTest, WritablePathLanguageAndTicksComeFromTheEngine) {
  EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), tempDir());
  backend().setWritableDir(tempDir() + "/sub/");
  EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), tempDir() + "/sub");

  EXPECT_EQ(engine::getCurrentLanguage(), engine::LanguageType::ENGLISH);
  backend().setLanguage(engine::LanguageType::CHINESE);
  EXPECT_EQ(engine::getCurrentLanguage(), engine::LanguageType::CHINESE);

  // Engine time, not the wall clock: 90 frames of 1/60 s are 1.5 s however
  // long the machine takes to run them.
  const long long t0 = engine::getTickMilliseconds();
  runFrames(90);
  EXPECT_NEAR(double(engine::getTickMilliseconds() - t0), 1500.0, 2.0);
}

}  // namespace
}  // namespace flaktest
