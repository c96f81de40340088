#pragma once
// What a battle reads from its run: the wave parameters, the run fields, the
// cannon upgrades and the per-run prop counts. The main battle answers from
// GameState and GameManager (MainRunValues); the challenge battle answers
// from its own fixed set. Both battle layers and both HUDs read through
// this, so the shared code never names GameState's run fields or
// GameManager's wave fields itself.
//
// The bought prop counts always live in GameState (the shop fills them),
// whatever the mode; the payment rule (per-run count first, then the bought
// count) is written once here. The saved state and the rule book are the
// context's (handed in; the battle's own context or a HUD's), never the
// shared accessors.
#include <cstdint>

#include "rules/game_context.h"

struct RunValues {
  static constexpr int kProps = 4;  // 0 stones, 1 storm, 2 shield, 3 restore life

  // `context` outlives this (a member of the same battle layer or HUD).
  explicit RunValues(const GameContext& context) : context_(context) {}
  virtual ~RunValues() = default;
  RunValues(const RunValues&) = delete;
  RunValues& operator=(const RunValues&) = delete;
  const GameContext& context() const { return context_; }

  // --- wave parameters ---------------------------------------------------
  virtual float spawnInterval() const = 0;   // seconds between two spawner runs
  virtual int32_t fireInterval() const = 0;  // helicopter fire gate (Helicopter::canFire)
  virtual float heliSpeed() const = 0;       // metres per second
  virtual float heliDensity() const = 0;     // helicopters and their wrecks
  virtual int32_t killReward() const = 0;    // points and coins per kill, before the type factor

  // --- run fields --------------------------------------------------------
  virtual int32_t startLife() const = 0;   // the cannon's life when the battle starts
  virtual int32_t fullLife() const = 0;    // restore-life prop, revive, the HUD's full bar
  virtual int32_t runScore() const = 0;    // score of the run so far (game-over result)
  virtual int32_t runDollars() const = 0;  // deal money, added to the HUD's money line

  // --- cannon upgrades -----------------------------------------------------
  virtual bool fastCannon() const = 0;
  virtual bool doubleCannon() const = 0;
  virtual bool rocketLauncher() const = 0;
  virtual bool fastRocket() const = 0;

  // --- props ---------------------------------------------------------------
  // The per-run count of prop 0..3; null for any other index. The count is
  // owned by the run's state, not by this adapter.
  virtual int32_t* perRunProp(int prop) const = 0;
  // The shop-bought count of prop 0..3 in GameState; null for any other.
  int32_t* boughtProp(int prop) const;

  // What the prop menu shows: per-run + bought (0 for a bad index; the sum
  // stops at INT32_MAX instead of wrapping).
  int32_t propCount(int prop) const;
  // Usable: per-run count above 0 or bought count at least 1.
  bool canUseProp(int prop) const;
  // Pays one use: one from the per-run count when it is above 0, else one
  // from the bought count. False (and nothing changed) when not usable.
  // In memory only: the next GameState save writes it.
  bool payProp(int prop);

 private:
  const GameContext& context_;
};
