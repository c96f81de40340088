#pragma once
// The rules that bind battle sprites to Box2D bodies: the scale, the object
// tags, the collision filter table, the body recipes (one table, below), the
// weightless force and the per-frame sprite/body synchronisation.
//
// Units: positions handed in are points (the node space of the battle
// layer); Box2D works in metres, PTM_RATIO points per metre. Angles given to
// nodes are degrees clockwise; Box2D angles are radians counter-clockwise.
//
// Nothing here may be called from inside a contact callback when it changes
// the world (create*, destroy): the world is locked during Step.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

#include "engine/types.h"
#include "physics/game_world.h"

namespace engine {
class Node;
}

// Points per physics metre, in every world of the game.
inline constexpr float PTM_RATIO = 64.0f;

// The node tag of a battle sprite says what it (and its body) is.
enum ObjectTag : int {
  tagHelicopter = 1,
  tagWreck = 2,
  tagHeliBullet = 3,
  tagCannonShell = 4,
  tagCannon = 5,
  tagTitleTile = 6,
  tagRocket = 7,
  tagStone = 8,
  tagShield = 9,
  tagPilot = 10,
  tagRiderHead = 11,
  tagRiderBody = 12,
  tagRiderArmLeft = 13,
  tagRiderArmRight = 14,
  tagRiderLegLeft = 15,
  tagRiderLegRight = 16,
};

// Tags 11..16: a shell or rocket touching one of these is a pilot hit.
inline constexpr bool isPilotPartTag(int tag) { return tag >= tagRiderHead && tag <= tagRiderLegRight; }
// Tags 10..16: exempt from the off-screen clean-up.
inline constexpr bool isPilotTag(int tag) { return tag >= tagPilot && tag <= tagRiderLegRight; }
// Tags that get the weightless force (5 and 9 are static, so it is moot).
inline constexpr bool isWeightlessTag(int tag) {
  return tag == tagHelicopter || tag == tagHeliBullet || tag == tagCannonShell || tag == tagCannon ||
         tag == tagRocket || tag == tagShield;
}

// Collision categories (filter category bits).
namespace category {
inline constexpr uint16_t kGround = 0x0001;
inline constexpr uint16_t kHelicopter = 0x0002;
inline constexpr uint16_t kWreck = 0x0004;
inline constexpr uint16_t kHeliBullet = 0x0008;
inline constexpr uint16_t kCannonShell = 0x0010;
inline constexpr uint16_t kCannon = 0x0020;  // cannon and shield
inline constexpr uint16_t kTitleTile = 0x0040;
inline constexpr uint16_t kRocket = 0x0080;
inline constexpr uint16_t kStone = 0x0100;
inline constexpr uint16_t kPilot = 0x0200;  // pilot parts and the pilot sensor
}  // namespace category

// A torn-apart pilot's limbs stop touching shells and rockets.
inline constexpr uint16_t kPilotLooseMask = 0x0107;

// The kinds of battle body; each has one row in the recipe table.
enum class BodyKind : uint8_t {
  Ground,
  Cannon,
  Shield,
  Helicopter,
  Wreck,
  HeliBullet,
  CannonShell,
  Rocket,
  Stone,
  Pilot,      // pilot parts and the pilot's own sensor body
  TitleTile,  // the main menu's hanging title tiles
  Count
};

// Material and filter of one kind of body. Helicopter and wreck densities
// come from the wave (heliDensity); their rows hold 0 and the caller passes
// the density in.
struct BodyRecipe {
  BodyKind kind;
  b2BodyType type;
  float density;
  float friction;
  float restitution;
  bool bullet;
  uint16_t categoryBits;
  uint16_t maskBits;
  bool densityFromWave;
};

namespace physics {

// The recipe row of a kind (the whole table lives in physics.cpp).
const BodyRecipe& recipe(BodyKind kind);

// Fixture definition of a kind for a shape (density overridable for the
// wave-dependent kinds; pass a negative value to take the table's).
b2FixtureDef fixtureDef(BodyKind kind, const b2Shape* shape, float density = -1.0f);

// Creates a body of the given kind with one fixture. positionPt in points,
// velocity in m/s. The body's user data is a new entity record of the
// world (kind: the sprite's tag, node: the sprite); none when the sprite is
// null.
// Angle 0, awake, sleeping allowed, no damping, gravity scale 1. The bullet
// flag comes from the table. Does NOT apply the weightless force: call
// applyWeightlessForce after creating a weightless kind.
b2Body* createBody(GameWorld& world, BodyKind kind, engine::Node* sprite, engine::Vec2 positionPt,
                   const b2Shape& shape, b2Vec2 velocity = b2Vec2(0, 0), float density = -1.0f);

// A box of a picture's content size (half extents size/2/PTM_RATIO). A size
// below one point (an empty sprite when a picture is missing) is widened to
// one point with a log line, because a zero-area box aborts Box2D.
b2PolygonShape boxShape(const engine::Size& contentSizePt);
// A circle at the body origin; radius in points, at least half a point.
b2CircleShape circleShape(float radiusPt);

// The sprite a body shows (its entity's node), or null (the ground).
inline engine::Node* spriteOf(b2Body* body) {
  const Entity* e = entityOf(body);
  return e ? e->node : nullptr;
}
// The body's kind (its entity's, the tag its sprite was made with); -1 when
// it has no sprite.
int tagOf(b2Body* body);

// Gravity magnitude of the battle physics (GameManager's getGravity, 10).
float gravity();

// A force equal to the body's weight along its own up axis, at its centre of
// mass, without waking it. Only dynamic, awake bodies get it.
void applyWeightlessForce(b2Body* body);

// One body's share of the per-frame synchronisation (after the step and the
// clean-up; the sprite is the body's user data):
//  1. weightless tags (1, 3, 4, 5, 7, 9): applyWeightlessForce;
//  2. cannon and shield (5, 9): the body follows the sprite (angle kept);
//  3. all others: the sprite follows the body;
//  4. rocket (7): its trail (the rocket sprite's user data, a node) goes
//     where placeRocketTrail puts it;
//  5. tags other than 4 and 7: sprite rotation = body angle * -57.29578.
// No allocation (what it costs a frame: bench/README.md).
void syncBodyAndSprite(b2Body* body, engine::Node* sprite, float winWidth);
// A rocket's smoke trail 0.029 * winWidth behind the rocket, along the line
// of its rotation (the picture points along rotation + 90 degrees). Both
// the launch and every frame's sync place it here.
void placeRocketTrail(const engine::Node* rocket, engine::Node* trail, float winWidth);

// True when the body is touching something and either body of a touching
// contact shows a sprite with the given tag (the body's own sprite counts).
bool isBodyCollidingWithObjectType(b2Body* body, int tag);
// True when body is touching `other` (for the ground, which has no sprite).
bool isBodyTouching(b2Body* body, const b2Body* other);

// --- battle set-up, shared by both battle modes --------------------------

// initBox2dWorld's body: a world with gravity (0, -gravity()), sleeping
// allowed, continuous collision on, the ground edge (groundHeightPt above the
// bottom, winWidth wide) and the contact listener registered (the caller
// keeps the listener alive longer than the world).
std::unique_ptr<GameWorld> createBattleWorld(b2ContactListener* listener, float winWidth,
                                             float groundHeightPt);
// The static ground: at (0, groundHeightPt/64), an edge to (winWidth/64, 0),
// no user data.
b2Body* createGroundBody(b2World& world, float winWidth, float groundHeightPt);
// The ground's edge made anew winWidth points wide (a window resized); what
// rests on it finds it again at the next step. Not inside a world step.
void setGroundWidth(b2Body* ground, float winWidth);
// addCannonInBox2d / addCannonShieldInBox2d: static polygon bodies at the
// sprite's position, the sprite as user data.
b2Body* createCannonBody(GameWorld& world, engine::Node* cannonSprite);
b2Body* createShieldBody(GameWorld& world, engine::Node* shieldSprite);
// addTargetInBox2d's physics: a dynamic box body at the helicopter node's
// position, velocity (speed, 0) m/s, the given density, half extents
// (0.061 * winSize.width, 0.0286 * winSize.height)/64, weightless force
// applied once.
b2Body* createHelicopterBody(GameWorld& world, engine::Node* helicopter, float speed, float density,
                             const engine::Size& winSize);

}  // namespace physics
