#include "physics/box2d_sprite.h"

#include <memory>

#include "engine/log.h"

Box2DSprite* Box2DSprite::create(const std::string& fileName) {
  std::unique_ptr<Box2DSprite> sprite(new Box2DSprite());
  if (!sprite->initWithFile(fileName)) {
    engine::log("Box2DSprite: can not load %s", fileName.c_str());
    return nullptr;
  }
  sprite->autorelease();
  return sprite.release();
}

Box2DSprite* Box2DSprite::createCache(const std::string& frameName) {
  std::unique_ptr<Box2DSprite> sprite(new Box2DSprite());
  if (!sprite->initWithSpriteFrameName(frameName)) {
    engine::log("Box2DSprite: no sprite frame %s", frameName.c_str());
    return nullptr;
  }
  sprite->autorelease();
  return sprite.release();
}
