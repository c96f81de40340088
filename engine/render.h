#pragma once
// The draw list: what a frame would put on screen, in drawing order, in
// points of the design space (origin bottom-left, y up). Backends turn it
// into pixels; the headless backend keeps it for tests and can rasterise it.
// The list is reused from frame to frame (no allocation once warm).
#include <functional>
#include <limits>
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

// How a node drawn as one textured quad over its content box looks, its
// colour aside: the node keeps it up to date, and the walk reads it.
struct QuadLook {
  int textureId = 0;
  UvRect uv;
  BlendFunc blend;
  bool premultiplied = false;  // the texture's colours are multiplied by its alpha
};

struct DrawCommand {
  enum class Kind : uint8_t { Quad, Fill, Custom };
  DrawCommand() = default;
  // A textured quad, every field given (built in place in the list).
  DrawCommand(int textureId_, const Vec2 corners[4], const UvRect& uv, const Color4B& color_,
              BlendFunc blend_, const void* node_)
      : DrawCommand(textureId_, corners[0], corners[1], corners[2], corners[3], uv, color_, blend_, node_) {}
  // The same with the corners one by one (bl, br, tr, tl).
  DrawCommand(int textureId_, Vec2 bl, Vec2 br, Vec2 tr, Vec2 tl, const UvRect& uv, const Color4B& color_,
              BlendFunc blend_, const void* node_)
      : kind(Kind::Quad),
        textureId(textureId_),
        verts{bl, br, tr, tl},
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
        y1_(visiblePts.origin.y + visiblePts.size.height) {}
  // A textured quad of size w x h (points) placed by transform.
  void quad(const void* node, const TextureRef& tex, const Affine& transform, float w, float h, Color4B color,
            BlendFunc blend, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, bool flipX = false,
            bool flipY = false) {
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    writeQuad(node, tex.id, transform, w, h, color, blend, UvRect{u0, v0, u1, v1});
  }
  // A node's quad of w x h points placed by t, in its look and displayed
  // colour.
  [[gnu::always_inline]] void lookQuad(const void* node, const QuadLook& look, const Affine& t, float w,
                                       float h, Color4B color) {
    if (look.premultiplied) premultiply(color);
    writeQuad(node, look.textureId, t, w, h, color, look.blend, look.uv);
  }
  // The same for a look of straight alpha (not premultiplied), placed by
  // parent * local, the product taken here: the walk's leaves, whose
  // transform is needed for nothing else.
  [[gnu::always_inline]] void straightQuad(const void* node, const QuadLook& look, const Affine& parent,
                                           const Affine& local, float w, float h, const Color4B& color) {
    writeQuad(node, look.textureId, parent * local, w, h, color, look.blend, look.uv);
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
  // A premultiplied picture fades by darkening its colour as well.
  static void premultiply(Color4B& color) {
    color.r = uint8_t(color.r * color.a / 255);
    color.g = uint8_t(color.g * color.a / 255);
    color.b = uint8_t(color.b * color.a / 255);
  }
  void grow();
  // Adds the quad to the list, or takes it back off when it lies wholly
  // outside the area. The list grows in grow() and nowhere else: with no
  // growth path inline, the compiler keeps the quad's values in registers
  // and writes the command once, where it stays.
  [[gnu::always_inline]] void writeQuad(const void* node, int textureId, const Affine& t, float w, float h,
                                        const Color4B& color, BlendFunc blend, const UvRect& uv) {
    // Affine::apply of (0,0), (w,0), (w,h), (0,h), in its own order of sums.
    const float aw = t.a * w, bw = t.b * w, ch = t.c * h, dh = t.d * h;
    std::vector<DrawCommand>& v = list_.commands;
    if (v.size() == v.capacity()) grow();
    if (v.size() == v.capacity()) __builtin_unreachable();  // grow() made room
    const DrawCommand& c = v.emplace_back(textureId, Vec2(t.tx, t.ty), Vec2(aw + t.tx, bw + t.ty),
                                          Vec2(aw + ch + t.tx, bw + dh + t.ty), Vec2(ch + t.tx, dh + t.ty),
                                          uv, color, blend, node);
    if (outside(c.verts)) v.pop_back();
  }
  // Wholly to one side of the area: every corner beyond the same edge. A
  // first corner inside the area settles it at once (most quads are on
  // screen). A NaN corner fails every test and keeps the command.
  bool outside(const Vec2 v[4]) {
    if (v[0].x >= x0_ && v[0].x <= x1_ && v[0].y >= y0_ && v[0].y <= y1_) return false;
    return outsideSlow(v);
  }
  bool outsideSlow(const Vec2 v[4]);
  DrawList& list_;
  // The visible area's edges, points. Without an area they lie at the
  // infinities, beyond which no corner can be (a NaN corner is beyond no
  // edge either): every command is kept, with no test of its own.
  float x0_ = -std::numeric_limits<float>::infinity(), y0_ = -std::numeric_limits<float>::infinity();
  float x1_ = std::numeric_limits<float>::infinity(), y1_ = std::numeric_limits<float>::infinity();
  int culled_ = 0;
};

}  // namespace engine
