#pragma once
// Records every contact the solver resolves in a step, for collision
// handling to read after Step. Records point at fixtures of the world: clear
// the record (clear()) before any of those bodies can be destroyed and the
// record read again.
//
// Capacity is fixed at 2048 records. Past that, contacts are dropped (never
// written past the array) and counted in `dropped`: collision handling only
// needs a handful per frame, and a fixed array keeps the step free of
// allocation.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>

struct ContactRecord {
  b2Fixture* fixtureA = nullptr;
  b2Fixture* fixtureB = nullptr;
};

class ContactListener : public b2ContactListener {
 public:
  static constexpr int32_t kCapacity = 2048;

  ContactListener() = default;
  ~ContactListener() override = default;

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

  // The frame loop calls this at the end of every frame (and before a
  // revived battle runs again).
  void clear() {
    count = 0;
    dropped = 0;
  }

  // contacts[0 .. count) are valid; count never exceeds kCapacity.
  std::array<ContactRecord, kCapacity> contacts{};
  int32_t count = 0;
  // Contacts solved this frame that did not fit.
  int32_t dropped = 0;
};
