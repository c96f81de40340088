// The rule book: wave set-up and the run across launches, damaged profiles,
// prices, shop purchases, music switching, localised names and the host.
#include "rules/game_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/node.h"
#include "host/host_bridge.h"
#include "rules/game_state.h"
#include "rules/links.h"
#include "shell/ad_time_layer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/own_context.h"
#include "tests/support/scripted_host.h"

namespace {

using flaktest::ScriptedHost;

using flaktest::ProfileBytes;

// Shared ground for the tests below. A saved profile has to be on disk before the first
// sharedGameManager() call, because creating the manager is what loads the profile and sets up the
// saved wave.
class GameManagerTest : public flaktest::GameFixture {
 protected:
  // A saved profile with the given wave, max-life row and coins.
  void saveProfile(int32_t level, int32_t maxLifeLevel = 1, int32_t coins = 0) {
    ProfileBytes p;
    // The offsets are those of the saved file: 0 wave, 4 score, 12 life, 16 max-life row, 56
    // coins. Score 5000 and life 55 differ from the 0 and 100 of a new run, so a test can tell a
    // continued run from a restarted one.
    p.put32(0, level).put32(4, 5000).put32(12, 55).put32(16, maxLifeLevel).put32(56, coins);
    p.put32(40, 3);  // bought stones
    // Each of the 32 settings slots holds its own index, so settings[5] must load as 5. The last
    // slot starts at 60 + 4 * 31 = 184 and ends the file at 188 bytes.
    for (int i = 0; i < 32; ++i) p.put32(60 + 4 * i, i);
    writeProfile(p.bytes);
  }
  GameState* gs() { return GameState::sharedGameState(); }
  // Empty sound files in a resource root of the test's own, so that what
  // is preloaded and played does not hang on the shipped assets.
  void useSilentSounds() {
    const std::string root = tempDir() + "/res";
    std::filesystem::create_directories(root + "/audio");
    // The nine effects that creation preloads, then the two music tracks: bgaudio for the menu and
    // heli for the battle.
    for (const char* n : {"click", "expose", "gun", "hitpilot", "hitpilot2", "littleexpose", "rocket",
                          "stone", "wind", "bgaudio", "heli"})
      std::ofstream(root + "/audio/" + n + ".mp3");
    // Tests call this helper before they create the manager, since creation already preloads the
    // effects from whatever root is set by then.
    engine::FileUtils::getInstance()->setResourceRoot(root);
  }
};

// The expected set-up of one wave. Helicopter speed has no field here because it is 2 in each
// wave; expectRow checks it as a constant.
struct WaveCase {
  int wave;
  float spawnInterval;
  int32_t fireInterval;
  float heliDensity;
  int32_t killReward;
};

// Looks only at the manager's fields, not at the saved wave number. That lets a test check that
// wave 8's row is still loaded after the level has moved on to 9.
void expectRow(const GameManager* gm, const WaveCase& c) {
  EXPECT_FLOAT_EQ(gm->spawnInterval, c.spawnInterval) << "wave " << c.wave;
  EXPECT_EQ(gm->fireInterval, c.fireInterval) << "wave " << c.wave;
  EXPECT_FLOAT_EQ(gm->heliSpeed, 2.0f) << "wave " << c.wave;
  EXPECT_FLOAT_EQ(gm->heliDensity, c.heliDensity) << "wave " << c.wave;
  EXPECT_EQ(gm->killReward, c.killReward) << "wave " << c.wave;
}

// Ordered by wave without gaps, so a wave's row is at index wave - 1: kWaves[2] is wave 3. Tests
// index it directly, so the order must stay.
const WaveCase kWaves[] = {
    {1, 2.0f, 65535, 2.0f, 1}, {2, 2.0f, 70, 4.0f, 2}, {3, 2.0f, 58, 4.0f, 2}, {4, 1.5f, 48, 6.0f, 3},
    {5, 1.5f, 38, 6.0f, 3},    {6, 1.5f, 28, 8.0f, 4}, {7, 1.0f, 18, 8.0f, 4}, {8, 1.0f, 14, 12.0f, 8},
};

TEST_F(GameManagerTest, FirstLaunchStartsARunAndWritesTheProfile) {
  ASSERT_FALSE(profileExists());
  GameManager* gm = GameManager::sharedGameManager();
  EXPECT_EQ(gs()->level, 1);
  EXPECT_EQ(gs()->life, 100);
  // A freshly loaded state has no props at all, so 5, 5, 5 and 2 show that creating the manager
  // has already started wave 1.
  EXPECT_EQ(gs()->stones, 5);
  EXPECT_EQ(gs()->storms, 5);
  EXPECT_EQ(gs()->shields, 5);
  EXPECT_EQ(gs()->restores, 2);
  expectRow(gm, kWaves[0]);
  const std::vector<uint8_t> bytes = readProfile();
  // 60 bytes of run and shop fields plus 32 settings slots of 4 bytes make 188.
  ASSERT_EQ(bytes.size(), 188u);
  EXPECT_EQ(ProfileBytes{bytes}.get32(0), 1);
  EXPECT_EQ(ProfileBytes{bytes}.get32(12), 100);
  EXPECT_EQ(ProfileBytes{bytes}.get32(36), 2);
  EXPECT_FALSE(gm->paused || gm->menuMusicPlaying || gm->resumedFromBackground || gm->debugMode);
  EXPECT_EQ(gm->lastWaveScore, 0);
}

TEST_F(GameManagerTest, CreationPreloadsTheNineEffectsInOrder) {
  useSilentSounds();
  GameManager::sharedGameManager();
  const char* names[] = {"click",        "expose", "gun",   "hitpilot", "hitpilot2",
                         "littleexpose", "rocket", "stone", "wind"};
  const std::vector<std::string>& loaded = backend().effectsPreloaded;
  ASSERT_EQ(loaded.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    const std::string tail = std::string("audio/") + names[i] + ".mp3";
    // Only the end of the path is compared, as a resource root may stand before it. The min keeps
    // the start index from wrapping below zero: a path shorter than the 15 characters of
    // "audio/click.mp3" is compared from 0 and simply fails, where substr would otherwise throw.
    EXPECT_EQ(loaded[i].substr(loaded[i].size() - std::min(loaded[i].size(), tail.size())), tail);
  }
}

TEST_F(GameManagerTest, EveryWaveLoadsItsRow) {
  GameManager* gm = GameManager::sharedGameManager();
  for (const WaveCase& c : kWaves) {
    // With the old file gone, the wave number read back below can only come from this pass's
    // toLevel.
    std::remove(profilePath().c_str());
    gm->toLevel(c.wave);
    EXPECT_EQ(gs()->level, c.wave);
    expectRow(gm, c);
    EXPECT_EQ(ProfileBytes{readProfile()}.get32(0), c.wave) << "wave set-up saves";
  }
}

TEST_F(GameManagerTest, ASavedWaveIsSetUpAgainOnTheNextLaunch) {
  for (const WaveCase& c : kWaves) {
    // Setting up wave 1 begins a new run and resets score and life, so the 5000 and 55 expected
    // below cannot hold for it.
    if (c.wave == 1) continue;
    // The singletons from the previous pass must go before the next launch. Otherwise
    // sharedGameManager() would hand back the old object and the new profile would not be loaded.
    flaktest::purgeGameSingletons();
    saveProfile(c.wave, 3, 1234);
    GameManager* gm = GameManager::sharedGameManager();
    EXPECT_EQ(gs()->level, c.wave);
    EXPECT_EQ(gs()->score, 5000) << "a continued run keeps its score";
    EXPECT_EQ(gs()->life, 55);
    EXPECT_EQ(gs()->maxLifeLevel, 3);
    expectRow(gm, c);
  }
}

TEST_F(GameManagerTest, ACompletedRunIsLeftAloneAtLaunch) {
  // Level 9 is one past the last wave and marks a completed run, so it is a valid stored value and
  // not a damaged one.
  saveProfile(9, 5, 10);
  const std::vector<uint8_t> before = readProfile();
  GameManager* gm = GameManager::sharedGameManager();
  EXPECT_EQ(gs()->level, 9);
  EXPECT_EQ(gs()->score, 5000);
  // Zero here and in the spawn interval shows that no wave row was loaded: the smallest values in
  // the table are 14 and 1.0.
  EXPECT_EQ(gm->fireInterval, 0);
  EXPECT_FLOAT_EQ(gm->spawnInterval, 0.0f);
  EXPECT_EQ(readProfile(), before);
}

TEST_F(GameManagerTest, ANewRunResetsExactlyTheRunFields) {
  GameManager* gm = GameManager::sharedGameManager();
  GameState* s = gs();
  // Each run field gets a value that a new run does not use, so one that toLevel(1) forgot would
  // show. The bought props, coins and settings get values of their own to prove that they are
  // kept.
  s->level = 6;
  s->score = 11;
  s->dollars = 12;
  s->life = 13;
  s->maxLifeLevel = 7;
  s->fastCannon = s->doubleCannon = s->rocketLauncher = s->fastRocket = 1;
  s->stones = s->storms = s->shields = s->restores = 9;
  s->boughtStones = 21;
  s->boughtStorms = 22;
  s->boughtShields = 23;
  s->boughtRestores = 24;
  s->coins = 4321;
  for (int i = 0; i < 32; ++i) s->settings[i] = 100 + i;

  gm->toLevel(1);
  EXPECT_EQ(s->level, 1);
  EXPECT_EQ(s->score, 0);
  EXPECT_EQ(s->dollars, 0);
  EXPECT_EQ(s->maxLifeLevel, 1);
  EXPECT_EQ(s->life, 100);
  // The bitwise or is 0 only if all four upgrade flags are 0.
  EXPECT_EQ(s->fastCannon | s->doubleCannon | s->rocketLauncher | s->fastRocket, 0);
  EXPECT_EQ(s->stones, 5);
  EXPECT_EQ(s->storms, 5);
  EXPECT_EQ(s->shields, 5);
  EXPECT_EQ(s->restores, 2);
  EXPECT_EQ(s->boughtStones, 21);
  EXPECT_EQ(s->boughtStorms, 22);
  EXPECT_EQ(s->boughtShields, 23);
  EXPECT_EQ(s->boughtRestores, 24);
  EXPECT_EQ(s->coins, 4321);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(s->settings[i], 100 + i);
  // The last slot, at offset 184, holds 100 + 31 = 131 on disk too: the save made by the new run
  // carries the kept settings along.
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(60 + 4 * 31), 131);
}

TEST_F(GameManagerTest, AWaveAboveEightIsIgnored) {
  GameManager* gm = GameManager::sharedGameManager();
  gm->toLevel(3);
  // Removed so that a save made by either refused call would show up as a new file. Level and row
  // must also stay those of wave 3.
  std::remove(profilePath().c_str());
  gm->toLevel(9);
  gm->toLevel(INT_MAX);
  EXPECT_EQ(gs()->level, 3);
  expectRow(gm, kWaves[2]);
  EXPECT_FALSE(profileExists());
}

TEST_F(GameManagerTest, NextLevelMovesOnAndEndsTheRunAfterWaveEight) {
  GameManager* gm = GameManager::sharedGameManager();
  gm->toLevel(3);
  // True means that there is another wave to play, and its row is loaded by then. False means that
  // the run is over.
  EXPECT_TRUE(gm->nextLevel());
  EXPECT_EQ(gs()->level, 4);
  expectRow(gm, kWaves[3]);

  gm->toLevel(8);
  gs()->score = 777;  // the wave end's update, saved by nextLevel
  std::remove(profilePath().c_str());
  EXPECT_FALSE(gm->nextLevel());
  EXPECT_EQ(gs()->level, 9);
  // Level 9 has no row of its own, so the values of wave 8 stay in place.
  expectRow(gm, kWaves[7]);
  const ProfileBytes saved{readProfile()};
  EXPECT_EQ(saved.get32(0), 9);
  EXPECT_EQ(saved.get32(4), 777);

  // A finished run stays finished however often it is asked to go on.
  EXPECT_FALSE(gm->nextLevel());
  EXPECT_EQ(gs()->level, 9);
}

// A manager made on a context of its own sets up waves, reads the max-life
// row and asks for ads through that context; the shared objects and the
// host never hear of it.
TEST_F(GameManagerTest, AManagerOnAContextOfItsOwnWorksOnThatContextAlone) {
  ScriptedHost host;
  ScopedHostOverride scoped(&host);
  // The shared manager is made first and its level and life are noted, so that anything the second
  // manager did to the shared state would show at the end.
  GameManager* shared = GameManager::sharedGameManager();
  const int32_t sharedLevel = gs()->level;
  const int32_t sharedLife = gs()->life;
  flaktest::OwnContext own;
  GameManager& gm = own.manager();

  gm.toLevel(1);
  EXPECT_EQ(own.state().level, 1);
  EXPECT_EQ(own.state().life, 100);
  EXPECT_EQ(own.state().stones, 5);
  own.state().maxLifeLevel = 4;
  // Row 4 gives a maximum life of 190 and a life price of 80. The shared manager, still on row 1,
  // goes on answering 100.
  EXPECT_EQ(gm.getMaxLife(), 190);
  EXPECT_EQ(gm.getPrice(1, 0), 80);
  EXPECT_EQ(shared->getMaxLife(), 100);
  EXPECT_TRUE(gm.nextLevel());
  EXPECT_EQ(own.state().level, 2);
  expectRow(&gm, kWaves[1]);

  engine::Node* screen = engine::Node::create();
  // Holds a reference of the test's own until the matching release, so the node is still there
  // when its children are checked.
  screen->retain();
  own.adAnswer = 0;
  gm.showITWrapper(1, screen);
  // The 1 passed to showITWrapper arrives as ad request 3, the same code that the host gets from
  // the shared manager. With the answer 0, no notice is added.
  EXPECT_EQ(own.adRequests, std::vector<int>{3});
  EXPECT_TRUE(screen->getChildren().empty());
  screen->release();

  EXPECT_EQ(gs()->level, sharedLevel);
  EXPECT_EQ(gs()->life, sharedLife);
  EXPECT_TRUE(host.calls.empty());
}

// Damaged saved waves: anything that is neither a wave nor "run complete"
// starts a new run at launch; coins and bought props survive.
class DamagedLevelTest : public GameManagerTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DamagedLevelTest, StartsANewRunAndKeepsTheShopProgress) {
  // Row 4 belongs to the run and must fall back to 1, while the 999 coins belong to the shop and
  // must stay.
  saveProfile(GetParam(), 4, 999);
  GameManager* gm = GameManager::sharedGameManager();
  EXPECT_EQ(gs()->level, 1);
  EXPECT_EQ(gs()->score, 0);
  EXPECT_EQ(gs()->life, 100);
  EXPECT_EQ(gs()->maxLifeLevel, 1);
  EXPECT_EQ(gs()->coins, 999);
  EXPECT_EQ(gs()->boughtStones, 3);
  EXPECT_EQ(gs()->settings[5], 5);
  expectRow(gm, kWaves[0]);
  EXPECT_EQ(ProfileBytes{readProfile()}.get32(0), 1);
  // The next step counts from the repaired level 1 and not from the stored number, even where that
  // was INT_MAX.
  EXPECT_TRUE(gm->nextLevel());
  EXPECT_EQ(gs()->level, 2);
}

// A gtest-safe name for a possibly negative number.
std::string caseName(long long n) { return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n); }

// 9 is left out because it means "run complete"; 10 is the first number beyond it. Test names may
// not contain a minus sign, hence caseName, which takes a long long so that negating INT_MIN
// cannot overflow.
INSTANTIATE_TEST_SUITE_P(Levels, DamagedLevelTest, ::testing::Values(0, -5, 10, 99, INT_MIN, INT_MAX),
                         [](const auto& info) { return "level" + caseName(info.param); });

TEST_F(GameManagerTest, AWaveBelowOneStartsANewRun) {
  GameManager* gm = GameManager::sharedGameManager();
  gm->toLevel(5);
  gs()->score = 50;
  // Too low and too high are handled differently: a wave below 1 starts a new run, while one above
  // 8 changes nothing.
  for (int n : {0, -5, INT_MIN}) {
    gm->toLevel(n);
    EXPECT_EQ(gs()->level, 1) << n;
    EXPECT_EQ(gs()->score, 0) << n;
    expectRow(gm, kWaves[0]);
  }
}

struct LifeCase {
  int32_t row;
  int maxLife;
  int lifePrice;  // deals 0 and 1
};

class MaxLifeTest : public GameManagerTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(MaxLifeTest, TableAndLifeDealPrices) {
  const LifeCase c = GetParam();
  GameManager* gm = GameManager::sharedGameManager();
  gs()->maxLifeLevel = c.row;
  EXPECT_EQ(gm->getMaxLife(), c.maxLife);
  // The price of the life deals depends on the max-life row alone, so even the impossible waves 0
  // and -3 must give the same answer.
  for (int wave : {0, 1, 5, 8, -3}) {
    EXPECT_EQ(gm->getPrice(wave, 0), c.lifePrice);
    EXPECT_EQ(gm->getPrice(wave, 1), c.lifePrice);
  }
  EXPECT_EQ(gs()->maxLifeLevel, c.row) << "answering does not repair the field";
}

// The life price starts at 10 and doubles with each row: row 4 costs 10 * 2 * 2 * 2 = 80 and row 9
// costs 2560. Row 9 is in the table but has a maximum life of 0, so rows above it fall back to row
// 8 with 300 and 1280, not to row 9.
INSTANTIATE_TEST_SUITE_P(Rows, MaxLifeTest,
                         ::testing::Values(LifeCase{1, 100, 10}, LifeCase{2, 130, 20}, LifeCase{3, 160, 40},
                                           LifeCase{4, 190, 80}, LifeCase{5, 210, 160}, LifeCase{6, 240, 320},
                                           LifeCase{7, 270, 640}, LifeCase{8, 300, 1280},
                                           LifeCase{9, 0, 2560},
                                           // Damaged rows answer the nearest playable row, never 0.
                                           LifeCase{0, 100, 10}, LifeCase{-5, 100, 10},
                                           LifeCase{INT_MIN, 100, 10}, LifeCase{10, 300, 1280},
                                           LifeCase{12, 300, 1280}, LifeCase{INT_MAX, 300, 1280}),
                         [](const auto& info) { return "row" + caseName(info.param.row); });

TEST_F(GameManagerTest, UpgradeDealsHaveFixedPricesAndUnknownDealsAreFree) {
  GameManager* gm = GameManager::sharedGameManager();
  // The two ends of the playable rows. Unlike deals 0 and 1, the upgrade deals must cost the same
  // on both and in each wave.
  for (int32_t row : {1, 8}) {
    gs()->maxLifeLevel = row;
    for (int wave = 1; wave <= 8; ++wave) {
      EXPECT_EQ(gm->getPrice(wave, 2), 25);
      EXPECT_EQ(gm->getPrice(wave, 3), 60);
      EXPECT_EQ(gm->getPrice(wave, 4), 120);
      EXPECT_EQ(gm->getPrice(wave, 5), 240);
      EXPECT_EQ(gm->getPrice(wave, 6), 0);
      EXPECT_EQ(gm->getPrice(wave, -1), 0);
    }
  }
}

TEST_F(GameManagerTest, ShopPricesAndOwnership) {
  GameManager* gm = GameManager::sharedGameManager();
  // A price of 0 does not tell whether an index can be bought. 9 and 65 both cost 0, yet
  // buyProduct(9) succeeds and buyProduct(65) is refused.
  const std::pair<int, int> prices[] = {{-1, 0},   {0, 0},    {1, 1000}, {2, 1000},   {3, 3000},
                                        {4, 3000}, {5, 1000}, {6, 3000}, {7, 4000},   {8, 8000},
                                        {9, 0},    {64, 0},   {65, 0},   {INT_MAX, 0}};
  for (auto [index, price] : prices) {
    EXPECT_EQ(gm->getProductsPrice(index), price) << index;
    // Products are used up as props and not owned, so the answer is false for priced indices as
    // well.
    EXPECT_FALSE(gm->havingProduct(index)) << index;
  }
}

TEST_F(GameManagerTest, BuyingTheBigPackNeedsTheFullPrice) {
  GameManager* gm = GameManager::sharedGameManager();
  // One coin short of the 8000 asked. The save puts this balance on disk first, so the comparison
  // with the earlier bytes shows that a refusal leaves the file alone.
  gs()->coins = 7999;
  ASSERT_TRUE(gs()->save());
  const std::vector<uint8_t> before = readProfile();
  EXPECT_FALSE(gm->buyProduct(8));
  EXPECT_EQ(gs()->coins, 7999);
  EXPECT_EQ(gs()->boughtStones, 0);
  EXPECT_EQ(readProfile(), before);

  // The price and the props reach the disk in one save: a crash between two
  // saves would keep the payment and lose the props.
  gs()->coins = 8000;
  // Creating the manager and the save above have logged their own lines, so only the difference
  // counts.
  const int savesBefore = logCount("save.done");
  EXPECT_TRUE(gm->buyProduct(8));
  EXPECT_EQ(logCount("save.done") - savesBefore, 1);
  EXPECT_EQ(gs()->coins, 0);
  EXPECT_EQ(gs()->boughtStones, 10);
  EXPECT_EQ(gs()->boughtStorms, 10);
  EXPECT_EQ(gs()->boughtShields, 10);
  EXPECT_EQ(gs()->boughtRestores, 10);
  const ProfileBytes saved{readProfile()};
  EXPECT_EQ(saved.get32(56), 0);
  // Offset 48 holds the bought shields, so the props are in the same file as the emptied balance
  // at 56.
  EXPECT_EQ(saved.get32(48), 10);
}

TEST_F(GameManagerTest, BuyingOutsideTheShopDoesNothingAndFreeProductsStillSave) {
  GameManager* gm = GameManager::sharedGameManager();
  gs()->coins = 100000;
  std::remove(profilePath().c_str());
  EXPECT_FALSE(gm->buyProduct(0));
  EXPECT_FALSE(gm->buyProduct(65));
  EXPECT_FALSE(profileExists());
  EXPECT_EQ(gs()->coins, 100000);

  EXPECT_TRUE(gm->buyProduct(9));  // exists, costs nothing, adds nothing
  EXPECT_EQ(gs()->coins, 100000);
  EXPECT_EQ(gs()->boughtStones + gs()->boughtStorms + gs()->boughtShields + gs()->boughtRestores, 0);
  EXPECT_TRUE(profileExists());
}

// The web page may bring the menu's music after the menu has asked for it.
TEST_F(GameManagerTest, MenuMusicThatArrivesLateStartsThenOrWaitsForTheForeground) {
  useSilentSounds();
  const std::string track = tempDir() + "/res/audio/bgaudio.mp3";
  // Moving the track away stands for a file that has not arrived yet; moving it back further down
  // delivers it.
  std::filesystem::rename(track, track + ".away");
  GameManager* gm = GameManager::sharedGameManager();
  auto* director = engine::Director::getInstance();
  auto* audio = engine::Audio::getInstance();
  gm->playBgAudio(true);  // no file yet: nothing plays, the menu's wish is kept
  EXPECT_TRUE(gm->menuMusicPlaying);
  EXPECT_EQ(audio->currentMusic(), "");
  gm->menuMusicArrived();  // still not there
  EXPECT_EQ(backend().music, "");

  std::filesystem::rename(track + ".away", track);
  // The stopped director is what marks the game as being in the background. The late track is then
  // loaded but held paused, and plays only after the resume below.
  director->stopAnimation();  // in the background when it arrives: paused until the return
  gm->menuMusicArrived();
  EXPECT_EQ(audio->currentMusic(), "audio/bgaudio.mp3");
  EXPECT_TRUE(backend().musicPaused);
  director->startAnimation();
  audio->resumeBackgroundMusic();
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());

  // Once it plays, or once the battle track has replaced it, a late word changes nothing.
  backend().music = "marker";
  gm->menuMusicArrived();
  EXPECT_EQ(backend().music, "marker");
  // Switching to the battle track drops the menu's wish. After the stop nothing plays, and the
  // late word must not bring the menu track back.
  gm->playBgAudio(false);
  audio->stopBackgroundMusic();
  gm->menuMusicArrived();
  EXPECT_EQ(audio->currentMusic(), "");
}

TEST_F(GameManagerTest, BackgroundMusicSwitchesOnlyBetweenTheTwoTracks) {
  useSilentSounds();
  GameManager* gm = GameManager::sharedGameManager();
  auto track = [] { return engine::Audio::getInstance()->currentMusic(); };
  // The battle track only ever replaces the menu track, so without menu music there is nothing to
  // switch from.
  gm->playBgAudio(false);  // battle track before any menu track: nothing
  EXPECT_EQ(track(), "");
  EXPECT_EQ(backend().music, "");
  EXPECT_FALSE(gm->menuMusicPlaying);

  gm->playBgAudio(true);
  EXPECT_EQ(track(), "audio/bgaudio.mp3");
  EXPECT_TRUE(backend().musicLooping);
  EXPECT_TRUE(gm->menuMusicPlaying);
  // Asking again does not restart the track that plays.
  backend().music = "marker";
  gm->playBgAudio(true);
  EXPECT_EQ(backend().music, "marker");

  gm->playBgAudio(false);
  EXPECT_EQ(track(), "audio/heli.mp3");
  EXPECT_TRUE(backend().musicLooping);
  EXPECT_FALSE(gm->menuMusicPlaying);
  backend().music = "marker";
  gm->playBgAudio(false);
  EXPECT_EQ(backend().music, "marker");
}

TEST_F(GameManagerTest, LocaleImageOutsideChinaIsTheNameItself) {
  backend().setLanguage(engine::LanguageType::ENGLISH);
  EXPECT_FALSE(GameManager::isCN());
  const char* name = "paused.png";
  // Compares pointers, not text: outside Chinese the caller gets its own string back and no buffer
  // is used.
  EXPECT_EQ(GameManager::localeImage(name), name);
}

TEST_F(GameManagerTest, LocaleImageRotatesThroughThreeBuffers) {
  backend().setLanguage(engine::LanguageType::CHINESE);
  EXPECT_TRUE(GameManager::isCN());
  const char* a = GameManager::localeImage("paused.png");
  const char* b = GameManager::localeImage("resume_sel.png");
  const char* c = GameManager::localeImage("x.png");
  // All three held at once, e.g. the three images of one button.
  EXPECT_STREQ(a, "paused-cn.png");
  EXPECT_STREQ(b, "resume_sel-cn.png");
  EXPECT_STREQ(c, "x-cn.png");
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  // The fourth call reuses the first buffer, so the text behind a changes while b keeps its own. A
  // result therefore holds only until the third call after it, and a caller that needs it longer
  // must copy it.
  const char* d = GameManager::localeImage("again.png");
  EXPECT_EQ(d, a);
  EXPECT_STREQ(a, "again-cn.png");
  EXPECT_STREQ(b, "resume_sel-cn.png");
}

TEST_F(GameManagerTest, LocaleImageStaysInsideItsBuffersForOddNames) {
  backend().setLanguage(engine::LanguageType::CHINESE);
  // 56 letters and ".png" make 60 characters. "-cn" brings that to 63, which with the closing zero
  // takes 64 bytes. One letter more, as in tooLong below, and the name is returned unchanged.
  const std::string longest = std::string(56, 's') + ".png";
  EXPECT_EQ(std::string(GameManager::localeImage(longest.c_str())), std::string(56, 's') + "-cn.png");
  EXPECT_EQ(std::strlen(GameManager::localeImage(longest.c_str())), 63u);

  // Names that cannot have a variant keep their own picture.
  const std::string tooLong = std::string(57, 's') + ".png";
  const std::string huge = std::string(5000, 'h') + ".png";
  const char* odd[] = {tooLong.c_str(), huge.c_str(), "paused", ".png", "", "a.jpeg", "abc"};
  for (const char* name : odd) EXPECT_EQ(GameManager::localeImage(name), name) << name;
  // Null is the one input that does not come back as it went in: the result is an empty string,
  // which can still be read.
  EXPECT_STREQ(GameManager::localeImage(nullptr), "");
}

TEST_F(GameManagerTest, MoreGamesOpensThePageForTheDeviceLanguage) {
  ScriptedHost host;
  ScopedHostOverride scoped(&host);
  GameManager* gm = GameManager::sharedGameManager();
  backend().setLanguage(engine::LanguageType::ENGLISH);
  gm->MoreGames();
  backend().setLanguage(engine::LanguageType::CHINESE);
  gm->MoreGames();
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].method, "openURL");
  EXPECT_EQ(host.calls[0].text, links::kMoreGames);
  EXPECT_EQ(host.calls[1].text, links::kMoreGamesCN);
  // Were the two links equal, the checks above would pass without showing that the language had
  // any effect.
  EXPECT_NE(std::string(links::kMoreGames), std::string(links::kMoreGamesCN));
}

}  // namespace

namespace {

class GameManagerHostTest : public flaktest::GameFixture {};

TEST_F(GameManagerHostTest, TheAdNoticeIsAddedOnlyWhenTheHostSaysYes) {
  ScriptedHost host;
  ScopedHostOverride scoped(&host);
  GameManager* gm = GameManager::sharedGameManager();
  engine::Node* screen = engine::Node::create();
  screen->retain();

  // The first number is the ad code being asked for, the second the host's answer to it: 0 for no,
  // 1 for yes.
  host.answerGeneAD(3, 0);
  gm->showITWrapper(1, screen);
  EXPECT_EQ(host.codes("geneAD"), std::vector<int>{3});
  EXPECT_TRUE(screen->getChildren().empty());

  host.answerGeneAD(3, 1);
  gm->showITWrapper(1, screen);
  ASSERT_EQ(screen->getChildren().size(), 1u);
  engine::Node* notice = screen->getChildren().front();
  EXPECT_NE(dynamic_cast<adTimeLayer*>(notice), nullptr);
  // A local order of 100 draws the notice above siblings with a lower one.
  EXPECT_EQ(notice->getLocalZOrder(), 100);

  gm->showITWrapper(1, nullptr);  // no screen: nothing asked, nothing added
  // Still the two requests from the calls above: a null screen is turned away before the host is
  // asked.
  EXPECT_EQ(host.count("geneAD"), 2);
  screen->release();
}

TEST_F(GameManagerHostTest, TickCountIsWholeSecondsOfTheEngineClock) {
  GameManager* gm = GameManager::sharedGameManager();
  EXPECT_EQ(gm->getTickCount(), 0);  // each test starts the engine clock at 0
  // Three frames make 0.75 s, which is cut to 0. The fourth reaches exactly 1.0, as 0.25 has no
  // rounding error in a float, and 1.5 more makes 2.5, which reads as 2.
  runFrames(3, 0.25f);
  EXPECT_EQ(gm->getTickCount(), 0);
  runFrames(1, 0.25f);
  EXPECT_EQ(gm->getTickCount(), 1);
  runFrames(1, 1.5f);
  EXPECT_EQ(gm->getTickCount(), 2);
}

}  // namespace
