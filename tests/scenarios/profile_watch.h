#pragma once
// Watches every save of a long run (GameState's save observer) and checks
// that nothing the player owns was lost: the file holds what the game has
// in memory, the 188-byte layout with sane values, coins never fall except
// by a shop purchase of exactly that price (which grants exactly that
// product's props in the same save), and bought props never fall except by
// use (in a battle, and in the main mode only once the run's own props of
// that kind were used up, since a use takes those first). frame() is to be
// called after every frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/scenarios/monkey.h"
#include "tests/support/game_fixture.h"

namespace flaktest {

class ProfileWatch {
 public:
  struct Counts {
    long saves = 0, gains = 0, purchases = 0, uses = 0, failures = 0;
  };

  // readProfile reads the file of the moment.
  explicit ProfileWatch(std::function<std::vector<uint8_t>()> readProfile) : read_(std::move(readProfile)) {
    GameState::setSaveObserver([this](const GameState& gs) { saved(gs); });
  }
  ~ProfileWatch() { GameState::setSaveObserver(nullptr); }
  ProfileWatch(const ProfileWatch&) = delete;
  ProfileWatch& operator=(const ProfileWatch&) = delete;

  // Once a frame: a prop used in a battle may reach the disk only with the
  // next save, on whatever screen that comes.
  void frame() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    const bool battle = layerOf<BattleLayer>(scene) != nullptr;
    const bool mainMode = layerOf<mainModeLayer>(scene) != nullptr;
    mainModeSeen_ = mainModeSeen_ || mainMode;
    challengeSeen_ = challengeSeen_ || (battle && !mainMode);
    if (mainMode) {
      const GameState* gs = GameState::sharedGameState();
      const int32_t perRun[4] = {gs->stones, gs->storms, gs->shields, gs->restores};
      for (size_t k = 0; k < 4; ++k)
        if (perRun[k] <= 0) runOutSeen_[k] = true;
    }
  }

  Counts counts;
  // False: losses are only counted (a test of the watch itself).
  bool reportLosses = true;

 private:
  struct Owned {
    int32_t level = 0, coins = 0;
    std::array<int32_t, 4> bought{}, perRun{};
  };

  static std::string props(const std::array<int32_t, 4>& p) {
    return std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]) + "/" +
           std::to_string(p[3]);
  }

  void fail(const std::string& why) {
    ++counts.failures;
    if (reportLosses && counts.failures <= 5)
      ADD_FAILURE() << "save #" << counts.saves << " on " << screenName() << ": " << why;
  }

  void saved(const GameState& gs) {
    ++counts.saves;
    const std::vector<uint8_t> bytes = read_();
    if (bytes.size() != GameState::kFileSize)
      return fail("the file is " + std::to_string(bytes.size()) + " bytes");
    const ProfileBytes p{bytes};
    Owned now;
    now.coins = p.get32(56);
    now.level = p.get32(0);
    for (int k = 0; k < 4; ++k) {
      now.perRun[size_t(k)] = p.get32(24 + 4 * size_t(k));
      now.bought[size_t(k)] = p.get32(40 + 4 * size_t(k));
    }
    if (now.coins != gs.coins || now.bought[0] != gs.boughtStones || now.bought[3] != gs.boughtRestores ||
        p.get32(0) != gs.level)
      return fail("the file does not hold what the game has");
    const int32_t level = p.get32(0), maxLife = p.get32(16);
    bool sane = level >= 1 && level <= 9 && maxLife >= 1 && maxLife <= 9 && now.coins >= 0;
    for (int f = 20; f < 24; ++f) sane = sane && bytes[size_t(f)] <= 1;
    for (int off = 24; off <= 52; off += 4) sane = sane && p.get32(size_t(off)) >= 0;
    if (!sane) fail("values out of range (level " + std::to_string(level) + ")");
    frame();
    if (have_) compare(last_, now);
    last_ = now;
    have_ = true;
    mainModeSeen_ = challengeSeen_ = false;
    runOutSeen_ = {};
  }

  // Whether bought prop k may have been used since the last save: a
  // battle was on (the challenge pays from the bought props alone; the main
  // mode only once the run's own of that kind were gone).
  bool mayHaveUsed(size_t k) const { return challengeSeen_ || (mainModeSeen_ && runOutSeen_[k]); }

  // Every bought prop is `before + adds`, or less by uses that may have
  // happened; returns the uses.
  bool explained(const Owned& before, const Owned& now, const std::array<int32_t, 4>& adds,
                 long& uses) const {
    uses = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int32_t expected = before.bought[k] + adds[k];
      if (now.bought[k] > expected) return false;
      if (now.bought[k] < expected) {
        if (!mayHaveUsed(k)) return false;
        uses += expected - now.bought[k];
      }
    }
    return true;
  }

  void compare(const Owned& before, const Owned& now) {
    long uses = 0;
    if (now.coins < before.coins) {
      // Only a purchase takes coins, and it grants its props in that save.
      bool bought = false;
      for (int product = 1; product <= 8 && !bought; ++product)
        bought = before.coins - now.coins == GameManager::sharedGameManager()->getProductsPrice(product) &&
                 explained(before, now, GameState::productProps(product), uses);
      if (!bought)
        return fail("coins fell from " + std::to_string(before.coins) + " to " + std::to_string(now.coins) +
                    " without the props of a purchase (bought props " + props(before.bought) + " -> " +
                    props(now.bought) + ")");
      ++counts.purchases;
    } else {
      if (now.coins > before.coins) ++counts.gains;
      // Props only grow by a purchase, and a purchase takes coins.
      if (!explained(before, now, {0, 0, 0, 0}, uses))
        return fail("bought props went from " + props(before.bought) + " to " + props(now.bought) +
                    " with no purchase or use");
    }
    counts.uses += uses;
  }

  std::function<std::vector<uint8_t>()> read_;
  Owned last_;
  bool have_ = false;
  bool mainModeSeen_ = false, challengeSeen_ = false;
  std::array<bool, 4> runOutSeen_{};  // the run's own props of a kind at 0 in the main mode
};

}  // namespace flaktest
