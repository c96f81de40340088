/*
 * Starts SDL_ttf and looks up fonts by path and size for measuring and drawing text. The lookups
 * go through open, which yields nullptr when SDL_ttf did not start, and get, measurer and measure
 * pass that on as nullptr or an empty size. render accepts a null font, so the result of get can
 * be handed to it unchecked.
 */
#include "engine/backend/sdl/sdl_fonts.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

SdlFonts::SdlFonts() {
  ready_ = TTF_Init() == 0;
  if (ready_)
    fonts_ = std::make_unique<FontFaces>();
  else
    logWarning("backend.ttf", "SDL_ttf: cannot start (%s); text will not be drawn", TTF_GetError());
}

SdlFonts::~SdlFonts() {
  // The fonts go first: SDL_ttf must still be running when an open font is closed.
  fonts_.reset();
  if (ready_) TTF_Quit();
}

FontFaces::Sized* SdlFonts::open(const std::string& path, int pixelSize) {
  return fonts_ ? fonts_->open(path, pixelSize) : nullptr;
}

TTF_Font* SdlFonts::get(const std::string& path, int pixelSize) {
  FontFaces::Sized* f = open(path, pixelSize);
  return f ? f->font() : nullptr;
}

TtfMeasure* SdlFonts::measurer(const std::string& path, int pixelSize) {
  FontFaces::Sized* f = open(path, pixelSize);
  return f ? f->measure.get() : nullptr;
}

Size SdlFonts::measure(const std::string& path, int pixelSize, std::string_view text) {
  FontFaces::Sized* f = open(path, pixelSize);
  if (!f || !f->measure) return {};
  int w = 0, h = 0;
  (void)f->measure->textSize(text, w, h);  // a line SDL_ttf cannot size counts as empty
  return {float(w), float(h)};
}

SDL_Surface* SdlFonts::render(TTF_Font* font, const std::string& text) const {
  if (!font || text.empty()) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  // Wrapped rendering with width 0 breaks only at the newlines.
  SDL_Surface* s = text.find('\n') == std::string::npos
                       ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                       : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
  if (!s) {
    logWarning("text.render", "cannot render text \"%s\" (%s)", text.c_str(), TTF_GetError());
    return nullptr;
  }
  // SDL_ttf's blended text is ARGB8888 already: no copy then.
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  // The conversion makes a new surface, so the rendered one is freed whether or not it worked, and
  // the caller owns just the one returned.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) logWarning("text.render", "cannot convert text \"%s\" (%s)", text.c_str(), SDL_GetError());
  return argb;
}

}  // namespace engine
