/*
 * Builds the window-sized nodes and the colour fill. Scenes and layers get their placing and first
 * size from one helper, and on a resize change their own size before Node handles the event.
 * Either way of making a LayerColor ends in the initWithColor that takes a size.
 */
#include "engine/layer.h"

#include "engine/director.h"
#include "engine/render.h"

namespace engine {

namespace {
// Scenes and layers cover the window; they are placed by their corner and
// scale or turn about their centre.
void coverWindow(Node* n) {
  n->setIgnoreAnchorPointForPosition(true);
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() { return make(new Scene()); }

bool Scene::init() {
  if (!Node::init()) return false;
  coverWindow(this);
  return true;
}

void Scene::onFrameResize(const Size& visibleSize) {
  setContentSize(visibleSize);
  Node::onFrameResize(visibleSize);
}

Layer* Layer::create() { return make(new Layer()); }

bool Layer::init() {
  if (!Node::init()) return false;
  coverWindow(this);
  return true;
}

void Layer::onFrameResize(const Size& visibleSize) {
  // A layer with a size of its own keeps it, yet the event still goes on to Node below.
  if (coversWindow_) setContentSize(visibleSize);
  Node::onFrameResize(visibleSize);
}

LayerColor* LayerColor::create(const Color4B& color) {
  return make(new LayerColor(), [&](LayerColor& l) { return l.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return make(new LayerColor(), [&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

bool LayerColor::initWithColor(const Color4B& color) {
  const Size s = Director::getInstance()->getWinSize();
  if (!initWithColor(color, s.width, s.height)) return false;
  // The sized overload has just turned this off, so it must be turned on afterwards, or the fill
  // would keep its first size on a resize.
  setCoversWindow(true);
  return true;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setContentSize(Size(width, height));
  setCoversWindow(false);
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& transform) {
  if (displayed_.a == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
  renderer.fill(this, transform, contentSize_.width, contentSize_.height, displayed_);
}

}  // namespace engine
