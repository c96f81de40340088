/*
 * Stores fixture pairs from PostSolve alone, so sensor overlaps leave no record, while continuous
 * collision can store the same pair again within one step.
 */
#include "physics/contact_listener.h"

void ContactListener::BeginContact(b2Contact*) {}
void ContactListener::EndContact(b2Contact*) {}
void ContactListener::PreSolve(b2Contact*, const b2Manifold*) {}

void ContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
  if (count >= kCapacity) {
    ++dropped;
    return;
  }
  contacts[static_cast<size_t>(count)] = ContactRecord{contact->GetFixtureA(), contact->GetFixtureB()};
  ++count;
}
