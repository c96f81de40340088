/*
 * Turns a list of draw commands into SDL renderer calls. draw stores the frame's scale and view
 * height, which toPixels relies on, then hands the commands to quad, fill or a custom callback in
 * list order. quad finds its texture through SdlTextures and records the colour and blend mode it
 * sets in the State that lookup returned, which pictures on the same atlas page share. Blend modes
 * come from blendMode, which caches them per factor pair.
 */
#include "engine/backend/sdl/sdl_frame_renderer.h"

#include <cmath>

#include "engine/log.h"
#include "engine/math.h"

namespace engine {

namespace {

SDL_BlendFactor sdlFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One:
      return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcAlpha:
      return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
      return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
  }
  return SDL_BLENDFACTOR_ONE;
}

float cross(SDL_FPoint a, SDL_FPoint b) { return a.x * b.y - a.y * b.x; }
float dot(SDL_FPoint a, SDL_FPoint b) { return a.x * b.x + a.y * b.y; }
SDL_FPoint sub(SDL_FPoint a, SDL_FPoint b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

SdlFrameRenderer::SdlFrameRenderer(SDL_Renderer* renderer, SdlTextures& textures)
    : renderer_(renderer), textures_(textures) {}

SDL_BlendMode SdlFrameRenderer::blendMode(const BlendFunc& f) {
  const int si = int(f.src), di = int(f.dst);
  // The factors index 6x6 tables, so a value outside 0..5 gets plain alpha blending instead of
  // reading past them.
  if (si < 0 || si >= 6 || di < 0 || di >= 6) return SDL_BLENDMODE_BLEND;
  if (known_[si][di]) return modes_[si][di];

  SDL_BlendMode mode;
  if (f == BlendFunc::ALPHA_NON_PREMULTIPLIED) {
    mode = SDL_BLENDMODE_BLEND;
  } else if (f == BlendFunc::ADDITIVE) {
    mode = SDL_BLENDMODE_ADD;
  } else if (f == BlendFunc::DISABLE) {
    mode = SDL_BLENDMODE_NONE;
  } else {
    // Premultiplied alpha (one, one-minus-src-alpha) and anything else the
    // engine asks for. The alpha channel follows the colour's destination
    // factor so the frame's alpha stays sensible for screenshots.
    SDL_BlendFactor dstAlpha = f.dst == BlendFactor::One    ? SDL_BLENDFACTOR_ONE
                               : f.dst == BlendFactor::Zero ? SDL_BLENDFACTOR_ZERO
                                                            : SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    // Source alpha is added whole: with premultiplied alpha, 0.5 drawn over 0.5 leaves 0.5 + 0.5 *
    // (1 - 0.5) = 0.75.
    mode = SDL_ComposeCustomBlendMode(sdlFactor(f.src), sdlFactor(f.dst), SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, dstAlpha, SDL_BLENDOPERATION_ADD);
    // Only the renderer knows whether it can do it: ask through the draw
    // blend mode, which is checked the same way as a texture's.
    SDL_BlendMode old;
    SDL_GetRenderDrawBlendMode(renderer_, &old);
    if (SDL_SetRenderDrawBlendMode(renderer_, mode) != 0) {
      SDL_BlendMode nearest = f.dst == BlendFactor::One    ? SDL_BLENDMODE_ADD
                              : f.dst == BlendFactor::Zero ? SDL_BLENDMODE_NONE
                                                           : SDL_BLENDMODE_BLEND;
      if (!warnedBlend_) {
        SDL_RendererInfo info;
        const char* name = SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "this";
        logDebug("backend.blend",
                 "the %s renderer has no custom blend modes; using the nearest built-in ones", name);
        warnedBlend_ = true;
      }
      mode = nearest;
    }
    // The probe changed the draw blend mode, so the earlier one is put back whether or not the new
    // one was accepted.
    SDL_SetRenderDrawBlendMode(renderer_, old);
  }
  // A fallback is cached as well, so an unsupported pair is tried just once.
  modes_[si][di] = mode;
  known_[si][di] = true;
  return mode;
}

// Flips y and scales: at scale 2 in a view 320 points high, (10, 300) becomes (20, 40).
void SdlFrameRenderer::toPixels(const Vec2 verts[4], SDL_FPoint out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = SDL_FPoint{verts[i].x * scale_, (viewHeight_ - verts[i].y) * scale_};
}

// Sets only what differs from s, the record of what t was last given. s must belong to t, and a
// change made to t elsewhere must update s too, or a needed call is skipped here.
void SdlFrameRenderer::applyState(SDL_Texture* t, SdlTextures::State& s, Color4B color, SDL_BlendMode mode) {
  if (s.r != color.r || s.g != color.g || s.b != color.b) {
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    s.r = color.r;
    s.g = color.g;
    s.b = color.b;
  }
  if (s.a != color.a) {
    SDL_SetTextureAlphaMod(t, color.a);
    s.a = color.a;
  }
  if (s.blend != mode) {
    SDL_SetTextureBlendMode(t, mode);
    s.blend = mode;
  }
}

void SdlFrameRenderer::draw(const DrawList& list, float pointsToPixels, Size viewSizePts) {
  scale_ = pointsToPixels;
  viewHeight_ = viewSizePts.height;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  for (const DrawCommand& c : list.commands) {
    switch (c.kind) {
      case DrawCommand::Kind::Quad:
        quad(c);
        break;
      case DrawCommand::Kind::Fill:
        fill(c);
        break;
      case DrawCommand::Kind::Custom:
        // Whatever the call draws must come after what is queued so far.
        SDL_RenderFlush(renderer_);
        // An index out of range or an empty callback is skipped.
        if (c.customIndex >= 0 && c.customIndex < int(list.customs.size()) && list.customs[c.customIndex])
          list.customs[c.customIndex]();
        break;
    }
  }
}

void SdlFrameRenderer::quad(const DrawCommand& c) {
  SdlTextures::Source src = textures_.lookup(c.textureId);
  if (!src.texture || c.color.a == 0) return;
  SDL_FPoint p[4];  // bl, br, tr, tl in pixels
  toPixels(c.verts, p);
  const SDL_BlendMode mode = blendMode(c.blend);

  const SDL_FPoint e1 = sub(p[1], p[0]);  // along the picture's x
  const SDL_FPoint e2 = sub(p[3], p[0]);  // along the picture's up
  const float len1 = std::sqrt(dot(e1, e1)), len2 = std::sqrt(dot(e2, e2));
  if (len1 < 1e-4f || len2 < 1e-4f) return;  // nothing to see
  const SDL_FPoint far{p[0].x + e1.x + e2.x, p[0].y + e1.y + e2.y};
  // The sides must meet at a right angle, with a cosine of at most 0.001 whatever the size, and bl
  // + e1 + e2 must land within 0.01 pixel of tr. The second test rejects shapes such as a
  // trapezoid with one square corner.
  const bool rectangle = std::fabs(dot(e1, e2)) <= 1e-3f * len1 * len2 && std::fabs(far.x - p[2].x) < 0.01f &&
                         std::fabs(far.y - p[2].y) < 0.01f;

  float u0 = c.u0, u1 = c.u1, v0 = c.v0, v1 = c.v1;
  if (rectangle) {
    int flip = SDL_FLIP_NONE;
    // The source rectangle needs a positive size, so a reversed range is swapped and drawn
    // flipped: u from 1 to 0 becomes 0 to 1 with a horizontal flip.
    if (u0 > u1) {
      std::swap(u0, u1);
      flip ^= SDL_FLIP_HORIZONTAL;
    }
    if (v0 > v1) {
      std::swap(v0, v1);
      flip ^= SDL_FLIP_VERTICAL;
    }
    SDL_Rect s;
    s.x = src.rect.x + int(std::lround(u0 * float(src.rect.w)));
    s.y = src.rect.y + int(std::lround(v0 * float(src.rect.h)));
    // Both edges are rounded and then subtracted, so neighbouring parts meet exactly: a picture
    // 101 wide at x = 10, split at u = 0.5, gives 10..61 and 61..111.
    s.w = src.rect.x + int(std::lround(u1 * float(src.rect.w))) - s.x;
    s.h = src.rect.y + int(std::lround(v1 * float(src.rect.h))) - s.y;
    // A part that rounds to no whole pixel falls through to the triangles, which use c's own
    // unswapped coordinates.
    if (s.w > 0 && s.h > 0) {
      // On screen (y down) an unmirrored picture has its up direction a
      // quarter turn anticlockwise of its x direction: cross(e1, e2) < 0.
      // Mirrored, it is drawn flipped horizontally and turned the other way.
      const bool mirrored = cross(e1, e2) > 0;
      double angle;
      // For e1 = (-10, 0) and e2 = (0, -20) the cross product is 200, so the flip is toggled and
      // the negated e1 gives angle 0. Toggling lets a reversed u range and mirrored corners cancel
      // out.
      if (mirrored) {
        flip ^= SDL_FLIP_HORIZONTAL;
        angle = radToDeg(std::atan2(-e1.y, -e1.x));
      } else {
        angle = radToDeg(std::atan2(e1.y, e1.x));
      }
      const float cx = (p[0].x + p[2].x) * 0.5f, cy = (p[0].y + p[2].y) * 0.5f;
      // Given no pivot, SDL turns the rectangle about its own centre, so d is the unrotated
      // rectangle around the quad's centre.
      const SDL_FRect d{cx - len1 * 0.5f, cy - len2 * 0.5f, len1, len2};
      applyState(src.texture, *src.state, c.color, mode);
      SDL_RenderCopyExF(renderer_, src.texture, &s, &d, angle, nullptr, SDL_RendererFlip(flip));
      return;
    }
  }

  // A general quad: two triangles. The vertex colour does the modulation
  // here, so the texture's own modulation is set to neutral.
  const float tw = float(src.textureWidth), th = float(src.textureHeight);
  // Maps 0..1 within the picture to 0..1 of the whole texture: on a 1024-pixel page, a picture 64
  // wide at x = 256 has u = 0.5 at 288 / 1024 = 0.28125.
  auto uv = [&](float u, float v) {
    return SDL_FPoint{(float(src.rect.x) + u * float(src.rect.w)) / tw,
                      (float(src.rect.y) + v * float(src.rect.h)) / th};
  };
  const SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
  // v0 is the picture's top edge, so the two bottom corners take v1.
  SDL_Vertex v[4] = {{p[0], col, uv(c.u0, c.v1)},
                     {p[1], col, uv(c.u1, c.v1)},
                     {p[2], col, uv(c.u1, c.v0)},
                     {p[3], col, uv(c.u0, c.v0)}};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  applyState(src.texture, *src.state, Color4B(255, 255, 255, 255), mode);
  SDL_RenderGeometry(renderer_, src.texture, v, 4, kIndices, 6);
}

void SdlFrameRenderer::fill(const DrawCommand& c) {
  // With blending off even a fully transparent fill replaces the pixels beneath it, so it is not
  // skipped.
  if (c.color.a == 0 && c.blend != BlendFunc::DISABLE) return;
  SDL_FPoint p[4];
  toPixels(c.verts, p);
  const SDL_BlendMode mode = blendMode(c.blend);
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
  // The comparison is exact and wants the bl-br edge along x; a rectangle given a quarter turn
  // takes the triangle path below.
  const bool axisAligned = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  if (axisAligned) {
    // Corners may come mirrored, and y grows downwards here: bl (0, 30) and tr (40, 10) give a 40
    // x 20 rectangle at (0, 10).
    const float x0 = std::fmin(p[0].x, p[2].x), x1 = std::fmax(p[0].x, p[2].x);
    const float y0 = std::fmin(p[0].y, p[2].y), y1 = std::fmax(p[0].y, p[2].y);
    const SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  const SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
  SDL_Vertex v[4] = {{p[0], col, {0, 0}}, {p[1], col, {0, 0}}, {p[2], col, {0, 0}}, {p[3], col, {0, 0}}};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, nullptr, v, 4, kIndices, 6);
}

}  // namespace engine
