#pragma once
// GameState: everything the game remembers between launches. One object for
// the whole process, created on first use and loaded from "profiledata" in
// the writable directory; every screen reads and writes the fields directly
// and the operations below rewrite the whole file after each change.
//
// The field order is the file order. The file is 188 bytes, little-endian,
// no header: five int32, four single flag bytes, nine int32, 32 int32
// settings slots. Fields are read and written one at a time (the ints after
// the flags are not 4-byte aligned in the file).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/profile_file.h"

class GameState {
 public:
  static constexpr int kSettingsSlots = 32;
  static constexpr std::size_t kFileSize = 188;
  static constexpr const char* kFileName = "profiledata";

  // Creates the singleton on the first call (defaults, then readData()).
  // Never null.
  static GameState* sharedGameState();
  // For tests and the soak runner only: deletes the singleton so that the
  // next sharedGameState() creates it again and re-reads the file. Pointers
  // to the old object dangle afterwards.
  static void purge();
  // Called after every successful save with the state just written (the
  // file holds the same bytes): tests and the soak runner watch saves with
  // it, and the web main tells the page. One at a time; empty: none.
  using SaveObserver = std::function<void(const GameState&)>;
  static void setSaveObserver(SaveObserver observer);

  virtual ~GameState() = default;

  // Writable directory + "/profiledata".
  static std::string profilePath();
  // Takes the one-game-per-folder lock on the writable directory (see
  // ProfileFile); readData takes it before it reads. Anything but Held
  // means this game never saves: Busy, another game holds the folder;
  // Unavailable, no lock can be had there.
  ProfileFile::Lock claimFolder();

  // Takes the folder's lock, then loads the file into the fields. A missing
  // file logs "can not open file %s (why)" and keeps the defaults; a file
  // that is there but cannot be read (no permission, an I/O error, not a
  // regular file: a FIFO, a folder) logs the same, keeps the defaults and
  // turns saving off for good, so the progress in it is never written over.
  // A short file fills only the fields whose bytes are all present. Values
  // are taken as stored.
  void readData();
  // Writes all fields (188 bytes) through ProfileFile: in place, or as a
  // new whole file, so a crash or a failed save leaves the previous file
  // whole. False when it could not: a failure logs "can not create file %s"
  // (once, until a save succeeds again). A game that does not hold the
  // folder's lock, read an unreadable profile, or whose folder was removed
  // or replaced since it was locked logs once and never writes. The fields
  // keep their values either way.
  [[nodiscard]] bool saveData();
  [[nodiscard]] bool save() { return saveData(); }
  // For the many saves after a change of the fields: a failure is logged by
  // saveData, the fields keep their values and the game goes on; the next
  // save tries again.
  void saveAndGoOn() { (void)saveData(); }
  // Why progress is not being saved, in a few words for the player ("no
  // space left on device", "another game is using the data folder"); empty
  // while saves work. A failed save sets it until a save succeeds; the
  // reasons that stop saving for good keep it.
  const std::string& notSavingReason() const { return notSaving_; }

  int getCoins() const { return coins; }
  // coins += n, save; returns the new balance. No sign check; the sum
  // stops at the ends of the int32 range instead of wrapping.
  int incCoins(int n);
  // Returns -1 and changes and saves nothing when coins < n; otherwise
  // coins -= n, save, and returns the new balance.
  int decCoins(int n);
  // Products are consumables: always false, so anything can be bought again.
  bool havingProduct(int index) const;
  // Adds product `index`'s props (1..8) to the bought counts (stopping at
  // INT32_MAX), then saves.
  // Any other index adds nothing but still saves. Does not take payment.
  void buyProduct(int index);
  // The props (stones, storms, shields, restores) that product `index`
  // adds to the bought counts; all 0 outside 1..8.
  static std::array<int32_t, 4> productProps(int index);
  // A whole purchase in one save: when coins >= price, takes the price and
  // adds product `index`'s props (as buyProduct), then writes the profile
  // once, so a crash leaves either the old profile or the paid-and-granted
  // one, never coins gone without the props. False (and nothing changed or
  // saved) when the coins do not suffice.
  bool purchaseProduct(int index, int price);

  // --- saved fields, in file order -------------------------------------
  int32_t level = 1;         // current main-mode wave 1..8; 9 = run cleared
  int32_t score = 0;         // sum of completed waves' scores this run
  int32_t dollars = 0;       // deal money of this run (shown x1000)
  int32_t life = 100;        // cannon life carried between waves
  int32_t maxLifeLevel = 1;  // row of the max-life table, 1..9
  // Deal flags: one byte each in the file, kept exactly as stored (treat
  // any non-zero as bought).
  uint8_t fastCannon = 0;
  uint8_t doubleCannon = 0;
  uint8_t rocketLauncher = 0;
  uint8_t fastRocket = 0;
  // Props granted for this run: stones, storms, shields, restores.
  int32_t stones = 0;
  int32_t storms = 0;
  int32_t shields = 0;
  int32_t restores = 0;
  // Props bought in the shop; they survive a new run.
  int32_t boughtStones = 0;
  int32_t boughtStorms = 0;
  int32_t boughtShields = 0;
  int32_t boughtRestores = 0;
  int32_t coins = 0;
  // Slot 0: sound, 1 on / 0 off / -1 not chosen yet (taken as on).
  // Slots 1..31 are unused and kept as stored.
  int32_t settings[kSettingsSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

 protected:
  GameState() = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

 private:
  // The props of product `index` onto the bought counts, without a save.
  void grantProduct(int index);
  // Points file_ at the writable directory of the moment (before the lock
  // is taken; the locked folder is kept from then on).
  void refreshPaths();
  // Saving off for good, with the log line and the player's reason.
  void stopSaving(const char* tag, const std::string& line, const char* forPlayer);
  ProfileFile file_;
  bool lockTried_ = false;
  ProfileFile::Lock lock_ = ProfileFile::Lock::Unavailable;
  bool stopped_ = false;      // this game never saves again
  bool saveFailing_ = false;  // the last save failed (and said so)
  std::string notSaving_;
};
