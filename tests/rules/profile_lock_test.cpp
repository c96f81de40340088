// One game per data folder, against everything that used to walk around
// the lock: a lock file that is a folder, a symlink loop or the player's
// to open no more, a read-only folder, a file system out of inodes, the
// lock file deleted or the folder re-made while a game runs, a game that
// starts while another is closing, and an unreadable profile. Whatever is
// done to the folder, never two games save into one profile and no
// progress is written over.
//
// The games are child processes. When the suite runs as root they drop to
// an ordinary user first: root opens and writes through any mode bits, a
// player does not. Native only: node's file system under wasm has one
// process and no users.
#ifndef __EMSCRIPTEN__
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/file_utils.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace {

using flaktest::ProfileBytes;
namespace fs = std::filesystem;

constexpr std::size_t kLevel = 0, kCoins = 56;
constexpr uid_t kNobody = 65534;

// Root plays as nobody; anyone else plays as themselves.
bool dropToPlayer() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

class ProfileLockTest : public flaktest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    dir_ = engine::FileUtils::getInstance()->getWritablePath();
    // The ordinary user the games run as must reach the folder.
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  }
  void TearDown() override {
    for (Game* g : {&second_, &first_}) stop(*g);
    ::chmod(dir_.c_str(), 0755);
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    GameFixture::TearDown();
  }

  // A game in a child process, run as the player. It reads the profile,
  // says whether it holds the folder ('H' held, 'B' busy, 'U' none to be
  // had), then saves each coin count the parent sends and answers 'y' or
  // 'n'; a closed pipe ends it.
  struct Game {
    pid_t pid = -1;
    int in = -1, out = -1;
    char lock = 0;
  };
  Game start() {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      // Another game's pipes stay with the parent, or that game would never
      // see its pipe closed.
      for (int fd : {first_.in, first_.out, second_.in, second_.out})
        if (fd >= 0) ::close(fd);
      ::alarm(20);  // a stuck child fails the test instead of hanging the suite
      if (!dropToPlayer()) ::_exit(9);
      flaktest::purgeGameSingletons();
      GameState* gs = GameState::sharedGameState();
      const ProfileFile::Lock l = gs->claimFolder();
      char c = l == ProfileFile::Lock::Held ? 'H' : l == ProfileFile::Lock::Busy ? 'B' : 'U';
      if (::write(up[1], &c, 1) != 1) ::_exit(3);
      int32_t coins = 0;
      while (::read(down[0], &coins, sizeof coins) == sizeof coins) {
        gs->coins = coins;
        c = gs->save() ? 'y' : 'n';
        if (::write(up[1], &c, 1) != 1) ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    Game g{pid, up[0], down[1]};
    if (::read(g.in, &g.lock, 1) != 1) g.lock = '?';
    return g;
  }
  // Whether the game's save of `coins` succeeded.
  static bool save(Game& g, int32_t coins) {
    char c = 0;
    return ::write(g.out, &coins, sizeof coins) == sizeof coins && ::read(g.in, &c, 1) == 1 && c == 'y';
  }
  static void stop(Game& g) {
    if (g.pid <= 0) return;
    ::close(g.out);
    ::close(g.in);
    int status = 0;
    ::waitpid(g.pid, &status, 0);
    g = {};
  }
  int32_t coinsOnDisk() const { return ProfileBytes{readProfile()}.get32(kCoins); }
  void writePlayersProfile(int32_t level, int32_t coins) const {
    writeProfile(ProfileBytes().put32(kLevel, level).put32(kCoins, coins).bytes);
    ::chmod(profilePath().c_str(), 0666);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(profilePath().c_str(), kNobody, kNobody), 0);  // the player's own
    }
  }
  // A tiny tmpfs of its own over the folder; false when this machine lets
  // no test mount one (not root, or no CAP_SYS_ADMIN in a container).
  bool mountTinyFileSystem() {
    if (::mount("flaktest", dir_.c_str(), "tmpfs", 0, "size=256k,nr_inodes=16,mode=0777") != 0) return false;
    mounted_ = true;
    return true;
  }

  std::string dir_;
  bool mounted_ = false;
  Game first_, second_;
};

// The folder made hostile before the games start, or while the first one
// runs: the first game saves, the second is refused, and the profile holds
// only the first game's saves.
TEST_F(ProfileLockTest, NothingDoneToTheFolderLetsTwoGamesSave) {
  struct Case {
    const char* what;
    std::function<bool()> before;  // false: the case cannot be made here
    std::function<void()> during;
  };
  const std::string lockName = dir_ + "/profiledata.lock";
  const Case cases[] = {
      {"a folder named like the lock file", [&] { return fs::create_directory(lockName); }, nullptr},
      {"a symlink loop named like the lock file",
       [&] { return ::symlink("profiledata.lock", lockName.c_str()) == 0; }, nullptr},
      {"a lock file the player cannot open (left by a game run as root)",
       [&] {
         std::ofstream(lockName) << "";
         return ::chmod(lockName.c_str(), 0) == 0;
       },
       nullptr},
      {"a read-only folder with a writable profile", [&] { return ::chmod(dir_.c_str(), 0555) == 0; },
       nullptr},
      {"a file system out of inodes",
       [&] {
         if (!mountTinyFileSystem()) return false;
         writePlayersProfile(3, 3272);
         for (int i = 0; i < 64; ++i)
           if (!std::ofstream(dir_ + "/filler" + std::to_string(i))) break;
         return !std::ofstream(dir_ + "/one-more");  // truly full
       },
       nullptr},
      {"the lock file deleted while the first game runs", nullptr, [&] { fs::remove(lockName); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writePlayersProfile(3, 3272);
    if (c.before && !c.before()) {
      std::printf("[ skipped  ] %s: this machine cannot make it (a tmpfs mount needs root)\n", c.what);
    } else {
      first_ = start();
      EXPECT_EQ(first_.lock, 'H');
      EXPECT_TRUE(save(first_, 3273));
      if (c.during) c.during();
      second_ = start();
      EXPECT_EQ(second_.lock, 'B') << "the second game was not refused";
      save(second_, 0);
      EXPECT_EQ(coinsOnDisk(), 3273) << "the second game saved over the first";
      EXPECT_TRUE(save(first_, 3274));
      EXPECT_EQ(coinsOnDisk(), 3274);
      stop(second_);
      stop(first_);
    }
    // Back to a plain folder for the next case.
    ::chmod(dir_.c_str(), 0777);
    if (mounted_) {
      ::umount2(dir_.c_str(), MNT_DETACH);
      mounted_ = false;
    }
    fs::remove_all(lockName);
    fs::remove(lockName);
  }
}

// The folder removed and made again while a game runs: a second game may
// start on the new one, and the first game's saves must not follow the
// name into it.
TEST_F(ProfileLockTest, AFolderMadeAgainWhileAGameRunsIsNotSavedIntoByIt) {
  writePlayersProfile(3, 3272);
  first_ = start();
  ASSERT_EQ(first_.lock, 'H');
  ASSERT_TRUE(save(first_, 3273));

  fs::remove_all(dir_);
  fs::create_directory(dir_);
  ::chmod(dir_.c_str(), 0777);
  second_ = start();
  EXPECT_EQ(second_.lock, 'H');  // nobody holds the new folder
  EXPECT_TRUE(save(second_, 0));
  EXPECT_FALSE(save(first_, 3274)) << "the first game saved into the new folder";
  EXPECT_TRUE(save(second_, 1));
  EXPECT_FALSE(save(first_, 3275));
  EXPECT_EQ(coinsOnDisk(), 1);
}

// A game started while another is closing reads only after it holds the
// folder: it never loads the state from before the other's last save and
// writes it back.
TEST_F(ProfileLockTest, AGameStartedWhileAnotherClosesNeverSavesTheOlderState) {
  writePlayersProfile(1, 1891);
  first_ = start();
  ASSERT_EQ(first_.lock, 'H');
  GameState* gs = GameState::sharedGameState();  // this process is the second game
  EXPECT_EQ(gs->coins, 1891);
  // The first game's last save, then it closes.
  ASSERT_TRUE(save(first_, 1985));
  stop(first_);
  gs->claimFolder();
  EXPECT_FALSE(gs->save());
  EXPECT_EQ(coinsOnDisk(), 1985) << "the older state was saved back";
}

// A profile that is there but cannot be read is never replaced by the
// defaults the game starts from.
TEST_F(ProfileLockTest, AnUnreadableProfileIsNeverSavedOver) {
  writePlayersProfile(4, 1000);
  ASSERT_EQ(::chmod(profilePath().c_str(), 0200), 0);  // the player may write it, not read it
  first_ = start();
  EXPECT_EQ(first_.lock, 'H');
  EXPECT_FALSE(save(first_, 609)) << "the defaults were saved over the profile";
  stop(first_);
  ::chmod(profilePath().c_str(), 0644);
  EXPECT_EQ(coinsOnDisk(), 1000);
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(kLevel), 4);
}

}  // namespace
#endif  // __EMSCRIPTEN__
