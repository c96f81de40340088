#pragma once
// FakeState: the challenge battle's run. It stands where the main battle
// reads the saved run (GameState) and the current wave (GameManager), under
// the same field names, with fixed values: the last wave's settings and
// every cannon upgrade on. One object for the whole process, created on
// first use; every challenge battle calls initValues() at its start, so
// nothing of an earlier battle carries over. Nothing else writes it.
//
// Only the per-battle prop counts are ever spent (by a challenge battle's
// props); the bought counts stay in GameState, as in main mode.
#include <cstdint>

class FakeState {
 public:
  // Creates the singleton with the defaults on the first call. Never null.
  static FakeState* sharedGameState();
  // For tests: deletes the singleton, so that the next sharedGameState()
  // creates it again. Pointers to the old object dangle afterwards.
  static void purge();

  virtual ~FakeState() = default;

  // Every field back to its default.
  void initValues();

  // --- run fields (GameState's names) ---------------------------------
  int32_t level = 8;         // not read: helicopter stars follow GameState's level
  int32_t score = 0;         // added to the battle's score in the game-over result
  int32_t dollars = 0;       // added to the battle's score in the HUD's money line
  int32_t life = 240;        // start life, restore-life value, the HUD's full bar
  int32_t maxLifeLevel = 6;  // not read (row 6 of the max-life table is 240)

  // Consecutive single-byte flags, as in GameState.
  uint8_t fastCannon = 1;
  uint8_t doubleCannon = 1;
  uint8_t rocketLauncher = 1;
  uint8_t fastRocket = 1;

  // Per-battle prop counts, spent before the bought ones.
  int32_t stones = 0;
  int32_t storms = 0;
  int32_t shields = 0;
  int32_t restores = 0;

  // --- wave parameters (GameManager's names): the last wave's row -------
  float spawnInterval = 1.0f;  // seconds between two spawner runs
  int32_t fireInterval = 14;   // Helicopter::canFire: one shot every 15 frames
  float heliSpeed = 2.0f;      // metres per second
  float heliDensity = 12.0f;
  int32_t killReward = 8;  // points and coins per kill, before the type factor
};
