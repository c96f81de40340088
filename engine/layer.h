#pragma once
// Scenes and layers. A scene and a layer cover the whole window (content size
// = window size in points) with the anchor ignored for positioning, and
// follow it: on a resize (Node::onFrameResize) they take the new size before
// their children are told. A LayerColor made with its own size keeps it.
#include <optional>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  [[nodiscard]] bool init() override;
  void onFrameResize(const Size& visibleSize) override;
};

// A screen's scene: a new scene holding one T::create() (at z-order z when
// given, else at its own). Null, with the log line "<what> could not be
// built", when either cannot be made.
template <class T>
Scene* sceneWith(const char* what, std::optional<int> z = std::nullopt) {
  Scene* scene = Scene::create();
  T* layer = T::create();
  if (!scene || !layer) {
    logError("screen.build_failed", "%s could not be built", what);
    return nullptr;
  }
  if (z)
    scene->addChild(layer, *z);
  else
    scene->addChild(layer);
  return scene;
}

class Layer : public Node {
 public:
  static Layer* create();
  [[nodiscard]] bool init() override;
  void onFrameResize(const Size& visibleSize) override;
  // Whether the layer's content size follows the window (true unless it
  // was made with a size of its own).
  bool coversWindow() const { return coversWindow_; }
  void setCoversWindow(bool v) { coversWindow_ = v; }

 private:
  bool coversWindow_ = true;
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
