#include "engine/parallax.h"

#include <algorithm>

namespace engine {

namespace {

// Where a child sits in the container's space so that its place in the
// world is offset + (the container's world position) * ratio: ratio (1, 1)
// moves with the container, (0, 0) stays put on screen while it moves.
Vec2 childPosition(const Affine& containerToWorld, Vec2 ratio, Vec2 offset) {
  const Vec2 world = containerToWorld.apply(Vec2(0, 0));
  const Vec2 target(offset.x + world.x * ratio.x, offset.y + world.y * ratio.y);
  const float det = containerToWorld.a * containerToWorld.d - containerToWorld.b * containerToWorld.c;
  if (det == 0) return offset;
  return containerToWorld.inverse().apply(target);
}

}  // namespace

ParallaxNode* ParallaxNode::create() { return make(new ParallaxNode()); }

void ParallaxNode::addChild(Node* child, int z, Vec2 ratio, Vec2 offset) {
  if (!child) return;
  entries_.push_back(Entry{child, ratio, offset});
  Node::addChild(child, z);
  child->setPosition(childPosition(getNodeToWorldTransform(), ratio, offset));
}

void ParallaxNode::setOffset(Node* child, Vec2 offset) {
  for (Entry& e : entries_) {
    if (e.child != child) continue;
    e.offset = offset;
    child->setPosition(childPosition(getNodeToWorldTransform(), e.ratio, e.offset));
  }
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [child](const Entry& e) { return e.child == child; }),
      entries_.end());
  Node::removeChild(child, cleanup);
}

void ParallaxNode::visit(Renderer& renderer, const Affine& parentTransform) {
  if (!visible_) return;
  // Children may have left by a path that bypassed removeChild: forget them
  // without touching the pointer.
  const auto& kids = getChildren();
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&kids](const Entry& e) {
                                  return std::find(kids.begin(), kids.end(), e.child) == kids.end();
                                }),
                 entries_.end());
  const Affine toWorld = parentTransform * getNodeToParentTransform();
  for (const Entry& e : entries_) e.child->setPosition(childPosition(toWorld, e.ratio, e.offset));
  Node::visit(renderer, parentTransform);
}

}  // namespace engine
