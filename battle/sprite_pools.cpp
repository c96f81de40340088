#include "battle/sprite_pools.h"

#include <utility>

#include "battle/helicopter.h"
#include "battle/pilot.h"
#include "engine/action.h"
#include "physics/physics.h"

namespace {

// A pooled sprite as a new one would be, with another picture.
void resetPooled(engine::Sprite* s, const char* picture) {
  // A kept sprite mostly comes back with the picture it already wears: the
  // name and the texture-cache look-up are paid only when it changes.
  if (s->getFileName() != picture) s->setTexture(picture);
  s->resetLook();
  s->setUserData(nullptr);
}

// The newest of a pool, taken out of it (null when it is empty).
template <class T>
engine::RefPtr<T> takeFrom(std::vector<engine::RefPtr<T>>& pool) {
  if (pool.empty()) return {};
  engine::RefPtr<T> kept = std::move(pool.back());
  pool.pop_back();
  return kept;
}

// Into the pool when there is room.
template <class T>
bool keepIn(std::vector<engine::RefPtr<T>>& pool, size_t cap, T* node) {
  if (!node || pool.size() >= cap) return false;
  pool.emplace_back(node);
  return true;
}

// A wreck piece as a kill throws it: it blackens over a second.
ActedSprite* newWreckPiece(const char* picture) {
  return ActedSprite::create(picture, engine::TintTo::create(1.0f, 0, 0, 0), false);
}

ActedSprite* newStone(const char* picture) {
  return ActedSprite::create(picture, engine::RotateTo::create(1.0f, 90.0f), true);
}

}  // namespace

SpritePools::SpritePools() {
  shots_.reserve(kShotPool);
  wrecks_.reserve(kWreckPool);
  pilots_.reserve(kPilotPool);
  helicopters_.reserve(kHelicopterPool);
  stones_.reserve(kStonePool);
  trails_.reserve(kTrailPool);
}

void SpritePools::fill(int wave) {
  // What a busy wave has alive at once is made before it starts, so its
  // kills and arrivals take sprites from the pools rather than the heap
  // (and the heap is as big from the first minute as it will get). Nothing
  // here draws a random number or touches a world: the battle plays as it
  // would without them.
  for (size_t i = 0; i < kHelicopterSpares; ++i)
    if (Helicopter* h = Helicopter::createForWave(wave)) helicopters_.emplace_back(h);
  for (size_t i = 0; i < kWreckSpares; ++i)
    if (ActedSprite* w = newWreckPiece(kWreckPictureAtStart)) wrecks_.emplace_back(w);
  for (size_t i = 0; i < kPilotSpares; ++i)
    if (Pilot* p = Pilot::createSpare()) pilots_.emplace_back(p);
  for (size_t i = 0; i < kShotSpares; ++i)
    if (engine::Sprite* s = engine::Sprite::create(kShotPictureAtStart)) shots_.emplace_back(s);
}

engine::RefPtr<engine::Sprite> SpritePools::shot(const char* picture) {
  engine::RefPtr<engine::Sprite> kept = takeFrom(shots_);
  if (!kept) return engine::RefPtr<engine::Sprite>(engine::Sprite::create(picture));
  resetPooled(kept.get(), picture);
  return kept;
}

engine::RefPtr<ActedSprite> SpritePools::wreckPiece(const char* picture) {
  engine::RefPtr<ActedSprite> kept = takeFrom(wrecks_);
  if (!kept) return engine::RefPtr<ActedSprite>(newWreckPiece(picture));
  resetPooled(kept.get(), picture);
  return kept;
}

engine::RefPtr<ActedSprite> SpritePools::stone(const char* picture) {
  engine::RefPtr<ActedSprite> kept = takeFrom(stones_);
  if (!kept) return engine::RefPtr<ActedSprite>(newStone(picture));
  resetPooled(kept.get(), picture);
  return kept;
}

engine::RefPtr<Helicopter> SpritePools::helicopter(int wave) {
  engine::RefPtr<Helicopter> kept = takeFrom(helicopters_);
  if (kept && kept->wave() != wave) kept.reset();
  return kept;
}

engine::RefPtr<Pilot> SpritePools::pilot() { return takeFrom(pilots_); }

engine::RefPtr<tailSmoke> SpritePools::trail() {
  engine::RefPtr<tailSmoke> kept = takeFrom(trails_);
  // A kept trail is made new again: its particles, its seed (one
  // engine::gameRand(), as a new one draws) and its row.
  if (kept && !kept->initWithTotalParticles(kTrailParticles)) kept.reset();
  if (kept) return kept;
  return engine::RefPtr<tailSmoke>(tailSmoke::create(kTrailParticles));
}

void SpritePools::keep(engine::Node* node) {
  if (!node) return;
  switch (node->getTag()) {
    case tagCannonShell:
    case tagHeliBullet:
    case tagRocket:
      keepIn(shots_, kShotPool, dynamic_cast<engine::Sprite*>(node));
      break;
    case tagWreck:
      keepIn(wrecks_, kWreckPool, dynamic_cast<ActedSprite*>(node));
      break;
    case tagStone:
      keepIn(stones_, kStonePool, dynamic_cast<ActedSprite*>(node));
      break;
    case tagHelicopter:
      keepIn(helicopters_, kHelicopterPool, dynamic_cast<Helicopter*>(node));
      break;
    default:
      break;
  }
}

void SpritePools::keepPilot(Pilot* pilot) { keepIn(pilots_, kPilotPool, pilot); }

bool SpritePools::keepTrail(tailSmoke* trail) { return keepIn(trails_, kTrailPool, trail); }

SpritePools::Sizes SpritePools::sizes() const {
  return {shots_.size(), wrecks_.size(), stones_.size(), pilots_.size(), helicopters_.size(), trails_.size()};
}
