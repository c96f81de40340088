#pragma once
// What the desktop and web hosts keep for themselves beside the profile:
// the file "hoststate" in the writable directory (on the web it is stored
// with the profile's folder). It holds the reward policy's wait before free
// coins may be offered again, in seconds of play, and which first-time prop
// hints have been shown. None of it is in the 188-byte profile.
//
// The file is a few text lines and a check line. One that is missing,
// damaged or written by a newer game is reported by status() (with a log
// line at load) and read as a fresh store; the next save writes it anew.
// Engine thread only.
#include <functional>
#include <string>

class HostStore {
 public:
  enum class Status { Loaded, Missing, Damaged, Newer };
  static constexpr int kVersion = 1;
  static constexpr const char* kFileName = "hoststate";
  static constexpr int kHints = 4;  // one per prop button

  // The store of the current writable directory, read on first use and
  // again whenever that directory changes (tests use a fresh one each).
  static HostStore& shared();

  Status status() const { return status_; }
  // Seconds of play before free coins may be offered again (0: now).
  float coinsWait() const { return coinsWait_; }
  void setCoinsWait(float seconds) { coinsWait_ = seconds; }
  // Prop hint `prop` (0..kHints-1) was shown once already.
  bool hintShown(int prop) const;
  // Marks it shown and saves.
  void markHintShown(int prop);
  // Writes the file whole (beside, then renamed). False, with a log line
  // once per run of failures, when it cannot be written.
  bool save();
  // Reads the file again (the hosts read it once; tests change it).
  void load();
  // Called after every successful save (the web main tells the page, which
  // keeps the folder in the browser's storage). Empty: none.
  static void setSaveObserver(std::function<void()> observer);

 private:
  HostStore() = default;
  std::string path_;
  Status status_ = Status::Missing;
  float coinsWait_ = 0;
  unsigned hints_ = 0;
  bool saveFailing_ = false;
};
