/*
 * Shows the battle's one background picture, keeps it centred when the window changes size, and
 * dims it for a moment on request. The tint pair is built on the first dimming and run again later
 * with a new grey, so the layer holds references that outlast each run.
 */
#include "battle/background_layer.h"

#include <cstdlib>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/game_random.h"

BackgroundLayer* BackgroundLayer::create(bool debugMode) {
  return engine::make(new BackgroundLayer(debugMode));
}

BackgroundLayer::~BackgroundLayer() = default;

bool BackgroundLayer::init() {
  if (!engine::Layer::init()) return false;
  // Debug runs leave the sky bare so bodies and effects stand out.
  if (debugMode_) return true;
  backgroundPicture = engine::Sprite::create("background1.png");
  placements.add(backgroundPicture, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, win.height / 2);
  });
  addChild(backgroundPicture, 0);
  return true;
}

void BackgroundLayer::onFrameResize(const engine::Size& win) {
  engine::Layer::onFrameResize(win);
  placements.apply(win);
}

void BackgroundLayer::blackIt() {
  if (debugMode_ || !backgroundPicture) return;
  const auto v = static_cast<uint8_t>(64 + 32 * (engine::gameRand() % 4));
  if (!darken_) {
    darkenTo_ = engine::TintTo::create(0.2f, v, v, v);
    darken_ = engine::Sequence::create({darkenTo_.get(), engine::TintTo::create(0.2f, 255, 255, 255)});
  }
  // An action object serves one run at a time, so a dimming still under way is stopped before its
  // grey changes.
  if (darken_->getTarget()) backgroundPicture->stopAction(darken_.get());
  darkenTo_->setDestination(engine::Color3B(v, v, v));
  backgroundPicture->runAction(darken_.get());
}
