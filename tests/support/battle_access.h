#pragma once
// Tests' and benchmarks' way into a battle, beside what they read from
// BattleLayer::snapshot(): setting up a case a player would take minutes to
// reach (a life, a score, a clock, a reload due now, pilot slots used up, a
// barrel angle) and the nodes a check looks at (the cannon's and the
// shield's sprites, the effects' slots, the pilots, the shake). Never for
// the game's own code.
#include <cstdint>

#include "battle/background_layer.h"
#include "battle/battle_layer.h"
#include "battle/battle_world.h"
#include "battle/main_mode_layer.h"
#include "battle/pilot.h"

struct BattleAccess {
  // --- set-up ----------------------------------------------------------------
  static void setCannonLife(BattleLayer& b, int32_t life) { b.cannonLife = life; }
  static void setWaveScore(BattleLayer& b, int32_t score) { b.waveScore = score; }
  static void setTimeLeft(mainModeLayer& m, int32_t seconds) { m.timeLeft = seconds; }
  // Pretends this many pilot slots are used (the slot limit's cases).
  static void setPilotCount(BattleLayer& b, int32_t slots) { b.pilotCount = slots; }
  // The reload clock `ticks` (0.1 s / 3) past the last shot: the next frame
  // step may fire.
  static void reload(BattleLayer& b, int32_t ticks) { b.shotClock = b.lastShotClock + ticks; }
  static void setShotClock(BattleLayer& b, int32_t ticks) { b.shotClock = ticks; }
  // A finger held down (or lifted) without a touch.
  static void setFiring(BattleLayer& b, bool on) { b.firing = on; }
  // A storm asked for, to blow at the next frame step.
  static void setWindPending(BattleLayer& b, bool on) { b.windPending = on; }
  static void setBarrelRotation(BattleLayer& b, float degrees) { b.cannonBarrel->setRotation(degrees); }

  // --- parts -----------------------------------------------------------------
  // The world and its contact record; the battle must have one.
  static BattleWorld& physics(BattleLayer& b) { return *b.physicsWorld; }
  static engine::Sprite* cannonBase(BattleLayer& b) { return b.cannonBase.get(); }
  static engine::Sprite* cannonBarrel(BattleLayer& b) { return b.cannonBarrel.get(); }
  static engine::Sprite* shield(BattleLayer& b) { return b.shieldSprite.get(); }
  // The pilot in a slot (null when empty); slot < kPilotSlots.
  static Pilot* pilot(BattleLayer& b, int32_t slot) { return b.pilotSlots[size_t(slot)]; }
  // Explosion slot 0..kExplosions-1 (null until first used).
  static engine::ParticleSystem* explosion(BattleLayer& b, int slot) { return b.explosionPool[size_t(slot)]; }
  static engine::ParticleSystem* hitSmoke(BattleLayer& b) { return b.hitSmoke; }
  static engine::ParticleSystem* bloodBurst(BattleLayer& b) { return b.bloodBurst; }
  static BackgroundLayer* background(BattleLayer& b) { return b.backgroundLayer; }
  // The screen shake's action, made at the first shake.
  static const engine::Action* shakeMove(BattleLayer& b) { return b.shakeMove.get(); }
};
