// Saved progress: the profile file's layout byte by byte, short and damaged
// files, coin and product operations, and saves that fail.
#include "rules/game_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/file_utils.h"
#include "tests/support/game_fixture.h"

namespace {

using flaktest::ProfileBytes;

class GameStateTest : public flaktest::GameFixture {};

// A profile with a distinct, recognisable value at every field, including
// negative and large ones, flags of both kinds and odd settings slots.
ProfileBytes knownProfile() {
  ProfileBytes p;
  p.put32(0, 7).put32(4, 123456).put32(8, -42).put32(12, 187).put32(16, 6);
  p.put8(20, 1).put8(21, 0).put8(22, 1).put8(23, 1);
  p.put32(24, 11).put32(28, 0x01020304).put32(32, -1).put32(36, 3);
  p.put32(40, 100).put32(44, 200).put32(48, 300).put32(52, 400);
  p.put32(56, 987654321);
  for (int i = 0; i < 32; ++i) p.put32(60 + 4 * i, i == 0 ? 1 : i * 1000 - 7);
  return p;
}

TEST_F(GameStateTest, FirstLaunchHasDefaultsAndTheFirstSaveCreatesTheFile) {
  ASSERT_FALSE(profileExists());
  GameState* gs = GameState::sharedGameState();
  // The rule book's "can not open file" stays for the verbose log; the
  // player is told where the new profile will be.
  EXPECT_EQ(logCount("profile.open", profilePath()), 1);
  EXPECT_EQ(logCount("profile.new", profilePath()), 1);
  for (const engine::LogLine& l : logLines) {
    if (l.tag == std::string("profile.open")) {
      EXPECT_EQ(l.level, engine::LogLevel::Debug);
    }
    if (l.tag == std::string("profile.new")) {
      EXPECT_EQ(l.level, engine::LogLevel::Info);
    }
  }
  EXPECT_EQ(gs->level, 1);
  EXPECT_EQ(gs->score, 0);
  EXPECT_EQ(gs->dollars, 0);
  EXPECT_EQ(gs->life, 100);
  EXPECT_EQ(gs->maxLifeLevel, 1);
  EXPECT_EQ(gs->fastCannon + gs->doubleCannon + gs->rocketLauncher + gs->fastRocket, 0);
  EXPECT_EQ(gs->stones + gs->storms + gs->shields + gs->restores, 0);
  EXPECT_EQ(gs->boughtStones + gs->boughtStorms + gs->boughtShields + gs->boughtRestores, 0);
  EXPECT_EQ(gs->coins, 0);
  for (int32_t slot : gs->settings) EXPECT_EQ(slot, -1);
  EXPECT_FALSE(profileExists());  // reading never creates it

  ASSERT_TRUE(gs->save());
  const std::vector<uint8_t> bytes = readProfile();
  ASSERT_EQ(bytes.size(), 188u);
  ProfileBytes expected;
  expected.put32(0, 1).put32(12, 100).put32(16, 1);
  for (int i = 0; i < 32; ++i) expected.put32(60 + 4 * i, -1);
  EXPECT_EQ(bytes, expected.bytes);
  EXPECT_EQ(logCount("save.done"), 1);
}

TEST_F(GameStateTest, LoadsEveryFieldAtItsOffsetAndSavesTheSameBytes) {
  const ProfileBytes p = knownProfile();
  writeProfile(p.bytes);
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(logCount("profile.read"), 1);
  EXPECT_EQ(gs->level, 7);
  EXPECT_EQ(gs->score, 123456);
  EXPECT_EQ(gs->dollars, -42);
  EXPECT_EQ(gs->life, 187);
  EXPECT_EQ(gs->maxLifeLevel, 6);
  EXPECT_TRUE(gs->fastCannon);
  EXPECT_FALSE(gs->doubleCannon);
  EXPECT_TRUE(gs->rocketLauncher);
  EXPECT_TRUE(gs->fastRocket);
  // The ints after the four flag bytes are unaligned in the file.
  EXPECT_EQ(gs->stones, 11);
  EXPECT_EQ(gs->storms, 0x01020304);
  EXPECT_EQ(gs->shields, -1);
  EXPECT_EQ(gs->restores, 3);
  EXPECT_EQ(gs->boughtStones, 100);
  EXPECT_EQ(gs->boughtStorms, 200);
  EXPECT_EQ(gs->boughtShields, 300);
  EXPECT_EQ(gs->boughtRestores, 400);
  EXPECT_EQ(gs->coins, 987654321);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(gs->settings[i], i == 0 ? 1 : i * 1000 - 7) << "slot " << i;

  ASSERT_TRUE(gs->saveData());
  EXPECT_EQ(readProfile(), p.bytes);
}

TEST_F(GameStateTest, OddFlagBytesAndExtraTrailingBytesSurviveARoundTrip) {
  ProfileBytes p = knownProfile();
  p.put8(20, 2).put8(21, 0xff);
  std::vector<uint8_t> longer = p.bytes;
  longer.resize(200, 0xab);
  writeProfile(longer);
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->fastCannon, 2);
  EXPECT_EQ(gs->doubleCannon, 0xff);
  EXPECT_EQ(gs->settings[31], 31 * 1000 - 7);
  ASSERT_TRUE(gs->save());
  EXPECT_EQ(readProfile(), p.bytes);  // extra bytes ignored, not kept
}

// A short file fills exactly the fields whose bytes are all present.
struct ShortCase {
  std::size_t length;
  int completeFields;  // of the 50 in file order (18 fields + 32 slots)
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class ShortProfileTest : public GameStateTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortProfileTest, FieldsPastTheEndKeepTheirDefaults) {
  const ShortCase c = GetParam();
  ProfileBytes p = knownProfile();
  p.bytes.resize(c.length);
  writeProfile(p.bytes);
  GameState* gs = GameState::sharedGameState();

  const ProfileBytes full = knownProfile();
  // Each field with its file value and its default, in file order.
  struct Field {
    int32_t actual, fromFile, byDefault;
  };
  std::vector<Field> fields = {
      {gs->level, 7, 1},           {gs->score, 123456, 0},       {gs->dollars, -42, 0},
      {gs->life, 187, 100},        {gs->maxLifeLevel, 6, 1},     {gs->fastCannon, 1, 0},
      {gs->doubleCannon, 0, 0},    {gs->rocketLauncher, 1, 0},   {gs->fastRocket, 1, 0},
      {gs->stones, 11, 0},         {gs->storms, 0x01020304, 0},  {gs->shields, -1, 0},
      {gs->restores, 3, 0},        {gs->boughtStones, 100, 0},   {gs->boughtStorms, 200, 0},
      {gs->boughtShields, 300, 0}, {gs->boughtRestores, 400, 0}, {gs->coins, 987654321, 0},
  };
  for (int i = 0; i < 32; ++i) fields.push_back({gs->settings[i], full.get32(60 + 4 * i), -1});
  ASSERT_EQ(fields.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    const int32_t want = i < c.completeFields ? fields[i].fromFile : fields[i].byDefault;
    EXPECT_EQ(fields[i].actual, want) << "field #" << i << " of a " << c.length << "-byte file";
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortProfileTest,
                         ::testing::Values(ShortCase{0, 0},     // empty file: all defaults
                                           ShortCase{2, 0},     // part of level
                                           ShortCase{22, 7},    // two of four flags
                                           ShortCase{24, 9},    // run head and flags only
                                           ShortCase{26, 9},    // half of stones
                                           ShortCase{61, 18},   // through coins, 1 byte of slot 0
                                           ShortCase{64, 19},   // sound slot only
                                           ShortCase{187, 49},  // all but the last slot
                                           ShortCase{188, 50}),
                         [](const auto& info) { return "bytes" + std::to_string(info.param.length); });

TEST_F(GameStateTest, CoinsUpAndDownIncludingTheExactAndOneTooManyCases) {
  writeProfile(ProfileBytes().put32(0, 1).put32(56, 50).bytes);
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->getCoins(), 50);

  EXPECT_EQ(gs->incCoins(25), 75);
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), 75);

  // One more than the balance: refused, nothing changes, nothing written.
  std::remove(profilePath().c_str());
  const int writes = logCount("save.done");
  EXPECT_EQ(gs->decCoins(76), -1);
  EXPECT_EQ(gs->coins, 75);
  EXPECT_FALSE(profileExists());
  EXPECT_EQ(logCount("save.done"), writes);

  // Exactly the balance: down to zero and saved.
  EXPECT_EQ(gs->decCoins(75), 0);
  EXPECT_EQ(gs->coins, 0);
  ASSERT_TRUE(profileExists());
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), 0);
  EXPECT_EQ(gs->decCoins(1), -1);
}

// A gtest-safe name for a possibly negative number.
std::string caseName(long long n) { return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n); }

struct ProductCase {
  int index;
  int32_t stones, storms, shields, restores;
};

class BuyProductTest : public GameStateTest, public ::testing::WithParamInterface<ProductCase> {};

TEST_P(BuyProductTest, AddsTheProductsPropsAndSaves) {
  const ProductCase c = GetParam();
  GameState* gs = GameState::sharedGameState();
  gs->coins = 77;  // payment is not taken here
  gs->buyProduct(c.index);
  EXPECT_EQ(gs->boughtStones, c.stones);
  EXPECT_EQ(gs->boughtStorms, c.storms);
  EXPECT_EQ(gs->boughtShields, c.shields);
  EXPECT_EQ(gs->boughtRestores, c.restores);
  EXPECT_EQ(gs->coins, 77);
  ASSERT_TRUE(profileExists());  // every index saves, even one that adds nothing
  const ProfileBytes saved{readProfile()};
  EXPECT_EQ(saved.get32(40), c.stones);
  EXPECT_EQ(saved.get32(52), c.restores);
  EXPECT_FALSE(gs->havingProduct(c.index));
}

INSTANTIATE_TEST_SUITE_P(Products, BuyProductTest,
                         ::testing::Values(ProductCase{1, 10, 0, 0, 0}, ProductCase{2, 0, 10, 0, 0},
                                           ProductCase{3, 0, 0, 10, 0}, ProductCase{4, 0, 0, 0, 10},
                                           ProductCase{5, 5, 5, 0, 0}, ProductCase{6, 0, 0, 5, 5},
                                           ProductCase{7, 5, 5, 5, 5}, ProductCase{8, 10, 10, 10, 10},
                                           ProductCase{9, 0, 0, 0, 0}, ProductCase{0, 0, 0, 0, 0},
                                           ProductCase{-1, 0, 0, 0, 0}, ProductCase{64, 0, 0, 0, 0},
                                           ProductCase{INT_MAX, 0, 0, 0, 0}),
                         [](const auto& info) { return "product" + caseName(info.param.index); });

TEST_F(GameStateTest, ProductsAddUp) {
  GameState* gs = GameState::sharedGameState();
  gs->buyProduct(7);
  gs->buyProduct(8);
  EXPECT_EQ(gs->boughtStones, 15);
  EXPECT_EQ(gs->boughtStorms, 15);
  EXPECT_EQ(gs->boughtShields, 15);
  EXPECT_EQ(gs->boughtRestores, 15);
}

TEST_F(GameStateTest, SavedProgressComesBackOnTheNextLaunch) {
  GameState* gs = GameState::sharedGameState();
  gs->level = 4;
  gs->settings[0] = 0;
  gs->settings[17] = 123;
  gs->incCoins(500);
  GameState::purge();
  gs = GameState::sharedGameState();
  EXPECT_EQ(gs->level, 4);
  EXPECT_EQ(gs->coins, 500);
  EXPECT_EQ(gs->settings[0], 0);
  EXPECT_EQ(gs->settings[17], 123);
  EXPECT_EQ(gs->settings[18], -1);
}

// Leftovers under temporary names (a folder, a half-written file, one of
// an earlier process that had this pid) never block a save: each save that
// makes the file picks a name of its own.
TEST_F(GameStateTest, StaleLeftoversUnderTemporaryNamesNeverBlockASave) {
  const ProfileBytes p = knownProfile();
  writeProfile(p.bytes);
  GameState* gs = GameState::sharedGameState();
  ASSERT_EQ(::mkdir((profilePath() + ".tmp").c_str(), 0755), 0);
  const std::string mine = profilePath() + ".tmp." + std::to_string(::getpid());
  ASSERT_EQ(::mkdir((mine + ".1").c_str(), 0755), 0);
  std::ofstream(mine + ".2", std::ios::binary) << "\x09\x00";
  EXPECT_EQ(gs->incCoins(1), 987654322);
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), 987654322);

  // The same with no profile yet, where the save has to make the file.
  ASSERT_EQ(std::remove(profilePath().c_str()), 0);
  EXPECT_TRUE(gs->save());
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), 987654322);
  EXPECT_EQ(logCount("save.failed"), 0);
  // It took nothing of theirs and left nothing of its own.
  EXPECT_TRUE(std::filesystem::is_directory(profilePath() + ".tmp"));
  EXPECT_TRUE(std::filesystem::is_regular_file(mine + ".2"));
  int temporaries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tempDir()))
    temporaries += e.path().filename().string().rfind("profiledata.tmp", 0) == 0;
  EXPECT_EQ(temporaries, 3);
}

TEST_F(GameStateTest, AWritableDirectoryThatIsAFileLogsAndKeepsPlaying) {
  const std::string home = engine::FileUtils::getInstance()->getWritablePath();
  const std::string blocker = home + "/not-a-dir";
  std::ofstream(blocker) << "x";
  backend().setWritableDir(blocker);
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(logCount("profile.open", blocker + "/profiledata"), 1);
  EXPECT_EQ(gs->incCoins(5), 5);
  EXPECT_EQ(gs->decCoins(2), 3);
  // No folder to lock: one line, and no save is tried.
  EXPECT_EQ(logCount("profile.unlocked", blocker + "/profiledata"), 1);
  EXPECT_EQ(gs->notSavingReason(), "the data folder cannot be locked");
  backend().setWritableDir(home);
}

TEST_F(GameStateTest, AStaleHalfWrittenTemporaryFileIsIgnoredAndReplaced) {
  // What a crash in the middle of a save leaves behind: the old profile and
  // a partial temporary file beside it.
  const ProfileBytes p = knownProfile();
  writeProfile(p.bytes);
  std::ofstream(profilePath() + ".tmp", std::ios::binary) << "\x09\x00\x00";
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->level, 7);
  EXPECT_EQ(gs->coins, 987654321);
  EXPECT_TRUE(gs->save());
  EXPECT_EQ(readProfile(), p.bytes);
}

TEST_F(GameStateTest, DamagedValuesAreLoadedAsStored) {
  writeProfile(ProfileBytes().put32(0, 99).put32(16, -5).put32(56, -300).bytes);
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->level, 99);
  EXPECT_EQ(gs->maxLifeLevel, -5);
  EXPECT_EQ(gs->coins, -300);
  EXPECT_EQ(gs->decCoins(0), -1);  // a negative balance cannot pay even nothing
}

TEST_F(GameStateTest, HugeDamagedCountsStopAtTheEndsInsteadOfWrapping) {
  writeProfile(ProfileBytes().put32(0, 1).put32(40, INT_MAX - 3).put32(56, INT_MAX - 1).bytes);
  GameState* gs = GameState::sharedGameState();
  EXPECT_EQ(gs->incCoins(10), INT_MAX);
  gs->buyProduct(1);
  EXPECT_EQ(gs->boughtStones, INT_MAX);
  gs->coins = INT_MIN + 1;
  EXPECT_EQ(gs->decCoins(INT_MIN), 1);  // a negative amount pays out
  gs->coins = 5;
  EXPECT_EQ(gs->decCoins(INT_MIN), INT_MAX);
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(56), INT_MAX);
}

}  // namespace
