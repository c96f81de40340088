#pragma once
// The draw list: what a frame would put on screen, in drawing order, in
// points of the design space (origin bottom-left, y up). Backends turn it
// into pixels; the headless backend keeps it for tests and can rasterise it.
// The list is reused from frame to frame (no allocation once warm).
#include <functional>
#include <string>
#include <utility>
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

// A texture's region in 0..1 (v down from the top), flips already applied.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct DrawCommand {
  enum class Kind : uint8_t { Quad, Fill, Custom };
  DrawCommand() = default;
  // A textured quad, every field given (built in place in the list).
  DrawCommand(int textureId_, const Vec2 corners[4], const UvRect& uv, Color4B color_, BlendFunc blend_,
              const void* node_)
      : kind(Kind::Quad),
        textureId(textureId_),
        verts{corners[0], corners[1], corners[2], corners[3]},
        u0(uv.u0),
        v0(uv.v0),
        u1(uv.u1),
        v1(uv.v1),
        color(color_),
        blend(blend_),
        customIndex(-1),
        node(node_) {}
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
//
// The textured-quad paths are inline: a battle frame issues about a
// thousand of them, and the call with its dozen arguments cost as much as
// the corners themselves.
class Renderer {
 public:
  explicit Renderer(DrawList& list) : list_(list) {}
  Renderer(DrawList& list, const Rect& visiblePts)
      : list_(list),
        x0_(visiblePts.origin.x),
        y0_(visiblePts.origin.y),
        x1_(visiblePts.origin.x + visiblePts.size.width),
        y1_(visiblePts.origin.y + visiblePts.size.height),
        culling_(true) {}
  // A textured quad of size w x h (points) placed by transform.
  void quad(const void* node, const TextureRef& tex, const Affine& transform, float w, float h, Color4B color,
            BlendFunc blend, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, bool flipX = false,
            bool flipY = false) {
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    texturedQuad(node, tex.id, transform, w, h, color, blend, UvRect{u0, v0, u1, v1});
  }
  // The same with the texture region already flipped (a sprite keeps it).
  void texturedQuad(const void* node, int textureId, const Affine& t, float w, float h, Color4B color,
                    BlendFunc blend, const UvRect& uv) {
    // Affine::apply of (0,0), (w,0), (w,h), (0,h), in its own order of sums.
    const float aw = t.a * w, bw = t.b * w, ch = t.c * h, dh = t.d * h;
    const Vec2 verts[4] = {Vec2(t.tx, t.ty), Vec2(aw + t.tx, bw + t.ty), Vec2(aw + ch + t.tx, bw + dh + t.ty),
                           Vec2(ch + t.tx, dh + t.ty)};
    quadVerts(node, textureId, verts, color, blend, uv);
  }
  void quadVerts(const void* node, int textureId, const Vec2 verts[4], Color4B color, BlendFunc blend,
                 float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    quadVerts(node, textureId, verts, color, blend, UvRect{u0, v0, u1, v1});
  }
  void quadVerts(const void* node, int textureId, const Vec2 verts[4], Color4B color, BlendFunc blend,
                 const UvRect& uv) {
    if (outside(verts)) return;
    list_.commands.emplace_back(textureId, verts, uv, color, blend, node);
  }
  void fill(const void* node, const Affine& transform, float w, float h, Color4B color);
  void custom(const void* node, std::function<void()> fn);
  DrawList& list() { return list_; }
  // Commands left out because they were wholly outside the visible area.
  int culled() const { return culled_; }

 private:
  // Wholly to one side of the area: every corner beyond the same edge. A
  // first corner inside the area settles it at once (most quads are on
  // screen). A NaN corner fails every test and keeps the command.
  bool outside(const Vec2 v[4]) {
    if (!culling_) return false;
    if (v[0].x >= x0_ && v[0].x <= x1_ && v[0].y >= y0_ && v[0].y <= y1_) return false;
    return outsideSlow(v);
  }
  bool outsideSlow(const Vec2 v[4]);
  DrawList& list_;
  float x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // the visible area's edges, points
  bool culling_ = false;
  int culled_ = 0;
};

}  // namespace engine
