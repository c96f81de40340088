#pragma once
// The battle at peak load, built through the game's own code: a real
// mainModeLayer (wave 8, the hardest spawner and fire rate) with its HUD on
// the running engine, topped up between frames by the battle's public
// functions: addTargetInBox2d for helicopters, cannonAutoFireCannon and
// cannonAutoFireRocket for shells and rockets with their smoke trails,
// heliFireAt for helicopter bullets, addWreck for wreck pieces,
// addPilotAtPosition for pilots, fallStones (the stone prop) for stones,
// playEmitter and smokeAt for explosions and smoke. Blood bursts come from
// shells hitting pilots in the frame itself, as do the kills the frame
// makes on its own (explosions, pilots, wrecks).
//
// The wave spawner is stopped (the keeper places the helicopters) and the
// wave clock and the cannon's life are held up, so a run of any length
// stays at the same load; the player's finger is "down" (firing on), so
// the cannon fires from inside the frame as in play.
#include <cstddef>
#include <string>

#include "battle/main_mode_layer.h"

namespace engine {
class Scene;
}

namespace flakbench {

// The peak load of one "1x": at least this many of each, alive at once.
struct LoadTarget {
  int helicopters = 30;
  int shells = 30;
  int rockets = 6;   // each with its smoke trail
  int bullets = 24;  // helicopter bullets
  int wrecks = 40;   // wreck pieces
  int pilots = 20;
  int stones = 10;
  LoadTarget scaled(double k) const;
};

// What is alive now (from the world's body list and the layer's children).
struct LoadCounts {
  int bodies = 0, helicopters = 0, shells = 0, rockets = 0, bullets = 0, wrecks = 0, pilots = 0,
      pilotBodies = 0, stones = 0, joints = 0;
  int particleSystems = 0, activeParticleSystems = 0, particles = 0;
  bool explosionRunning = false, smokeRunning = false, bloodRunning = false;
};

// A mainModeLayer whose frame step (BattleLayer::update) is timed. It adds
// nothing else: the battle runs exactly as mainModeLayer's.
class MeasuredBattleLayer : public mainModeLayer {
 public:
  static MeasuredBattleLayer* create();
  void update(float dt) override;
  // Seconds spent in the last frame step (0 when the frame had none).
  double lastStepSeconds = 0;
  bool timing = true;  // off in the instruction-count mode

 protected:
  MeasuredBattleLayer() : mainModeLayer(sharedGameContext()) {}
};

class BattleLoad {
 public:
  // Starts the battle scene on the running director (wave `wave` of a
  // fresh run in the engine's writable directory). With `held`, the
  // spawner is stopped and the fire is held down for topUp; without, the
  // battle runs as the game runs it (for a player to play). false when it
  // cannot be built.
  bool start(int wave = 8, bool held = true);
  engine::Scene* scene() const { return scene_; }
  MeasuredBattleLayer* layer() const { return layer_; }

  // Between frames: holds the wave up and places what is missing.
  void topUp(const LoadTarget& target);
  LoadCounts count() const;
  // Helicopters shot down so far (the battle's explosion sounds, read at
  // each topUp or readKills).
  long kills() const { return kills_; }
  void readKills();
  // Helicopters the keeper found no clear place for.
  long noRoom() const { return noRoom_; }

 private:
  MeasuredBattleLayer* layer_ = nullptr;
  engine::Scene* scene_ = nullptr;
  long kills_ = 0;
  long noRoom_ = 0;
  size_t seenEffects_ = 0;
};

class BenchEngine;

// The battle held at a load, in epochs. At 30 helicopters in the band kills
// cascade (a wreck thrown up brings down the next helicopter) and wreck
// pieces that land on others are never swept, so a battle held at the load
// drifts above it within seconds. The measured frames therefore come in
// epochs: a fresh battle filled to the load, kEpochWarm frames to run its
// effects and pools in, then kEpoch measured frames, all close to the
// target.
class PeakBattle {
 public:
  static constexpr int kEpochWarm = 30;
  static constexpr int kEpoch = 60;
  PeakBattle(const LoadTarget& target, BenchEngine& engine) : target_(target), engine_(engine) {}
  // Everything before a measured frame (a new epoch when one is over, the
  // keeper's top-up); nothing of it is to be measured. true when the next
  // frame starts a new epoch's measured frames; ok() false when the battle
  // could not be built.
  bool beforeFrame();
  bool ok() const { return ok_; }
  BattleLoad& load() { return load_; }
  MeasuredBattleLayer* layer() const { return load_.layer(); }
  // Helicopters shot down in the measured frames so far.
  long kills() const { return kills_; }

 private:
  BattleLoad load_;
  LoadTarget target_;
  BenchEngine& engine_;
  int inEpoch_ = kEpoch;
  long kills_ = 0;
  bool ok_ = true;
};

// For the render and allocation programs: starts the battle at `load` x
// peak on the director; the running scene, or nullptr when it cannot be
// built.
engine::Scene* buildBattleScene(double load = 1.0);
// Keeps the scene built by buildBattleScene at its load (between frames).
void topUpBattleScene();

}  // namespace flakbench
