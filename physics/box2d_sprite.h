#pragma once
// A sprite that knows the body it is bound to and, for pilot parts, the
// pilot it belongs to. Both links are non-owning: the world owns the body,
// the layer the sprite is added to owns the sprite.
#include <box2d/box2d.h>

#include <string>

#include "engine/sprite.h"

class Pilot;

class Box2DSprite : public engine::Sprite {
 public:
  // Null (and one log line) when the picture cannot be loaded.
  static Box2DSprite* create(const std::string& fileName);
  // Null when the sprite-frame cache has no such frame.
  static Box2DSprite* createCache(const std::string& frameName);

  b2Body* body = nullptr;
  Pilot* owner = nullptr;

 protected:
  Box2DSprite() = default;
};
