#pragma once
// The battle's kept sprites. Shells, rockets and helicopter bullets reuse
// their sprites: a shot that leaves goes into its pool (off the layer, held
// by the pool, up to a cap), and the next shot takes it back with its
// picture set anew. Wreck pieces and stones the same, each keeping its own
// action to run again; helicopters with their parts; rockets' trails with
// their particles; pilots with their parts and no bodies.
//
// Ownership: the pools hold one reference to each kept node; what take*
// hands out is the caller's (a RefPtr), to add to the layer. Nothing here
// touches a physics world, so any of it may be called at any step of the
// frame. Only fill() and trail() make particles or draw numbers: see there.
#include <cstddef>
#include <vector>

#include "battle/acted_sprite.h"
#include "battle/particle_effect.h"
#include "engine/ref.h"
#include "engine/sprite.h"

class Helicopter;
class Pilot;

class SpritePools {
 public:
  // How many each pool keeps at most.
  static constexpr size_t kShotPool = 128, kWreckPool = 192, kStonePool = 24;
  static constexpr size_t kPilotPool = 64, kHelicopterPool = 48, kTrailPool = 16;
  // Made before the battle starts (fill): what a battle at its peak load
  // has alive at once (bench/README.md, "Pool sizes", says how the sizes
  // were found). Trails are not made ahead: a new one draws its seed from
  // engine::gameRand(), which would change the battle's random sequence.
  static constexpr size_t kShotSpares = kShotPool, kWreckSpares = kWreckPool, kPilotSpares = 24,
                          kHelicopterSpares = 32;
  static constexpr const char* kShotPictureAtStart = "bulletc1.png";
  static constexpr const char* kWreckPictureAtStart = "wreck1.png";
  static constexpr int kTrailParticles = 15;

  SpritePools();

  // The spares, for a battle of this wave. Draws no random number.
  void fill(int wave);

  // A shot's sprite wearing `picture`: a kept one made as new, else a new
  // one. Null only when the picture cannot be loaded and none is kept.
  engine::RefPtr<engine::Sprite> shot(const char* picture);
  // A wreck piece (it blackens over a second when played) or a stone (it
  // turns to 90 degrees), kept or new, wearing `picture`.
  engine::RefPtr<ActedSprite> wreckPiece(const char* picture);
  engine::RefPtr<ActedSprite> stone(const char* picture);
  // A kept helicopter made for `wave`, or null (one of another wave is
  // dropped: it wears that wave's stars).
  engine::RefPtr<Helicopter> helicopter(int wave);
  // A kept pilot, or null; the caller places it (Pilot::reuse).
  engine::RefPtr<Pilot> pilot();
  // A rocket's trail of kTrailParticles, kept and started anew or new; both
  // draw one engine::gameRand() for its seed, so the random sequence is the
  // same either way.
  engine::RefPtr<tailSmoke> trail();

  // A node leaving the layer: kept when it is a shot, wreck piece, stone or
  // helicopter (by its tag) and its pool has room; anything else, nothing.
  void keep(engine::Node* node);
  // A pilot whose bodies are gone, with its parts; kept when there is room.
  void keepPilot(Pilot* pilot);
  // A stopped trail; true when kept (it keeps its place in the scheduler).
  bool keepTrail(tailSmoke* trail);

  // What each pool holds now.
  struct Sizes {
    size_t shots = 0, wrecks = 0, stones = 0, pilots = 0, helicopters = 0, trails = 0;
  };
  Sizes sizes() const;

 private:
  std::vector<engine::RefPtr<engine::Sprite>> shots_;
  std::vector<engine::RefPtr<ActedSprite>> wrecks_;
  std::vector<engine::RefPtr<ActedSprite>> stones_;
  std::vector<engine::RefPtr<Pilot>> pilots_;
  std::vector<engine::RefPtr<Helicopter>> helicopters_;
  std::vector<engine::RefPtr<tailSmoke>> trails_;
};
