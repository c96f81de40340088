// The profile on disk against a hostile machine: a FIFO or a symlink under
// its name, a second game on the same folder, and processes killed at
// random moments while they save (alone and two at once). Whatever
// happens, the file under the name is the old profile or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace {

using flaktest::ProfileBytes;
namespace fs = std::filesystem;

constexpr size_t kScore = 4, kBoughtStones = 40, kCoins = 56;

class ProfileFileTest : public flaktest::GameFixture {
 protected:
  // Forks a game that saves for ever: every save carries the same counter
  // in three fields far apart, so a profile mixed from two saves shows.
  // `ready` is written once the first save is done.
  pid_t startSavingGame(int readyFd) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    flaktest::purgeGameSingletons();
    GameState* gs = GameState::sharedGameState();
    for (int32_t i = 1;; ++i) {
      gs->score = i;
      gs->boughtStones = i;
      gs->coins = i;
      gs->saveAndGoOn();
      if (i == 1 && readyFd >= 0) {
        const char c = 1;
        if (::write(readyFd, &c, 1) != 1) ::_exit(3);
        ::close(readyFd);
      }
    }
  }
  static void waitReady(int fd) {
    char c = 0;
    ASSERT_EQ(::read(fd, &c, 1), 1);
  }
  // The profile is there and is one save, whole.
  ::testing::AssertionResult profileIsWhole() const {
    const ProfileBytes p{readProfile()};
    if (p.bytes.size() != GameState::kFileSize)
      return ::testing::AssertionFailure() << p.bytes.size() << " bytes";
    if (p.get32(kScore) != p.get32(kCoins) || p.get32(kBoughtStones) != p.get32(kCoins))
      return ::testing::AssertionFailure()
             << "mixed: " << p.get32(kScore) << "/" << p.get32(kBoughtStones) << "/" << p.get32(kCoins);
    return ::testing::AssertionSuccess();
  }
  static void killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

// A FIFO under the profile's name used to block the start for ever (an open
// for reading waits for a writer). The child's alarm turns a hang into a
// failure instead of a stuck suite.
TEST_F(ProfileFileTest, AFifoUnderTheNameIsUnreadableAndTheStartDoesNotBlock) {
  ASSERT_EQ(::mkfifo(profilePath().c_str(), 0644), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(5);
    flaktest::purgeGameSingletons();
    GameState* gs = GameState::sharedGameState();
    if (gs->level != 1 || gs->coins != 0) ::_exit(2);
    if (logCount("profile.open", profilePath() + " (not a regular file)") != 1) ::_exit(3);
    if (gs->save()) ::_exit(4);  // nothing is written into a FIFO either
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the start blocked (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(profilePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

// A player who keeps the profile elsewhere behind a symlink keeps the link.
TEST_F(ProfileFileTest, ASymlinkedProfileIsWrittenThroughToItsTarget) {
  const fs::path target = fs::path(tempDir()) / "elsewhere" / "mine";
  fs::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << std::string(GameState::kFileSize, '\0');
  fs::create_symlink(target, profilePath());
  GameState* gs = GameState::sharedGameState();
  gs->coins = 77;
  ASSERT_TRUE(gs->save());
  EXPECT_TRUE(fs::is_symlink(profilePath()));
  std::ifstream in(target, std::ios::binary);
  const ProfileBytes onTarget{std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
  EXPECT_EQ(onTarget.get32(kCoins), 77);

  // A link whose target is missing gets the target made.
  fs::remove(target);
  gs->coins = 78;
  ASSERT_TRUE(gs->save());
  EXPECT_TRUE(fs::is_symlink(profilePath()));
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(kCoins), 78);
}

// The profile stays open between saves; whatever happens to the name in
// between, the next save goes where opening the name would take it, or
// fails as that open would, and never into a file that has left the name.
TEST_F(ProfileFileTest, ChangesToTheNameBetweenSavesAreFollowedAsAFreshOpenWould) {
  const fs::path elsewhere = fs::path(tempDir()) / "elsewhere";
  const fs::path first = elsewhere / "first", second = elsewhere / "second";
  auto onDisk = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return ProfileBytes{std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
  };
  struct Case {
    const char* what;
    bool linked;  // the profile is a symlink to `first`
    void (*change)(const std::string& profile, const fs::path& first, const fs::path& second);
    bool saves;  // the next save succeeds
  };
  const Case cases[] = {
      {"deleted", false, [](const std::string& p, const fs::path&, const fs::path&) { fs::remove(p); }, true},
      {"renamed over", false,
       [](const std::string& p, const fs::path&, const fs::path& second) {
         std::ofstream(second, std::ios::binary) << std::string(GameState::kFileSize, '\x01');
         fs::rename(second, p);
       },
       true},
      {"grown in place", false,
       [](const std::string& p, const fs::path&, const fs::path&) {
         std::ofstream(p, std::ios::binary | std::ios::app) << std::string(500, '\x02');
       },
       true},
      {"a folder in its place", false,
       [](const std::string& p, const fs::path&, const fs::path&) {
         fs::remove(p);
         fs::create_directory(p);
       },
       false},
#ifndef __EMSCRIPTEN__  // node's file system under wasm has no FIFOs
      {"a FIFO in its place", false,
       [](const std::string& p, const fs::path&, const fs::path&) {
         fs::remove(p);
         ::mkfifo(p.c_str(), 0644);
       },
       false},
#endif
      {"link pointed elsewhere", true,
       [](const std::string& p, const fs::path&, const fs::path& second) {
         std::ofstream(second, std::ios::binary) << std::string(GameState::kFileSize, '\0');
         fs::remove(p);
         fs::create_symlink(second, p);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flaktest::purgeGameSingletons();
    fs::remove_all(elsewhere);
    fs::remove_all(profilePath());
    fs::create_directories(elsewhere);
    if (c.linked) {
      std::ofstream(first, std::ios::binary) << std::string(GameState::kFileSize, '\0');
      fs::create_symlink(first, profilePath());
    }
    GameState* gs = GameState::sharedGameState();
    gs->coins = 10;
    ASSERT_TRUE(gs->save());
    ASSERT_TRUE(gs->save());  // the second save runs on the file kept open
    c.change(profilePath(), first, second);
    gs->coins = 11;
    EXPECT_EQ(gs->save(), c.saves);
    if (c.saves) {
      const ProfileBytes now{readProfile()};
      EXPECT_EQ(now.bytes.size(), GameState::kFileSize);
      EXPECT_EQ(now.get32(kCoins), 11);
    }
    if (c.linked) {
      EXPECT_TRUE(fs::is_symlink(profilePath()));
      EXPECT_EQ(onDisk(first).get32(kCoins), 10) << "the old target was written";
      EXPECT_EQ(onDisk(second).get32(kCoins), 11);
    }
    // A name that came back is written again.
    fs::remove_all(profilePath());
    gs->coins = 12;
    EXPECT_TRUE(gs->save());
    EXPECT_EQ(ProfileBytes{readProfile()}.get32(kCoins), 12);
  }
}

// Two games on one folder: the second one never writes, says so once, and
// does not start saving when the first is gone (what it holds was read
// while the first one played on); the next game does.
TEST_F(ProfileFileTest, ASecondGameOnTheSameFolderNeverWritesOverTheFirst) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = startSavingGame(ready[1]);
  ::close(ready[1]);
  waitReady(ready[0]);
  ::close(ready[0]);

  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->claimFolder(), ProfileFile::Lock::Busy);
  gs->coins = -5;
  EXPECT_FALSE(gs->save());
  EXPECT_FALSE(gs->save());
  EXPECT_EQ(logCount("profile.busy"), 1);
  killAndReap(first);
  EXPECT_TRUE(profileIsWhole());
  EXPECT_NE(ProfileBytes{readProfile()}.get32(kCoins), -5);

  EXPECT_FALSE(gs->save());
  EXPECT_NE(ProfileBytes{readProfile()}.get32(kCoins), -5);

  // The first game's lock went with it.
  flaktest::purgeGameSingletons();
  gs = GameState::sharedGameState();
  EXPECT_EQ(gs->claimFolder(), ProfileFile::Lock::Held);
  gs->coins = -6;
  EXPECT_TRUE(gs->save());
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(kCoins), -6);
}

// SIGKILL at random moments of a game that saves as fast as it can, with a
// second game started on the same folder each time (the pair that used to
// leave an empty profile), and with no profile at all before it (the save
// that makes the file).
TEST_F(ProfileFileTest, GamesKilledAtRandomMomentsLeaveAWholeProfile) {
  std::mt19937 rng(16);
  int kills = 0, looked = 0;
  for (int round = 0; round < 60; ++round) {
    if (round % 3 == 0) fs::remove(profilePath());
    const pid_t a = startSavingGame(-1);
    const pid_t b = round % 2 ? startSavingGame(-1) : -1;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    killAndReap(a);
    if (b > 0) killAndReap(b);
    ++kills;
    if (!profileExists()) continue;  // killed before its first save
    ASSERT_TRUE(profileIsWhole()) << "round " << round;
    ++looked;
  }
  EXPECT_EQ(kills, 60);
  // On a loaded machine a round's game may die before its first save (the
  // last rounds after a removal included); some rounds must have saved, or
  // nothing was checked.
  EXPECT_GT(looked, 0);
}

}  // namespace
