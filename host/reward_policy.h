#pragma once
// When the desktop and web hosts let a reward offer appear. They have no
// rewarded videos, so nothing limits the offers but this: on a phone a
// video is scarce and costs half a minute, and a host that offers every
// time takes the losing out of the game. Both hosts' native stand-in
// (shell/reward_stand_in) asks mayOffer() before it sends the key that
// brings an offer up, and reports what was taken.
//
// Fair (--ads rewards, ?ads=rewards, the default):
//   - a revive at most kRevivesPerBattle times in one battle (one try at
//     one wave; a revived battle lost again gets none);
//   - the shop's free coins at most once per kFreeCoinsEverySeconds of
//     play, counted across restarts in the host's store (host/host_store.h);
//   - the deal screen's double earnings once per deal screen.
// Generous (--ads generous, ?ads=generous): every visit gets its offer.
//
// A host store that is missing, damaged or from a newer game (or holds a
// wait longer than this policy ever sets) lets the coins be offered, with a
// log line; the profile is never touched. Engine thread only.
class HostStore;

enum class RewardOffer { Revive, FreeCoins, DoubleEarnings };

class RewardPolicy {
 public:
  enum class Mode { Fair, Generous };
  // The hosts' ads modes with a stand-in: "rewards" is Fair, "generous"
  // Generous; false for any other mode (no stand-in).
  static bool modeNamed(const char* ads, Mode& mode);

  static constexpr int kRevivesPerBattle = 1;
  static constexpr float kFreeCoinsEverySeconds = 8 * 60.0f;
  static constexpr int kDoubleEarningsPerDealScreen = 1;
  // How often the wait is written while it runs down (seconds of play).
  static constexpr float kSaveEverySeconds = 30;

  // store is not owned and outlives the policy.
  RewardPolicy(Mode mode, HostStore& store);
  ~RewardPolicy();  // writes a wait still running
  RewardPolicy(const RewardPolicy&) = delete;
  RewardPolicy& operator=(const RewardPolicy&) = delete;

  Mode mode() const { return mode_; }
  // A battle (either mode) starts: its revive is available again.
  void battleStarts();
  // A screen with `offer` opens; for the double earnings, a new deal screen.
  void screenOpens(RewardOffer offer);
  // Seconds of play have passed (any screen, paused or not).
  void played(float seconds);
  bool mayOffer(RewardOffer offer) const;
  // The player took `offer`.
  void taken(RewardOffer offer);
  // Seconds of play before free coins may be offered again.
  float coinsWait() const;

 private:
  Mode mode_;
  HostStore& store_;
  int revivesThisBattle_ = 0;
  int doublesThisScreen_ = 0;
  float sinceSave_ = 0;
};
