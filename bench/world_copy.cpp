/*
 * Rebuilds a Box2D world object by object through the library's public getters and definition
 * structs. World settings come first, then each body with its fixtures and mass, while a table
 * from source body to copy fills up. Joints come last because they look up both their ends in that
 * table. The counts in the result tell how much was carried over and how many joints were left
 * out.
 */
#include "bench/world_copy.h"

#include <unordered_map>
#include <vector>

namespace flakbench {

WorldCopy copyWorld(b2World& src, UserDataOf userData) {
  WorldCopy out;
  out.world = std::make_unique<b2World>(src.GetGravity());
  b2World& dst = *out.world;
  dst.SetAllowSleeping(src.GetAllowSleeping());
  dst.SetContinuousPhysics(src.GetContinuousPhysics());
  dst.SetSubStepping(src.GetSubStepping());
  dst.SetWarmStarting(src.GetWarmStarting());

  std::unordered_map<const b2Body*, b2Body*> map;
  map.reserve(size_t(src.GetBodyCount()) * 2);
  // Box2D lists the newest body first; copying from the oldest keeps the
  // copy's body order (and so its island and solver order) the same.
  std::vector<b2Body*> order;
  order.reserve(size_t(src.GetBodyCount()));
  for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) order.push_back(b);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    b2Body* b = *it;
    b2BodyDef bd;
    bd.type = b->GetType();
    bd.position = b->GetPosition();
    bd.angle = b->GetAngle();
    bd.linearVelocity = b->GetLinearVelocity();
    bd.angularVelocity = b->GetAngularVelocity();
    bd.linearDamping = b->GetLinearDamping();
    bd.angularDamping = b->GetAngularDamping();
    bd.allowSleep = b->IsSleepingAllowed();
    bd.awake = b->IsAwake();
    bd.fixedRotation = b->IsFixedRotation();
    bd.bullet = b->IsBullet();
    bd.enabled = b->IsEnabled();
    bd.gravityScale = b->GetGravityScale();
    bd.userData.pointer = userData ? userData(b) : b->GetUserData().pointer;
    b2Body* c = dst.CreateBody(&bd);
    // Fixtures are listed newest first too.
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto ft = fixtures.rbegin(); ft != fixtures.rend(); ++ft) {
      b2Fixture* f = *ft;
      b2FixtureDef fd;
      fd.shape = f->GetShape();  // CreateFixture clones it
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.density = f->GetDensity();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      c->CreateFixture(&fd);
      ++out.fixtures;
    }
    // The same mass as the original even where it was set by hand.
    b2MassData md;
    // CreateFixture recomputes the body's mass from the densities, so this has to follow the last
    // fixture or it would be overwritten. Box2D gives mass only to dynamic bodies, hence the type
    // test.
    b->GetMassData(&md);
    if (b->GetType() == b2_dynamicBody) c->SetMassData(&md);
    if (!b->IsAwake()) c->SetAwake(false);
    map.emplace(b, c);
    ++out.bodies;
  }

  // Joints are listed newest first as well, so they too are created in reverse.
  std::vector<b2Joint*> joints;
  for (b2Joint* j = src.GetJointList(); j; j = j->GetNext()) joints.push_back(j);
  for (auto it = joints.rbegin(); it != joints.rend(); ++it) {
    b2Joint* j = *it;
    if (j->GetType() != e_revoluteJoint) {
      ++out.skippedJoints;
      continue;
    }
    auto* r = static_cast<b2RevoluteJoint*>(j);
    b2RevoluteJointDef jd;
    // Cannot miss: every body in the source list was entered in the table above.
    jd.bodyA = map.at(r->GetBodyA());
    jd.bodyB = map.at(r->GetBodyB());
    jd.localAnchorA = r->GetLocalAnchorA();
    jd.localAnchorB = r->GetLocalAnchorB();
    // Copied from the joint rather than derived from the bodies' present pose, as Initialize would
    // do. A joint now bent by 30 degrees would otherwise count as 0 in the copy, and its limits
    // would shift with it.
    jd.referenceAngle = r->GetReferenceAngle();
    jd.enableLimit = r->IsLimitEnabled();
    jd.lowerAngle = r->GetLowerLimit();
    jd.upperAngle = r->GetUpperLimit();
    jd.enableMotor = r->IsMotorEnabled();
    jd.motorSpeed = r->GetMotorSpeed();
    jd.maxMotorTorque = r->GetMaxMotorTorque();
    jd.collideConnected = r->GetCollideConnected();
    dst.CreateJoint(&jd);
    ++out.joints;
  }
  return out;
}

}  // namespace flakbench
