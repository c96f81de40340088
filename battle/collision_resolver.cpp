#include "battle/collision_resolver.h"

#include <algorithm>

#include "engine/node.h"
#include "physics/contact_listener.h"
#include "physics/physics.h"

namespace {

bool isProjectileTag(int t) { return t == tagHeliBullet || t == tagCannonShell || t == tagRocket; }
bool isCannonFireTag(int t) { return t == tagCannonShell || t == tagRocket; }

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
    const int ta = ea->kind, tb = eb->kind;
    if (isProjectileTag(ta)) add(A);
    if (isProjectileTag(tb)) add(B);
    if (ta == tagRocket && tb == tagHelicopter) add(B);
    if (tb == tagRocket && ta == tagHelicopter) add(A);
    if (isCannonFireTag(ta) && isPilotPartTag(tb)) add(B);
    if (isCannonFireTag(tb) && isPilotPartTag(ta)) add(A);
    if (n > 3) break;
    if (ta == tagCannon || tb == tagCannon) out.cannonDamage += kLifePerRecord;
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
