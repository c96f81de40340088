#pragma once
// GameManager: the rule book and switchboard of the game. Holds the current
// main-mode wave's parameters (from the wave table), the flags the battle
// scenes, HUD and overlays share, the shop and deal prices, the max-life
// table and the constants every screen uses. Created on first use; it
// writes the run fields of GameState when a wave is set up.
//
// Its rules read the saved progress, play music and ask the host for ads
// through the context it was made with (the shared one for
// sharedGameManager(), a test's own for a manager a test makes), never
// through the shared accessors.
#include <cstdint>

#include "engine/types.h"
#include "rules/game_context.h"

namespace engine {
class Node;
}

class GameManager {
 public:
  static constexpr int kWaves = 8;        // waves in a main-mode run
  static constexpr int kMaxLifeRows = 9;  // row 9 gives 0
  static constexpr int kProducts = 64;    // shop product indices 1..64
  static constexpr int kLocaleBufferSize = 64;
  static constexpr int kLocaleBuffers = 3;

  // Creates the singleton on the first call: preloads the nine sound
  // effects, then sets up the saved wave (toLevel(GameState::level)).
  // Never null.
  static GameManager* sharedGameManager();
  // For tests and the soak runner only: deletes the singleton so that the
  // next sharedGameManager() creates it again. Does not touch GameState.
  static void purge();

  virtual ~GameManager() = default;

  // Sets up main-mode wave n: above 8 does nothing; 1 (or any damaged value
  // below 1) starts a new run; then level = n, save, and the wave row is
  // copied into the wave fields.
  void toLevel(int n);
  void toLevelIphone(int n);
  // level += 1; above 8 saves and returns false (run over, wave fields keep
  // the last row); otherwise sets up that wave and returns true.
  bool nextLevel();

  // Max life for GameState::maxLifeLevel: 100..300 for rows 1..8, 0 for 9.
  // A damaged row outside 1..9 answers the nearest valid row 1..8, so the
  // answer is never read outside the table and never 0 unless the row is 9.
  int getMaxLife() const;
  // Between-wave deal price in dollars (screens show x1000); deal 0..5,
  // anything else 0. The wave argument is not used.
  int getPrice(int wave, int deal) const;
  // Shop price in coins of product 1..64; 0 outside.
  int getProductsPrice(int index) const;
  // False outside 1..64, otherwise GameState::havingProduct (always false).
  bool havingProduct(int index) const;
  // Buys product index when the coins suffice: the price and the props go
  // to the profile in one save (GameState::purchaseProduct). Returns true
  // when bought.
  bool buyProduct(int index);

  // Whole seconds of the engine clock, for second-based game timing.
  int32_t getTickCount() const;
  // menu = true: the looping menu track, unless it already plays.
  // menu = false: the looping battle track, only if the menu track plays.
  void playBgAudio(bool menu);
  // The menu track asked for while its file was not there yet (a first web
  // visit brings it just after the menu shows): started now that it is, or
  // left paused for the return from the background. Nothing otherwise.
  void menuMusicArrived();
  static bool isCN();
  // Language-specific image name: on a Chinese-language device "x.png"
  // becomes "x-cn.png" in one of three rotating static buffers, so three
  // results can be held at once (a fourth call reuses the first buffer).
  // Otherwise, and for names the buffers cannot hold or without a
  // four-character extension, the name itself is returned.
  static const char* localeImage(const char* name);
  // Interstitial request 3 through the host; if the host says yes, adds
  // the timed ad overlay (from the installed card factory) to node at
  // z-order 100. kind is not used.
  void showITWrapper(int kind, engine::Node* node);
  // The ad notice card is a screen of the shell; the shell hands its
  // factory in here (installScreens) so the rule book never names it.
  // The factory returns an autoreleased node, or null when it fails.
  using AdCardFactory = engine::Node* (*)();
  static void setAdCardFactory(AdCardFactory factory);
  // Opens the maker's more-games page (Chinese variant on Chinese devices).
  void MoreGames();

  // Constants.
  static constexpr float getGravity() { return 10.0f; }
  static constexpr float groundHeight() { return 20.0f; }
  // Windows narrower than this many points (a 4:3 tablet is 853) have their
  // crowded rows fitted; wider ones keep the layout drawn for 960.
  static constexpr float kNarrowWidth = 960.0f;
  static bool isNarrowWindow();
  static constexpr int getMenuFontSize() { return 36; }
  static constexpr int getBigFontSize() { return 24; }
  static constexpr int getSmallFontSize() { return 16; }
  static constexpr engine::Color3B getMenuFontColor() { return {0, 218, 254}; }
  // The fixed design size, used in place of the window size by helicopter
  // set-up and star placement.
  static constexpr engine::Size adjustWinSize() { return {960.0f, 640.0f}; }
  // Half the current window height, in points.
  static float getSelfAdY();
  static constexpr int getVerType() { return 5; }

  // --- fields ------------------------------------------------------------
  float spawnInterval = 0;   // seconds between helicopter spawns
  int32_t fireInterval = 0;  // fire checks before a helicopter may shoot; 65535 = never
  float heliSpeed = 0;       // metres per second
  float heliDensity = 0;     // fixture density of helicopters and wrecks
  int32_t killReward = 0;    // a kill of type t earns killReward * (t + 1)
  bool paused = false;
  bool menuMusicPlaying = false;
  bool resumedFromBackground = false;
  bool debugMode = false;
  int32_t lastWaveScore = 0;

 protected:
  // `context` is kept (its lookups are made on use).
  explicit GameManager(const GameContext& context) : context_(context) {}
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

 private:
  GameContext context_;
};
