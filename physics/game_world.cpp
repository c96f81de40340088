#include "physics/game_world.h"

#include <algorithm>

namespace physics {

GameWorld::GameWorld(const b2Vec2& gravity) : b2World(gravity) {
  goodbye_.owner = this;
  SetDestructionListener(&goodbye_);
  free_.reserve(kRecordsAtStart);
  for (std::size_t i = 0; i < kRecordsAtStart; ++i) free_.push_back(&records_.emplace_back());
  // Taken from the back: the first body gets the first record.
  std::reverse(free_.begin(), free_.end());
}

GameWorld::~GameWorld() {
  // The base destructor frees the bodies without calling the listener; the
  // records go with this object.
  SetDestructionListener(nullptr);
}

Entity* GameWorld::newEntity(int kind, engine::Node* node) {
  Entity* e = nullptr;
  if (!free_.empty()) {
    e = free_.back();
    free_.pop_back();
  } else {
    e = &records_.emplace_back();
  }
  e->kind = kind;
  e->node = node;
  e->flies = false;
  ++made_;
  return e;
}

void GameWorld::Goodbye::SayGoodbye(b2Fixture* fixture) {
  b2Body* body = fixture ? fixture->GetBody() : nullptr;
  Entity* e = entityOf(body);
  if (!e) return;
  e->kind = -1;
  e->node = nullptr;
  e->flies = false;
  owner->free_.push_back(e);
  body->GetUserData().pointer = 0;
}

}  // namespace physics
