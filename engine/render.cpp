/*
 * The renderer's less frequent paths: making room in the command list, the full visibility test
 * behind the inline check, and appending fills and callbacks in drawing order.
 */
#include "engine/render.h"

#include <algorithm>
#include <utility>

namespace engine {

// Every command goes through push_back on vectors that DrawList::clear()
// empties without freeing, so a warm frame allocates nothing here.

void Renderer::grow() {
  std::vector<DrawCommand>& v = list_.commands;
  // Capacity runs 0, 256, 512 and so on while the size stays put, leaving the spare slot writeQuad
  // counts on.
  v.reserve(std::max<size_t>(256, v.capacity() * 2));
}

bool Renderer::outsideSlow(const Vec2 v[4]) {
  // All corners must be past the same edge, so a quad slanting past a corner of the area may be
  // kept though nothing shows.
  const bool out = (v[0].x < x0_ && v[1].x < x0_ && v[2].x < x0_ && v[3].x < x0_) ||
                   (v[0].x > x1_ && v[1].x > x1_ && v[2].x > x1_ && v[3].x > x1_) ||
                   (v[0].y < y0_ && v[1].y < y0_ && v[2].y < y0_ && v[3].y < y0_) ||
                   (v[0].y > y1_ && v[1].y > y1_ && v[2].y > y1_ && v[3].y > y1_);
  if (out) ++culled_;
  return out;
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
  // Read before the push below, so it is the slot fn will take: 0 for the first callback.
  c.customIndex = static_cast<int>(list_.customs.size());
  c.node = node;
  list_.customs.push_back(std::move(fn));
}

}  // namespace engine
