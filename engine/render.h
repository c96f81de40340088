#pragma once
// The draw list: what a frame would put on screen, in drawing order, in
// points of the design space (origin bottom-left, y up). Backends turn it
// into pixels; the headless backend keeps it for tests and can rasterise it.
// The list is reused from frame to frame (no allocation once warm).
#include <functional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

// A texture known to the backend. Pixel size; 0 id = none.
struct TextureRef {
  int id = 0;
  int pixelWidth = 0, pixelHeight = 0;
  bool premultipliedAlpha = false;
  explicit operator bool() const { return id != 0; }
};

struct DrawCommand {
  enum class Kind : uint8_t { Quad, Fill, Custom };
  Kind kind = Kind::Quad;
  int textureId = 0;                     // Quad only
  Vec2 verts[4];                         // bl, br, tr, tl in points
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture rect, 0..1, v down from the top
  Color4B color;                         // modulation (Quad) or fill colour (Fill)
  BlendFunc blend;
  int customIndex = -1;        // Custom: index into DrawList::customs
  const void* node = nullptr;  // who issued it (for tests and debugging)
};

struct DrawList {
  std::vector<DrawCommand> commands;
  std::vector<std::function<void()>> customs;
  void clear() {
    commands.clear();
    customs.clear();
  }
};

// Collects commands during Node::visit. With a visible area set, a quad or
// fill that lies wholly outside it is left out of the list (it would draw
// nothing); without one, every command is kept.
class Renderer {
 public:
  explicit Renderer(DrawList& list) : list_(list) {}
  Renderer(DrawList& list, const Rect& visiblePts) : list_(list), visible_(visiblePts), culling_(true) {}
  // A textured quad of size w x h (points) placed by transform.
  void quad(const void* node, const TextureRef& tex, const Affine& transform, float w, float h, Color4B color,
            BlendFunc blend, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, bool flipX = false,
            bool flipY = false);
  void quadVerts(const void* node, int textureId, const Vec2 verts[4], Color4B color, BlendFunc blend,
                 float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  void fill(const void* node, const Affine& transform, float w, float h, Color4B color);
  void custom(const void* node, std::function<void()> fn);
  DrawList& list() { return list_; }
  // Commands left out because they were wholly outside the visible area.
  int culled() const { return culled_; }

 private:
  bool outside(const Vec2 verts[4]);
  DrawList& list_;
  Rect visible_;
  bool culling_ = false;
  int culled_ = 0;
};

}  // namespace engine
