/*
 * Limits reward offers with two counters held here and a free-coins wait held in the HostStore, so
 * only the wait can outlive a restart. taken() uses an allowance up, mayOffer() reads what is
 * left, and battleStarts(), screenOpens() and played() give it back. Generous mode skips the
 * limits and leaves the stored wait alone.
 */
#include "host/reward_policy.h"

#include <cstring>

#include "engine/log.h"
#include "host/host_store.h"

RewardPolicy::RewardPolicy(Mode mode, HostStore& store) : mode_(mode), store_(store) {
  if (mode_ != Mode::Fair) return;
  if (store_.coinsWait() > kFreeCoinsEverySeconds) {
    // Longer than this host ever waits: a store from another game.
    engine::logWarning(
        "host.store_future",
        "host: the stored wait for free coins (%.0f s) is longer than %.0f s: they may be offered now",
        double(store_.coinsWait()), double(kFreeCoinsEverySeconds));
    store_.setCoinsWait(0);
  }
}

RewardPolicy::~RewardPolicy() {
  // Above zero only when play was counted since the last write.
  if (mode_ == Mode::Fair && sinceSave_ > 0) store_.save();
}

bool RewardPolicy::modeNamed(const char* ads, Mode& mode) {
  if (ads && std::strcmp(ads, "rewards") == 0) {
    mode = Mode::Fair;
    return true;
  }
  if (ads && std::strcmp(ads, "generous") == 0) {
    mode = Mode::Generous;
    return true;
  }
  return false;
}

void RewardPolicy::battleStarts() { revivesThisBattle_ = 0; }

void RewardPolicy::screenOpens(RewardOffer offer) {
  if (offer == RewardOffer::DoubleEarnings) doublesThisScreen_ = 0;
}

void RewardPolicy::played(float seconds) {
  if (mode_ != Mode::Fair || store_.coinsWait() <= 0 || seconds <= 0) return;
  const float left = store_.coinsWait() - seconds;
  store_.setCoinsWait(left > 0 ? left : 0);
  sinceSave_ += seconds;
  // A wait of 480 s is written as 450 once 30 s have been counted; reaching zero writes at once,
  // so a restart does not bring the old wait back.
  if (sinceSave_ >= kSaveEverySeconds || left <= 0) {
    store_.save();
    sinceSave_ = 0;
  }
}

bool RewardPolicy::mayOffer(RewardOffer offer) const {
  if (mode_ == Mode::Generous) return true;
  switch (offer) {
    case RewardOffer::Revive:
      return revivesThisBattle_ < kRevivesPerBattle;
    case RewardOffer::FreeCoins:
      return store_.coinsWait() <= 0;
    case RewardOffer::DoubleEarnings:
      return doublesThisScreen_ < kDoubleEarningsPerDealScreen;
  }
  return false;
}

void RewardPolicy::taken(RewardOffer offer) {
  switch (offer) {
    case RewardOffer::Revive:
      ++revivesThisBattle_;
      break;
    case RewardOffer::FreeCoins:
      if (mode_ == Mode::Fair) {
        store_.setCoinsWait(kFreeCoinsEverySeconds);
        // Written immediately, since a restart before the next periodic save would otherwise offer
        // the coins again.
        store_.save();
        sinceSave_ = 0;
      }
      break;
    case RewardOffer::DoubleEarnings:
      ++doublesThisScreen_;
      break;
  }
}

float RewardPolicy::coinsWait() const { return store_.coinsWait(); }
