// Faults around the profile file: the writable directory vanishing or
// turning read-only, the disk filling up in the middle of a save, and
// damaged files of every shape at launch. Each one logs a line, the game
// goes on with what it has in memory, and the profile that was on disk
// before stays loadable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace {

using flaktest::ProfileBytes;

class ProfileFaultsTest : public flaktest::GameFixture {
 protected:
  // A mid-run profile worth keeping.
  static ProfileBytes midRun() {
    ProfileBytes p;
    p.put32(0, 5).put32(4, 3120).put32(8, 7).put32(12, 142).put32(16, 4);
    p.put8(20, 1).put8(21, 1);
    p.put32(24, 2).put32(28, 5).put32(32, 0).put32(36, 1);
    p.put32(40, 10).put32(44, 5).put32(48, 5).put32(52, 20).put32(56, 4310);
    p.put32(60, 1);
    for (int i = 1; i < 32; ++i) p.put32(60 + 4 * i, -1);
    return p;
  }

  // Runs `body` in a forked child and returns its exit code (or 128 + the
  // signal that ended it). What the child does to its process limits,
  // user id or memory stays in the child.
  template <typename F>
  static int inChild(F&& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Any file under a temporary name beside the profile.
  bool tmpLeftBehind() const {
    for (const auto& e : std::filesystem::directory_iterator(tempDir()))
      if (e.path().filename().string().rfind("profiledata.tmp", 0) == 0) return true;
    return false;
  }
};

// The disk fills up while the profile is written: the child may write at
// most `limit` bytes to any file (RLIMIT_FSIZE, with SIGXFSZ ignored so the
// write fails with EFBIG instead of killing the process). The old profile
// stays as it was; one that has to be made appears whole or not at all.
class FullDiskTest : public ProfileFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(FullDiskTest, ASaveThatRunsOutOfRoomKeepsThePreviousProfile) {
  const int limit = GetParam();
  const ProfileBytes before = midRun();
  writeProfile(before.bytes);
  GameState* gs = GameState::sharedGameState();
  ASSERT_EQ(gs->coins, 4310);

  // Exit codes: 0 the save failed cleanly, 1 it succeeded, 2 it failed
  // without its log line, 3 the game lost the award in memory.
  auto saveUnderLimit = [&](int coins) {
    return inChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{rlim_t(limit), rlim_t(limit)};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 9;
      if (gs->incCoins(25) != coins + 25 || gs->coins != coins + 25) return 3;
      if (gs->save()) return 1;
      return logCount("save.failed", profilePath()) == 1 ? 0 : 2;
    });
  };

  const bool room = limit >= int(GameState::kFileSize);
  // Room enough: the same child saves, which shows the limit is what makes
  // the other cases fail.
  EXPECT_EQ(saveUnderLimit(4310), room ? 1 : 0);
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), room ? 4335 : 4310);
  if (!room) {
    EXPECT_EQ(readProfile(), before.bytes) << "the profile on disk changed";
  }

  // No profile yet: it has to be made, whole or not at all.
  ASSERT_EQ(std::remove(profilePath().c_str()), 0);
  EXPECT_EQ(saveUnderLimit(4310), room ? 1 : 0);
  if (room) {
    EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), 4335);
  } else {
    EXPECT_FALSE(profileExists()) << "a part of a profile was left under its name";
  }
  EXPECT_FALSE(tmpLeftBehind());
}

INSTANTIATE_TEST_SUITE_P(Limits, FullDiskTest, ::testing::Values(0, 1, 60, 187, 188),
                         [](const auto& info) { return "bytes" + std::to_string(info.param); });

// The app's data cleared while it runs: the game goes on in memory, and
// saves stop for good, since a folder made again under the name may be
// another game's by then.
TEST_F(ProfileFaultsTest, AWritableDirectoryThatVanishesMidGameEndsTheSaves) {
  writeProfile(midRun().bytes);
  GameManager* gm = GameManager::sharedGameManager();
  GameState* gs = GameState::sharedGameState();
  ASSERT_EQ(gs->level, 5);

  const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(std::filesystem::exists(dir));
  EXPECT_EQ(gs->incCoins(100), 4410);
  EXPECT_EQ(gs->decCoins(10), 4400);
  EXPECT_TRUE(gm->nextLevel());
  EXPECT_EQ(gs->level, 6);
  // One line for it, not one a save.
  EXPECT_EQ(logCount("profile.unbound", profilePath() + " (the folder was removed while the game ran)"), 1);
  EXPECT_EQ(gs->notSavingReason(), "the data folder was removed or replaced");
  EXPECT_FALSE(std::filesystem::exists(dir));  // a save never makes the directory

  std::filesystem::create_directories(dir);
  EXPECT_EQ(gs->incCoins(1), 4401);
  EXPECT_FALSE(gs->save());
  EXPECT_FALSE(profileExists());
}

TEST_F(ProfileFaultsTest, ALaunchWithNoWritableDirectoryPlaysOnDefaults) {
  backend().setWritableDir(tempDir() + "/gone/deeper");
  GameManager* gm = GameManager::sharedGameManager();
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(logCount("profile.open", tempDir() + "/gone/deeper/profiledata"), 1);
  EXPECT_EQ(gs->level, 1);
  EXPECT_EQ(gs->stones, 5);  // the new run was set up in memory all the same
  EXPECT_EQ(gm->killReward, 1);
  EXPECT_EQ(gs->incCoins(3), 3);
  backend().setWritableDir(tempDir());
}

TEST_F(ProfileFaultsTest, AReadOnlyWritableDirectoryKeepsTheOldProfileLoadable) {
  const ProfileBytes before = midRun();
  writeProfile(before.bytes);
  const std::string dir = engine::FileUtils::getInstance()->getWritablePath();

  // Root writes through any mode bits, so the child drops to an ordinary
  // user first when it is root; the directory is readable but not writable
  // for it either way.
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(profilePath().c_str(), 0444), 0);
  const int code = inChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 9;
    const bool wrote = std::ofstream(dir + "/probe").good();
    if (wrote) return 8;  // the directory is writable after all
    GameState* gs = GameState::sharedGameState();
    if (gs->coins != 4310) return 4;  // cannot even read the old profile
    if (gs->incCoins(5) != 4315) return 3;
    if (gs->save()) return 1;
    return logCount("save.failed", profilePath()) == 1 ? 0 : 2;
  });
  ::chmod(dir.c_str(), 0755);
  ::chmod(profilePath().c_str(), 0644);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readProfile(), before.bytes);
  EXPECT_FALSE(tmpLeftBehind());
}

// The profile stays open between saves: one made read-only meanwhile is
// refused as a fresh open would refuse it, and written again once it may be.
TEST_F(ProfileFaultsTest, AProfileMadeReadOnlyBetweenSavesIsNotWrittenThrough) {
  const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // the ordinary user below makes the profile
  const int code = inChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 9;
    GameState::purge();
    GameState* gs = GameState::sharedGameState();
    gs->coins = 30;
    if (!gs->save() || !gs->save()) return 1;
    if (::chmod(profilePath().c_str(), 0444) != 0) return 8;
    gs->coins = 31;
    if (gs->save()) return 2;
    if (ProfileBytes{readProfile()}.get32(56) != 30) return 3;
    if (::chmod(profilePath().c_str(), 0644) != 0) return 8;
    if (!gs->save()) return 4;
    return ProfileBytes{readProfile()}.get32(56) == 31 ? 0 : 5;
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(code, 0);
}

TEST_F(ProfileFaultsTest, AProfileThatIsADirectoryPlaysOnDefaultsWithoutSaving) {
  ASSERT_TRUE(std::filesystem::create_directory(profilePath()));
  GameManager::sharedGameManager();
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->level, 1);
  EXPECT_EQ(gs->coins, 0);
  EXPECT_EQ(gs->incCoins(9), 9);
  EXPECT_FALSE(gs->save());
  EXPECT_EQ(logCount("profile.unreadable", profilePath()), 1);
  EXPECT_EQ(gs->notSavingReason(), "the saved profile cannot be read");
  EXPECT_TRUE(std::filesystem::is_directory(profilePath()));
  EXPECT_FALSE(tmpLeftBehind());
}

// Damaged files at launch, through the whole start of the rules (the
// manager's wave set-up saves): whatever was there, the next file is the
// 188-byte layout with a wave in 1..9 and the game's own operations keep
// coins from going negative.
TEST_F(ProfileFaultsTest, DamagedProfilesOfEveryShapeStartAPlayableGame) {
  const std::vector<uint8_t> mid = midRun().bytes;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"empty", {}},
      {"one byte", {0x07}},
      {"cut in the flags", std::vector<uint8_t>(mid.begin(), mid.begin() + 22)},
      {"cut in a setting", std::vector<uint8_t>(mid.begin(), mid.begin() + 101)},
      {"oversized", std::vector<uint8_t>(64 * 1024, 0xA5)},
      {"all ones", std::vector<uint8_t>(188, 0xFF)},
      {"text", std::vector<uint8_t>({'{', '"', 'l', 'e', 'v', 'e', 'l', '"', ':', '3', '}'})},
  };
  engine::seedGameRand(12);
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> noise(size_t(engine::gameRand() % 400));
    for (auto& b : noise) b = uint8_t(engine::gameRand());
    files.push_back({"random #" + std::to_string(i), noise});
  }

  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    flaktest::purgeGameSingletons();
    writeProfile(bytes);
    GameManager* gm = GameManager::sharedGameManager();
    GameState* gs = GameState::sharedGameState();
    EXPECT_GE(gs->level, 1);
    EXPECT_LE(gs->level, 9);
    EXPECT_GT(gm->spawnInterval, 0.0f);
    EXPECT_GE(gm->getMaxLife(), 0);

    const int coins = gs->coins;
    const int paid = gs->decCoins(50);
    if (coins >= 50) {
      EXPECT_EQ(paid, coins - 50);
    } else {
      EXPECT_EQ(paid, -1);
      EXPECT_EQ(gs->coins, coins);
    }
    EXPECT_FALSE(gm->buyProduct(8) && gs->coins < 0);

    // Whatever was loaded, what is written is the layout and loads back.
    ASSERT_TRUE(gs->save());
    const ProfileBytes saved{readProfile()};
    ASSERT_EQ(saved.bytes.size(), GameState::kFileSize);
    EXPECT_EQ(saved.get32(0), gs->level);
    EXPECT_EQ(saved.get32(56), gs->coins);
  }
}

}  // namespace
