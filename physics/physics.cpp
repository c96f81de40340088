/*
 * Builds the battle's Box2D bodies from one table of materials and filters, and answers questions
 * about them afterwards. createBody is the common path for bodies with a sprite: it picks the row
 * by kind, converts points to metres, takes an entity record from the world and adds one fixture.
 * The cannon, shield and helicopter makers supply it with shape, position and speed, while the
 * ground is built apart because it has no record. tagOf and the contact queries read that record
 * later, so a body's kind is settled when it is made.
 */
#include "physics/physics.h"

#include <cmath>
#include <iterator>

#include "engine/exact_math.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/node.h"
#include "physics/body_sync.h"
#include "rules/game_manager.h"

namespace {

// The recipe table: one row per body kind, indexed by BodyKind. Every
// battle body is made from these rows; nothing else in the game repeats a
// density, friction or filter value.
// clang-format off
constexpr BodyRecipe kRecipes[] = {
    // kind                 type            dens  fric  rest  bullet category                 mask    density from wave
    {BodyKind::Ground,      b2_staticBody,  0.0f, 0.2f, 0.0f, false, category::kGround,      0xFFFF, false},
    {BodyKind::Cannon,      b2_staticBody,  1.0f, 0.2f, 1.0f, false, category::kCannon,      0x0008, false},
    {BodyKind::Shield,      b2_staticBody,  1.0f, 0.2f, 1.0f, false, category::kCannon,      0x0008, false},
    {BodyKind::Helicopter,  b2_dynamicBody, 0.0f, 0.2f, 0.8f, false, category::kHelicopter,  0x0396, true},
    {BodyKind::Wreck,       b2_dynamicBody, 0.0f, 0.2f, 0.6f, false, category::kWreck,       0x0203, true},
    {BodyKind::HeliBullet,  b2_dynamicBody, 1.0f, 0.2f, 1.0f, true,  category::kHeliBullet,  0x0020, false},
    {BodyKind::CannonShell, b2_dynamicBody, 1.8f, 0.2f, 1.0f, true,  category::kCannonShell, 0x0242, false},
    {BodyKind::Rocket,      b2_dynamicBody, 10.f, 0.2f, 1.0f, true,  category::kRocket,      0x0242, false},
    {BodyKind::Stone,       b2_dynamicBody, 3.0f, 0.8f, 0.3f, false, category::kStone,       0x0303, false},
    {BodyKind::Pilot,       b2_dynamicBody, 2.0f, 1.0f, 0.1f, false, category::kPilot,       0x0197, false},
    {BodyKind::TitleTile,   b2_dynamicBody, .01f, 0.2f, 0.8f, false, category::kTitleTile,   0x0011, false},
};
// clang-format on
static_assert(sizeof(kRecipes) / sizeof(kRecipes[0]) == static_cast<size_t>(BodyKind::Count));

// recipe() uses the kind's number as a row index and never looks at the row's own kind, so two
// swapped rows would silently give bodies each other's density and filter.
constexpr bool tableInOrder() {
  for (size_t i = 0; i < sizeof(kRecipes) / sizeof(kRecipes[0]); ++i)
    if (static_cast<size_t>(kRecipes[i].kind) != i) return false;
  return true;
}
static_assert(tableInOrder(), "recipe rows must follow BodyKind order");

// Cannon base and shield outlines, metres, body-local (counter-clockwise).
const b2Vec2 kCannonOutline[] = {
    {-0.465625f, 0.425f}, {-0.84375f, -0.2375f}, {0.825f, -0.25f}, {0.44375f, 0.425f}};
const b2Vec2 kShieldOutline[] = {{-0.015625f, 0.55f},
                                 {-0.940625f, 0.125f},
                                 {-1.13125f, -0.54375f},
                                 {1.10625f, -0.54375f},
                                 {0.840625f, 0.146875f}};

constexpr float kMinShapePt = 1.0f;  // smallest box side we hand to Box2D
constexpr float kRocketTrailFactor = 0.029f;

b2Body* createStaticOutlineBody(physics::GameWorld& world, BodyKind kind, engine::Node* sprite,
                                const b2Vec2* outline, int count) {
  if (!sprite) {
    engine::logWarning("physics.sprite", "physics: no sprite for a static body");
    return nullptr;
  }
  b2PolygonShape shape;
  // Set builds the convex hull of at most b2_maxPolygonVertices points, so a dent in an outline
  // would be filled in.
  shape.Set(outline, count);
  return physics::createBody(world, kind, sprite, sprite->getPosition(), shape);
}

}  // namespace

namespace physics {

const BodyRecipe& recipe(BodyKind kind) {
  size_t i = static_cast<size_t>(kind);
  // A number outside the table gets the ground's row instead of reading past the end.
  if (i >= static_cast<size_t>(BodyKind::Count)) i = 0;
  return kRecipes[i];
}

b2FixtureDef fixtureDef(BodyKind kind, const b2Shape* shape, float density) {
  const BodyRecipe& r = recipe(kind);
  b2FixtureDef fd;
  fd.shape = shape;
  // Zero counts as a given density; a negative one (or NaN) falls back to the row.
  fd.density = density >= 0.0f ? density : r.density;
  fd.friction = r.friction;
  fd.restitution = r.restitution;
  fd.isSensor = false;
  fd.filter.categoryBits = r.categoryBits;
  fd.filter.maskBits = r.maskBits;
  // With group 0 the masks decide, and both sides must agree: a helicopter bullet (0x0008, mask
  // 0x0020) meets the cannon (0x0020, mask 0x0008), but a rocket (mask 0x0242) does not.
  fd.filter.groupIndex = 0;
  return fd;
}

b2Body* createBody(GameWorld& world, BodyKind kind, engine::Node* sprite, engine::Vec2 positionPt,
                   const b2Shape& shape, b2Vec2 velocity, float density) {
  // Tested before newEntity is called, so a refused body takes no record out of the world's table.
  if (world.IsLocked()) {
    engine::logWarning("physics.locked", "physics: body creation refused while the world steps");
    return nullptr;
  }
  const BodyRecipe& r = recipe(kind);
  b2BodyDef bd;
  bd.type = r.type;
  bd.position.Set(positionPt.x / PTM_RATIO, positionPt.y / PTM_RATIO);
  bd.angle = 0.0f;
  if (r.type != b2_staticBody) bd.linearVelocity = velocity;
  bd.angularVelocity = 0.0f;
  bd.linearDamping = 0.0f;
  bd.angularDamping = 0.0f;
  bd.allowSleep = true;
  bd.awake = true;
  bd.fixedRotation = false;
  bd.bullet = r.bullet;
  bd.enabled = true;
  bd.gravityScale = 1.0f;
  // The tag is copied now: changing the sprite's tag later does not change what tagOf answers.
  bd.userData.pointer = sprite ? reinterpret_cast<uintptr_t>(world.newEntity(sprite->getTag(), sprite)) : 0;
  b2Body* body = world.CreateBody(&bd);
  b2FixtureDef fd = fixtureDef(kind, &shape, density);
  // CreateFixture clones the shape, so callers may pass a local one.
  body->CreateFixture(&fd);
  return body;
}

b2PolygonShape boxShape(const engine::Size& contentSizePt) {
  float w = contentSizePt.width, h = contentSizePt.height;
  // NaN fails both comparisons, so test for "not big enough" this way.
  if (!(w >= kMinShapePt) || !(h >= kMinShapePt)) {
    engine::logDebug("physics.widened", "physics: box of %.2f x %.2f points widened to at least %.0f point",
                     w, h, kMinShapePt);
    // Each side is widened on its own: 0 x 40 points becomes 1 x 40.
    if (!(w >= kMinShapePt)) w = kMinShapePt;
    if (!(h >= kMinShapePt)) h = kMinShapePt;
  }
  b2PolygonShape shape;
  // SetAsBox wants half extents in metres: 64 x 32 points gives 0.5 and 0.25.
  shape.SetAsBox(w / 2.0f / PTM_RATIO, h / 2.0f / PTM_RATIO);
  return shape;
}

b2CircleShape circleShape(float radiusPt) {
  // Written as a negation so that NaN is widened too; the smallest circle is one point across,
  // like the smallest box side.
  if (!(radiusPt >= kMinShapePt / 2.0f)) {
    engine::logDebug("physics.widened", "physics: circle of radius %.2f points widened to %.1f", radiusPt,
                     kMinShapePt / 2.0f);
    radiusPt = kMinShapePt / 2.0f;
  }
  b2CircleShape shape;
  shape.m_p.SetZero();
  shape.m_radius = radiusPt / PTM_RATIO;
  return shape;
}

int tagOf(b2Body* body) {
  const Entity* e = entityOf(body);
  return e ? e->kind : -1;
}

float gravity() { return GameManager::getGravity(); }

void applyWeightlessForce(b2Body* body) {
  if (body) weightlessForce(*body);
}

void syncBodyAndSprite(b2Body* body, engine::Node* sprite, float winWidth) {
  // The steps come from the sprite's present tag, not from the kind stored in the body's record.
  if (body && sprite) syncBody(*body, *sprite, syncSteps(sprite->getTag()), winWidth);
}

void placeRocketTrail(const engine::Node* rocket, engine::Node* trail, float winWidth) {
  if (!rocket || !trail) return;
  // At rotation 0 the angle is 90 degrees, so sine is 1 and cosine 0: in a window 1000 points wide
  // the trail sits 29 points to the left of the rocket, at its height.
  const float a = engine::degToRad(rocket->getRotation() + 90.0f);
  const float d = kRocketTrailFactor * winWidth;
  trail->setPosition(rocket->getPositionX() - d * engine::exact::sin(a),
                     rocket->getPositionY() - d * engine::exact::cos(a));
}

bool isBodyCollidingWithObjectType(b2Body* body, int tag) {
  if (!body) return false;
  for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
    b2Contact* c = edge->contact;
    // Box2D also lists pairs whose bounding boxes merely overlap; those are no hit.
    if (!c->IsTouching()) continue;
    if (tagOf(c->GetFixtureA()->GetBody()) == tag) return true;
    if (tagOf(c->GetFixtureB()->GetBody()) == tag) return true;
  }
  return false;
}

bool isBodyTouching(b2Body* body, const b2Body* other) {
  if (!body || !other) return false;
  // edge->other is the body at the far end of the contact, so comparing pointers is enough and no
  // entity record is needed.
  for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
    if (edge->other == other && edge->contact->IsTouching()) return true;
  return false;
}

std::unique_ptr<GameWorld> createBattleWorld(b2ContactListener* listener, float winWidth,
                                             float groundHeightPt) {
  // getGravity is a magnitude and y points up, hence the minus. weightlessForce multiplies mass by
  // the same value, which is why it cancels the fall of an unrotated body.
  auto world = std::make_unique<GameWorld>(b2Vec2(0.0f, -gravity()));
  world->SetAllowSleeping(true);
  world->SetContinuousPhysics(true);
  createGroundBody(*world, winWidth, groundHeightPt);
  world->SetContactListener(listener);
  return world;
}

b2Body* createGroundBody(b2World& world, float winWidth, float groundHeightPt) {
  if (!(winWidth >= kMinShapePt)) {
    engine::logDebug("physics.widened", "physics: ground for a window %.2f points wide widened to %.0f",
                     winWidth, kMinShapePt);
    winWidth = kMinShapePt;
  }
  b2BodyDef bd;
  bd.type = b2_staticBody;
  // The body's origin is the left end of the ground line, so the edge itself is laid out from (0,
  // 0).
  bd.position.Set(0.0f, groundHeightPt / PTM_RATIO);
  b2Body* ground = world.CreateBody(&bd);
  setGroundWidth(ground, winWidth);
  return ground;
}

// Destroying a fixture frees its link to the next one, so the loop takes the head of the list
// afresh until none is left. Only then is the new edge added; the body stays the same, and
// pointers to it remain valid.
void setGroundWidth(b2Body* ground, float winWidth) {
  if (!ground) return;
  // Repeated here because a resize can come in without passing through createGroundBody.
  if (!(winWidth >= kMinShapePt)) winWidth = kMinShapePt;
  while (b2Fixture* f = ground->GetFixtureList()) ground->DestroyFixture(f);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(winWidth / PTM_RATIO, 0.0f));
  b2FixtureDef fd = fixtureDef(BodyKind::Ground, &edge);
  ground->CreateFixture(&fd);
}

b2Body* createCannonBody(GameWorld& world, engine::Node* cannonSprite) {
  return createStaticOutlineBody(world, BodyKind::Cannon, cannonSprite, kCannonOutline,
                                 static_cast<int>(std::size(kCannonOutline)));
}

// Shares the cannon's category and mask, so helicopter bullets are what it collides with.
b2Body* createShieldBody(GameWorld& world, engine::Node* shieldSprite) {
  return createStaticOutlineBody(world, BodyKind::Shield, shieldSprite, kShieldOutline,
                                 static_cast<int>(std::size(kShieldOutline)));
}

b2Body* createHelicopterBody(GameWorld& world, engine::Node* helicopter, float speed, float density,
                             const engine::Size& winSize) {
  if (!helicopter) {
    engine::logWarning("physics.sprite", "physics: no helicopter node for a helicopter body");
    return nullptr;
  }
  // The doubling is undone by boxShape's halving: a 1000 x 500 window gives a box of 122 x 28.6
  // points, with half extents of about 0.953 x 0.223 m.
  const b2PolygonShape shape =
      boxShape(engine::Size(2.0f * 0.061f * winSize.width, 2.0f * 0.0286f * winSize.height));
  b2Body* body = createBody(world, BodyKind::Helicopter, helicopter, helicopter->getPosition(), shape,
                            b2Vec2(speed, 0.0f), density);
  // A force lasts for one step, and the per-frame sync runs after the step; without this one the
  // new helicopter would feel full gravity in its first step. A refused body arrives here as null
  // and is skipped.
  applyWeightlessForce(body);
  return body;
}

}  // namespace physics
