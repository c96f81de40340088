#include "engine/render.h"

#include <utility>

namespace engine {

// Every command goes through push_back on vectors that DrawList::clear()
// empties without freeing, so a warm frame allocates nothing here.

bool Renderer::outside(const Vec2 v[4]) {
  if (!culling_) return false;
  const float x0 = visible_.origin.x, y0 = visible_.origin.y;
  const float x1 = x0 + visible_.size.width, y1 = y0 + visible_.size.height;
  // Wholly to one side of the area: every corner beyond the same edge. (A
  // NaN corner fails every test and keeps the command, as before.)
  const bool out = (v[0].x < x0 && v[1].x < x0 && v[2].x < x0 && v[3].x < x0) ||
                   (v[0].x > x1 && v[1].x > x1 && v[2].x > x1 && v[3].x > x1) ||
                   (v[0].y < y0 && v[1].y < y0 && v[2].y < y0 && v[3].y < y0) ||
                   (v[0].y > y1 && v[1].y > y1 && v[2].y > y1 && v[3].y > y1);
  if (out) ++culled_;
  return out;
}

// Everything of a textured quad but its corners.
static void setQuad(DrawCommand& c, const void* node, int textureId, Color4B color, BlendFunc blend, float u0,
                    float v0, float u1, float v1) {
  c.kind = DrawCommand::Kind::Quad;
  c.textureId = textureId;
  c.u0 = u0;
  c.v0 = v0;
  c.u1 = u1;
  c.v1 = v1;
  c.color = color;
  c.blend = blend;
  c.customIndex = -1;
  c.node = node;
}

// Corners go straight into the list's next command (no copy through a
// local array); a command that turns out wholly outside is taken back.
void Renderer::quad(const void* node, const TextureRef& tex, const Affine& t, float w, float h, Color4B color,
                    BlendFunc blend, float u0, float v0, float u1, float v1, bool flipX, bool flipY) {
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  DrawCommand& c = list_.commands.emplace_back();
  // Affine::apply of (0,0), (w,0), (w,h), (0,h), in its own order of sums.
  const float aw = t.a * w, bw = t.b * w, ch = t.c * h, dh = t.d * h;
  c.verts[0] = Vec2(t.tx, t.ty);
  c.verts[1] = Vec2(aw + t.tx, bw + t.ty);
  c.verts[2] = Vec2(aw + ch + t.tx, bw + dh + t.ty);
  c.verts[3] = Vec2(ch + t.tx, dh + t.ty);
  if (outside(c.verts)) {
    list_.commands.pop_back();
    return;
  }
  setQuad(c, node, tex.id, color, blend, u0, v0, u1, v1);
}

void Renderer::quadVerts(const void* node, int textureId, const Vec2 verts[4], Color4B color, BlendFunc blend,
                         float u0, float v0, float u1, float v1) {
  if (outside(verts)) return;
  DrawCommand& c = list_.commands.emplace_back();
  for (int i = 0; i < 4; ++i) c.verts[i] = verts[i];
  setQuad(c, node, textureId, color, blend, u0, v0, u1, v1);
}

void Renderer::fill(const void* node, const Affine& transform, float w, float h, Color4B color) {
  const Vec2 verts[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(w, 0)),
                         transform.apply(Vec2(w, h)), transform.apply(Vec2(0, h))};
  if (outside(verts)) return;
  DrawCommand& c = list_.commands.emplace_back();
  c.kind = DrawCommand::Kind::Fill;
  c.textureId = 0;
  for (int i = 0; i < 4; ++i) c.verts[i] = verts[i];
  c.u0 = 0;
  c.v0 = 0;
  c.u1 = 1;
  c.v1 = 1;
  c.color = color;
  c.blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  c.customIndex = -1;
  c.node = node;
}

void Renderer::custom(const void* node, std::function<void()> fn) {
  DrawCommand& c = list_.commands.emplace_back();
  c.kind = DrawCommand::Kind::Custom;
  c.textureId = 0;
  c.customIndex = static_cast<int>(list_.customs.size());
  c.node = node;
  list_.customs.push_back(std::move(fn));
}

}  // namespace engine
