/*
 * Both factories hand a new sprite and one of its initialisers to engine::make; a null result is
 * logged with the name that failed and passed on, so callers must check for it.
 */
#include "physics/box2d_sprite.h"

#include "engine/log.h"

Box2DSprite* Box2DSprite::create(const std::string& fileName) {
  Box2DSprite* sprite = engine::make(new Box2DSprite(), &Box2DSprite::initWithFile, fileName);
  if (!sprite) engine::logWarning("physics.sprite", "Box2DSprite: can not load %s", fileName.c_str());
  return sprite;
}

Box2DSprite* Box2DSprite::createCache(const std::string& frameName) {
  Box2DSprite* sprite = engine::make(new Box2DSprite(), &Box2DSprite::initWithSpriteFrameName, frameName);
  if (!sprite) engine::logWarning("physics.sprite", "Box2DSprite: no sprite frame %s", frameName.c_str());
  return sprite;
}
