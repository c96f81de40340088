#pragma once
// Draws a DrawList with an SDL_Renderer: points (origin bottom-left, y up)
// become pixels (origin top-left, y down). A quad that is a rotated (or
// mirrored) rectangle, which is nearly every sprite, goes through
// SDL_RenderCopyExF; any other shape through SDL_RenderGeometry. Commands are
// drawn strictly in the given order, so additive runs stay together as the
// engine arranged them.
#include <SDL.h>

#include "engine/backend/sdl/sdl_textures.h"
#include "engine/render.h"

namespace engine {

class SdlFrameRenderer {
 public:
  SdlFrameRenderer(SDL_Renderer* renderer, SdlTextures& textures);

  // Clears to black and draws; does not present.
  void draw(const DrawList& list, float pointsToPixels, Size viewSizePts);

  // The SDL blend mode for an engine blend function on this renderer.
  // Renderers without custom blend modes (the software one) get the
  // nearest built-in mode.
  SDL_BlendMode blendMode(const BlendFunc& f);

 private:
  void quad(const DrawCommand& c);
  void fill(const DrawCommand& c);
  void toPixels(const Vec2 verts[4], SDL_FPoint out[4]) const;
  void applyState(SDL_Texture* t, SdlTextures::State& s, Color4B color, SDL_BlendMode mode);

  SDL_Renderer* renderer_;
  SdlTextures& textures_;
  float scale_ = 1, viewHeight_ = 0;
  // Blend modes by (src, dst) factor pair, worked out on first use.
  SDL_BlendMode modes_[6][6] = {};
  bool known_[6][6] = {};
  bool warnedBlend_ = false;
};

}  // namespace engine
