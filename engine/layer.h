#pragma once
// Scenes and layers. A scene and a layer cover the whole window (content size
// = window size in points) with the anchor ignored for positioning.
#include "engine/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  [[nodiscard]] bool init() override;
};

class Layer : public Node {
 public:
  static Layer* create();
  [[nodiscard]] bool init() override;
};

// A layer filled with one colour over its content size.
class LayerColor : public Layer {
 public:
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  [[nodiscard]] virtual bool initWithColor(const Color4B& color);
  [[nodiscard]] virtual bool initWithColor(const Color4B& color, float width, float height);
  void draw(Renderer& renderer, const Affine& transform) override;
};

}  // namespace engine
