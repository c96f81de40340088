#include "battle/collision_resolver.h"

#include <algorithm>

#include "engine/node.h"
#include "physics/contact_listener.h"
#include "physics/physics.h"

namespace {

// What each kind of body can take part in, by its tag: one look-up per body
// of a record, and one test that passes over the records that can neither
// hit nor hurt (most of a frame's: wrecks and pilots' parts on each other).
enum Role : uint8_t {
  kProjectile = 1,  // shell, rocket, helicopter bullet: hit by whatever it touches
  kCannonFire = 2,  // shell, rocket: hits a pilot part it touches
  kRocketRole = 4,  // hits a helicopter it touches
  kHeliRole = 8,
  kPilotPart = 16,
  kCannonRole = 32,  // each record touching it costs the cannon life
};
constexpr uint8_t kMatters = kProjectile | kCannonRole;

constexpr int kRoleTags = tagRiderLegRight + 1;
struct Roles {
  uint8_t byTag[kRoleTags] = {};
  constexpr Roles() {
    for (int t = 0; t < kRoleTags; ++t)
      byTag[t] = uint8_t((t == tagHeliBullet || t == tagCannonShell || t == tagRocket ? kProjectile : 0) |
                         (t == tagCannonShell || t == tagRocket ? kCannonFire : 0) |
                         (t == tagRocket ? kRocketRole : 0) | (t == tagHelicopter ? kHeliRole : 0) |
                         (isPilotPartTag(t) ? kPilotPart : 0) | (t == tagCannon ? kCannonRole : 0));
  }
};
constexpr Roles kRoles{};
inline uint8_t rolesOf(int tag) {
  return static_cast<unsigned>(tag) < unsigned(kRoleTags) ? kRoles.byTag[tag] : 0;
}

CollisionResolver::HitKind kindOfTag(int tag) {
  using K = CollisionResolver::HitKind;
  switch (tag) {
    case tagHeliBullet:
      return K::HeliBullet;
    case tagRocket:
      return K::Rocket;
    case tagHelicopter:
      return K::Helicopter;
    case tagCannonShell:
      return K::CannonShell;
    default:
      return isPilotPartTag(tag) ? K::PilotPart : K::Other;
  }
}

}  // namespace

CollisionResolver::Events CollisionResolver::resolve(const ContactListener& record) {
  Events out;
  b2Body* hits[kMaxHits];
  int n = 0;
  auto add = [&](b2Body* b) {
    if (n < kMaxHits) hits[n++] = b;
  };
  const int32_t count = std::min(record.count, ContactListener::kCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const ContactRecord& c = record.contacts[static_cast<size_t>(i)];
    if (!c.fixtureA || !c.fixtureB) continue;
    b2Body* A = c.fixtureA->GetBody();
    b2Body* B = c.fixtureB->GetBody();
    const Entity* ea = physics::entityOf(A);
    const Entity* eb = physics::entityOf(B);
    if (!ea || !eb) continue;
    const uint8_t ra = rolesOf(ea->kind), rb = rolesOf(eb->kind);
    // Neither a shot nor the cannon: nothing to collect, nothing to charge.
    if (!((ra | rb) & kMatters)) continue;
    if (ra & kProjectile) add(A);
    if (rb & kProjectile) add(B);
    if ((ra & kRocketRole) && (rb & kHeliRole)) add(B);
    if ((rb & kRocketRole) && (ra & kHeliRole)) add(A);
    if ((ra & kCannonFire) && (rb & kPilotPart)) add(B);
    if ((rb & kCannonFire) && (ra & kPilotPart)) add(A);
    if (n > 3) break;
    if ((ra | rb) & kCannonRole) out.cannonDamage += kLifePerRecord;
  }

  for (int i = 0; i < n; ++i) {
    bool seen = false;
    for (int j = 0; j < out.count; ++j) seen = seen || out.hits[size_t(j)].body == hits[i];
    if (seen) continue;
    const Entity* e = physics::entityOf(hits[i]);
    out.hits[size_t(out.count++)] = Hit{hits[i], e->node, kindOfTag(e->kind)};
  }
  return out;
}
