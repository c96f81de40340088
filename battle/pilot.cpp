/*
 * Builds a jointed figure in the physics world, breaks its joints on request and takes it out
 * again. Both create and reuse end in place, which makes the sensor body first, then the parts set
 * out around it, then the joints that tie each limb to the torso, and last the spin. The sprites
 * outlast the bodies: destroyPilot frees only world objects and clears the pointers to them, which
 * lets reuse run again. Bodies and joints cannot change while the world steps, so create, reuse,
 * destroyJoint and destroyPilot check IsLocked first.
 */
#include "battle/pilot.h"

#include <cstdio>
#include <cstdlib>

#include "engine/game_random.h"
#include "engine/log.h"
#include "physics/physics.h"

namespace {

// Each part's picture (by variant), in getParts() order. The left leg wears
// the right-arm picture: that is how the pilot is drawn.
constexpr const char* kHeadPicture = "phead%u.png";
constexpr const char* kTorsoPicture = "pbody%u.png";
constexpr const char* kArmLeftPicture = "parmleft%u.png";
constexpr const char* kArmRightPicture = "parmright%u.png";
constexpr const char* kLegLeftPicture = "parmright%u.png";
constexpr const char* kLegRightPicture = "plegright%u.png";
constexpr uint32_t kVariant = 1;

constexpr float kNeckLimit = 0.0872665f;  // +-5 degrees
constexpr float kLimbLimit = 0.7853982f;  // +-45 degrees

// Turns a fraction of a picture's size into metres from a body's origin, so 0.5 means half the
// picture: at a PTM_RATIO of 32, a picture 64 points wide turns x 0.5 into 1 metre.
b2Vec2 toMetres(const engine::Size& s, b2Vec2 frac) {
  return b2Vec2(frac.x * s.width / PTM_RATIO, frac.y * s.height / PTM_RATIO);
}

// The part fixture: the pilot recipe with the given mask.
void addPartFixture(b2Body* body, const engine::Size& size, uint16_t mask, bool sensor) {
  const b2PolygonShape box = physics::boxShape(size);
  b2FixtureDef fd = physics::fixtureDef(BodyKind::Pilot, &box);
  fd.filter.maskBits = mask;
  fd.isSensor = sensor;
  // CreateFixture clones the shape and copies the definition, so both can live on the stack here.
  body->CreateFixture(&fd);
}

b2Body* createPartBody(physics::GameWorld& world, engine::Node* sprite, b2Vec2 positionMetres) {
  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position = positionMetres;
  bd.angle = 0.0f;
  bd.allowSleep = true;
  bd.awake = true;
  bd.bullet = false;
  bd.enabled = true;
  bd.gravityScale = 1.0f;
  bd.userData.pointer = sprite ? reinterpret_cast<uintptr_t>(world.newEntity(sprite->getTag(), sprite)) : 0;
  return world.CreateBody(&bd);
}

}  // namespace

Pilot::~Pilot() = default;

Pilot* Pilot::create(physics::GameWorld* world, engine::Vec2 positionPt, int32_t spawnTick) {
  return engine::make(new Pilot(),
                      [&](Pilot& pilot) { return pilot.initWithWorld(world, positionPt, spawnTick); });
}

bool Pilot::initWithWorld(physics::GameWorld* w, engine::Vec2 positionPt, int32_t spawnTick) {
  if (!w || w->IsLocked()) {
    engine::logWarning("pilot.refused", "Pilot: no usable world");
    return false;
  }
  if (!initWithFile("pilot.png")) {
    engine::logWarning("pilot.picture", "Pilot: can not load pilot.png");
    return false;
  }
  return place(w, positionPt, spawnTick);
}

bool Pilot::reuse(physics::GameWorld* w, engine::Vec2 positionPt, int32_t spawnTick) {
  // A body still set means the last placing has not been destroyed; placing over it would
  // overwrite the pointers destroyPilot needs to free those bodies and joints.
  if (!w || w->IsLocked() || body) {
    engine::logWarning("pilot.refused", "Pilot: cannot be placed again here");
    return false;
  }
  resetLook();
  return place(w, positionPt, spawnTick);
}

Pilot* Pilot::createSpare() { return engine::make(new Pilot(), &Pilot::initSpare); }

bool Pilot::initSpare() {
  if (!initWithFile("pilot.png")) {
    engine::logWarning("pilot.picture", "Pilot: can not load pilot.png");
    return false;
  }
  // partSprite writes the variant into the file name, so it has to be set before the first picture
  // is asked for.
  variant = kVariant;
  head = partSprite(nullptr, kHeadPicture);
  torso = partSprite(nullptr, kTorsoPicture);
  armLeft = partSprite(nullptr, kArmLeftPicture);
  armRight = partSprite(nullptr, kArmRightPicture);
  legLeft = partSprite(nullptr, kLegLeftPicture);
  legRight = partSprite(nullptr, kLegRightPicture);
  for (Box2DSprite* part : getParts()) {
    if (!part) return false;
    part->owner = this;
  }
  return true;
}

bool Pilot::place(physics::GameWorld* w, engine::Vec2 positionPt, int32_t spawnTick) {
  variant = kVariant;
  world = w;
  setTag(tagPilot);
  // With a picture 40 points high, feet at y 100 put the sensor body at y 120.
  createBodyAtLocation(engine::Vec2(positionPt.x, positionPt.y + getContentSize().height / 2.0f));
  createRider();
  for (Box2DSprite* part : getParts()) {
    if (!part) {
      // A ragdoll with a part missing would leave holes the battle layer
      // trips over; take the bodies back out and make no pilot at all.
      engine::logWarning("pilot.picture", "Pilot: a part picture is missing, no pilot");
      // In this case createRider has stopped before making joints, so only the bodies made so far
      // need freeing.
      destroyPilot();
      return false;
    }
  }

  // Send the torso spinning counter-clockwise, about 2 pi n rad/s. 3.14,
  // not pi: the rules' own figure, and the pinned hash holds it.
  const int n = engine::gameRand() % 4 + 2;
  b2Body* t = torso->body;
  if (t->GetType() == b2_dynamicBody && t->IsAwake()) {
    // An angular impulse of inertia times w changes the spin by w, however heavy the torso is: n =
    // 2 gives 2 * 2 * 3.14 = 12.56 rad/s, before the joints act on it.
    t->ApplyAngularImpulse(2.0f * static_cast<float>(n) * (3.14f * t->GetInertia()), true);
  }
  spawnTime = spawnTick;
  return true;
}

void Pilot::createBodyAtLocation(engine::Vec2 positionPt) {
  const b2Vec2 at(positionPt.x / PTM_RATIO, positionPt.y / PTM_RATIO);
  body = createPartBody(*world, this, at);
  // A sensor reports overlaps but pushes nothing, so this body does not knock about the parts that
  // are placed over it.
  addPartFixture(body, getContentSize(), physics::recipe(BodyKind::Pilot).maskBits, true);
  setPosition(positionPt);
}

void Pilot::createRider() {
  createRiderHead();
  createRiderBody();
  createRiderArmLeft();
  createRiderArmRight();
  createRiderLegLeft();
  createRiderlegRight();
  for (Box2DSprite* part : getParts())
    if (part) part->owner = this;
  // makeJoint reads the bodies of both the limb and the torso, so one missing part means no joints
  // at all; place then finds the gap and undoes the rest.
  if (!head || !torso || !armLeft || !armRight || !legLeft || !legRight) return;

  // The limb's anchor comes first, then the torso's: a point 0.45 of the head's height below its
  // origin is pinned to one 0.45 of the torso's height above its own.
  neckJoint = makeJoint(head.get(), b2Vec2(0.0f, -0.45f), b2Vec2(0.0f, 0.45f), kNeckLimit);
  shoulderLeftJoint = makeJoint(armLeft.get(), b2Vec2(0.5f, 0.5f), b2Vec2(-0.32f, 0.2f), kLimbLimit);
  shoulderRightJoint = makeJoint(armRight.get(), b2Vec2(-0.5f, 0.5f), b2Vec2(0.32f, 0.2f), kLimbLimit);
  hipLeftJoint = makeJoint(legLeft.get(), b2Vec2(0.25f, 0.5f), b2Vec2(-0.2f, -0.4f), kLimbLimit);
  hipRightJoint = makeJoint(legRight.get(), b2Vec2(-0.25f, 0.5f), b2Vec2(0.2f, -0.4f), kLimbLimit);
}

void Pilot::createRiderHead() {
  // The sprite goes into makePart and comes back, so a first placing fills the pointer and a later
  // one keeps the same sprite.
  head = makePart(head.get(), kHeadPicture, tagRiderHead, b2Vec2(0.0f, 0.2109375f));
}
void Pilot::createRiderBody() {
  torso = makePart(torso.get(), kTorsoPicture, tagRiderBody, b2Vec2(0.0f, 0.0f));
}
void Pilot::createRiderArmLeft() {
  armLeft = makePart(armLeft.get(), kArmLeftPicture, tagRiderArmLeft, b2Vec2(-0.09375f, -0.0625f));
}
void Pilot::createRiderArmRight() {
  armRight = makePart(armRight.get(), kArmRightPicture, tagRiderArmRight, b2Vec2(0.09375f, -0.0625f));
}
void Pilot::createRiderLegLeft() {
  legLeft = makePart(legLeft.get(), kLegLeftPicture, tagRiderLegLeft, b2Vec2(-0.0390625f, -0.21875f));
}
void Pilot::createRiderlegRight() {
  legRight = makePart(legRight.get(), kLegRightPicture, tagRiderLegRight, b2Vec2(0.0390625f, -0.21875f));
}

Box2DSprite* Pilot::partSprite(Box2DSprite* kept, const char* pictureFormat) const {
  if (kept) {
    kept->resetLook();
    return kept;
  }
  char name[64];
  std::snprintf(name, sizeof name, pictureFormat, variant);
  return Box2DSprite::create(name);
}

Box2DSprite* Pilot::makePart(Box2DSprite* kept, const char* pictureFormat, int tag, b2Vec2 offsetMetres) {
  if (!body) return nullptr;
  Box2DSprite* part = partSprite(kept, pictureFormat);
  if (!part) return nullptr;
  part->setTag(tag);
  // The sensor body was made at angle 0, so the transform only adds the offset: from (2, 3) metres
  // the head lands at (2, 3.2109375).
  const b2Vec2 at = b2Mul(body->GetTransform(), offsetMetres);
  part->body = createPartBody(*world, part, at);
  addPartFixture(part->body, part->getContentSize(), physics::recipe(BodyKind::Pilot).maskBits, false);
  part->setPosition(at.x * PTM_RATIO, at.y * PTM_RATIO);
  return part;
}

b2RevoluteJoint* Pilot::makeJoint(Box2DSprite* limb, b2Vec2 limbAnchorFrac, b2Vec2 torsoAnchorFrac,
                                  float limit) {
  const b2Vec2 torsoLocal = toMetres(torso->getContentSize(), torsoAnchorFrac);
  b2RevoluteJointDef jd;
  // Initialize derives both local anchors and the reference angle from where the bodies are now.
  // The lines below replace them, so the chosen points are joined even if the parts were not
  // placed exactly on each other, and the limits count from both parts having equal angles.
  jd.Initialize(limb->body, torso->body, torso->body->GetWorldPoint(torsoLocal));
  jd.localAnchorA = toMetres(limb->getContentSize(), limbAnchorFrac);
  jd.localAnchorB = torsoLocal;
  jd.referenceAngle = 0.0f;
  jd.enableLimit = true;
  jd.lowerAngle = -limit;
  jd.upperAngle = limit;
  jd.enableMotor = false;
  jd.motorSpeed = 0.0f;
  jd.maxMotorTorque = 0.0f;
  // Parts meet at their anchors, where contacts between the two would push against the joint.
  jd.collideConnected = false;
  return static_cast<b2RevoluteJoint*>(world->CreateJoint(&jd));
}

bool Pilot::isJointed() const {
  for (b2RevoluteJoint* j : getJoints())
    if (j) return true;
  return false;
}

bool Pilot::destroyJoint() {
  // A spare that was never placed has no world, and so no joints to break.
  if (!world) return false;
  if (world->IsLocked()) {
    engine::logWarning("physics.locked", "Pilot: destroyJoint refused while the world steps");
    return false;
  }
  bool any = false;
  for (b2RevoluteJoint** j :
       {&neckJoint, &shoulderLeftJoint, &shoulderRightJoint, &hipLeftJoint, &hipRightJoint}) {
    if (*j) {
      world->DestroyJoint(*j);
      *j = nullptr;
      any = true;
    }
  }
  // Fixtures are swapped only by the call that broke a joint; a repeated call leaves the loose
  // parts alone.
  if (!any) return false;
  for (Box2DSprite* part : getParts()) resetFixture(part);
  return true;
}

void Pilot::resetFixture(Box2DSprite* part) {
  if (!part || !part->body || !part->body->GetFixtureList()) return;
  part->body->DestroyFixture(part->body->GetFixtureList());
  // Same box and recipe as before with only the mask changed, so the part keeps its size while it
  // collides with a different set of things.
  addPartFixture(part->body, part->getContentSize(), kPilotLooseMask, false);
}

void Pilot::destroyPilot() {
  if (!world) return;
  if (world->IsLocked()) {
    engine::logWarning("physics.locked", "Pilot: destroyPilot refused while the world steps");
    return;
  }
  // Joints go before bodies, because DestroyBody also frees the joints attached to a body and
  // would leave these pointers dangling.
  for (b2RevoluteJoint** j :
       {&neckJoint, &shoulderLeftJoint, &shoulderRightJoint, &hipLeftJoint, &hipRightJoint}) {
    if (*j) {
      world->DestroyJoint(*j);
      *j = nullptr;
    }
  }
  // Clear the links as we go so a second call (or a late sync) never sees a
  // body the world has already freed.
  for (Box2DSprite* part : getParts()) {
    if (part && part->body) {
      world->DestroyBody(part->body);
      part->body = nullptr;
    }
  }
  if (body) {
    world->DestroyBody(body);
    body = nullptr;
  }
}
