// Where the desktop program keeps the profile and what it says when it
// cannot: the XDG rules (a relative value is ignored), no fall back to the
// current folder, and a data folder or resource folder that cannot serve.
#include "shell/desktop_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(DesktopSetup, TheDataFolderFollowsTheXdgRulesAndNeverTheCurrentFolder) {
  struct Case {
    const char *given, *xdg, *home, *want;
  };
  const Case cases[] = {
      {"mine", "/x", "/h", "mine"},
      {"", "/data", "/h", "/data/flak"},
      {"", "rel/data", "/h", "/h/.local/share/flak"},
      {"", "", "/h", "/h/.local/share/flak"},
      {"", nullptr, "/h", "/h/.local/share/flak"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(chooseDataDir(c.given, c.xdg, c.home, err), c.want) << c.given << "|" << (c.xdg ? c.xdg : "-");
  }
  // No usable HOME: the password entry's home, never "." (a profile in
  // whatever folder the game was started from).
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
    std::string err;
    const std::string dir = chooseDataDir("", nullptr, home, err);
    if (dir.empty()) {
      EXPECT_NE(err.find("--data-dir"), std::string::npos) << err;
    } else {
      EXPECT_EQ(dir.front(), '/') << dir;
      EXPECT_NE(dir.find("/.local/share/flak"), std::string::npos) << dir;
    }
  }
}

TEST(DesktopSetup, AFolderInTheWayOrMissingResourcesSayWhatIsWrong) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("flak-setup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "empty");
  std::ofstream(root / "file") << "x";
  std::string err;
  EXPECT_TRUE(prepareDataDir((root / "new/deeper").string(), err)) << err;
  EXPECT_TRUE(std::filesystem::is_directory(root / "new/deeper"));
  EXPECT_FALSE(prepareDataDir((root / "file/flak").string(), err));
  EXPECT_NE(err.find("is a file, not a folder"), std::string::npos) << err;

  EXPECT_FALSE(resourcesPresent((root / "empty").string(), err));
  EXPECT_NE(err.find("holds none of the game's files"), std::string::npos) << err;
  EXPECT_FALSE(resourcesPresent((root / "nowhere").string(), err));
  EXPECT_NE(err.find("FLAK_RESOURCES"), std::string::npos) << err;
  EXPECT_TRUE(resourcesPresent(FLAK_RESOURCES_DIR, err)) << err;
  std::filesystem::remove_all(root);
}

}  // namespace
