#pragma once
// A Box2D world of the game and the entity records of its bodies.
//
// Every body with a sprite has user data pointing at its Entity: what kind
// of body it is (the object tag its sprite had when the body was made) and
// the node that shows it. The records live in the world's table; a body
// destroyed with DestroyBody hands its record back (the table is the
// world's destruction listener: do not replace it), and the ones left go
// with the world. Bodies without a sprite (the ground) have no record and
// user data 0.
#include <box2d/box2d.h>

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {
class Node;
}

struct Entity {
  int kind = -1;                 // ObjectTag
  engine::Node* node = nullptr;  // never null in a live record; not owned
  // The node is the battle's Helicopter, which the body sweep flies (set by
  // the battle when it makes one; a new record starts false).
  bool flies = false;
};

namespace physics {

class GameWorld : public b2World {
 public:
  explicit GameWorld(const b2Vec2& gravity);
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // Room for this many records is made with the world, so a battle
  // allocates none until it holds more bodies at once.
  static constexpr std::size_t kRecordsAtStart = 1024;

  // A record for a new body (its user data); reuses a returned one first,
  // so a battle in its steady state allocates none.
  Entity* newEntity(int kind, engine::Node* node);
  // Records of bodies now in the world.
  std::size_t liveEntities() const { return records_.size() - free_.size(); }
  // Records handed out since the world was made: the bodies with a sprite
  // it has made (measuring programs read what a frame made from it).
  std::size_t entitiesMade() const { return made_; }

 private:
  struct Goodbye : b2DestructionListener {
    GameWorld* owner = nullptr;
    void SayGoodbye(b2Joint*) override {}
    // Called for each fixture of a body being destroyed: the first one
    // returns the body's record and clears its user data.
    void SayGoodbye(b2Fixture* fixture) override;
  };

  Goodbye goodbye_;
  std::deque<Entity> records_;  // stable addresses
  std::vector<Entity*> free_;
  std::size_t made_ = 0;
};

// The record a body's user data points at; null for a body without one.
inline Entity* entityOf(b2Body* body) {
  return body ? reinterpret_cast<Entity*>(body->GetUserData().pointer) : nullptr;
}

}  // namespace physics
