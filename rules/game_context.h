#pragma once
// What game code reaches outside itself on its hot paths: the rule book,
// the saved progress, the sound player, the engine's director and the host
// application. A battle is built on one (mainModeLayer::scene(context); the
// layer and its HUD keep a copy) and reaches all of them through it, never
// through the shared accessors: its run values, the helicopters' wave, the
// pilots' spawn tick, the debug sky, the rewards and their save. The rule
// book it reaches answers from its own context in turn (GameManager is made
// on one), so a test or tool can hand a battle other objects throughout.
// (The challenge's fixed run, FakeState, is the battle's own set, not the
// rules'; the engine's own nodes use the engine's director as before.)
//
// Each is looked up on use, never cached: tests and the soak runner purge
// and re-create the shared objects between battles. Every lookup answers
// non-null.
namespace engine {
class Audio;
class Director;
}  // namespace engine
class GameManager;
class GameState;

struct GameContext {
  GameManager* (*getManager)() = nullptr;
  GameState* (*getState)() = nullptr;
  engine::Audio* (*getAudio)() = nullptr;
  engine::Director* (*getDirector)() = nullptr;
  // Advertisement request `code` to the host (1 when it cannot be asked).
  int (*geneAD)(int code) = nullptr;
  // Tells the host a battle starts (its answer is not used).
  void adBattleStarts() const;

  GameManager& manager() const { return *getManager(); }
  GameState& state() const { return *getState(); }
  engine::Audio& audio() const { return *getAudio(); }
  engine::Director& director() const { return *getDirector(); }
  // A one-shot sound effect: the engine's defaults (no loop, pitch 1, pan 0,
  // gain 1).
  void playEffect(const char* file) const;
};

// The process's own: the shared accessors and the host bridge.
GameContext sharedGameContext();
