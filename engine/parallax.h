#pragma once
// A container whose children move by a ratio of its own position.
#include <vector>

#include "engine/node.h"

namespace engine {

class ParallaxNode : public Node {
 public:
  static ParallaxNode* create();
  // child position = offset + parent position * ratio (per axis).
  void addChild(Node* child, int z, Vec2 ratio, Vec2 offset);
  void removeChild(Node* child, bool cleanup = true) override;
  // A new offset for a child added with addChild (a layout for another
  // window size); a node that is not such a child is ignored.
  void setOffset(Node* child, Vec2 offset);
  void visit(Renderer& renderer, const Affine& parentTransform) override;

 private:
  ParallaxNode() { overridesVisit_ = true; }
  struct Entry {
    Node* child;
    Vec2 ratio, offset;
  };
  std::vector<Entry> entries_;
  using Node::addChild;
};

}  // namespace engine
