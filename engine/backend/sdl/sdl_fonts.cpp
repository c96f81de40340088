#include "engine/backend/sdl/sdl_fonts.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

SdlFonts::SdlFonts() {
  ready_ = TTF_Init() == 0;
  if (!ready_) log("SDL_ttf: cannot start (%s); text will not be drawn", TTF_GetError());
}

SdlFonts::~SdlFonts() {
  for (Open& f : fonts_) {
    f.measure.reset();
    if (f.font) TTF_CloseFont(f.font);
  }
  if (ready_) TTF_Quit();
}

SdlFonts::Open* SdlFonts::open(const std::string& path, int pixelSize) {
  if (!ready_) return nullptr;
  pixelSize = std::max(1, pixelSize);
  for (Open& f : fonts_)
    if (f.pixelSize == pixelSize && f.path == path) return &f;
  // Index 0 also opens the first face of a .ttc collection (the Chinese
  // font ships as one).
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
  if (!font) {
    bool knownBad = false;
    for (const Open& f : fonts_)
      if (f.path == path && !f.font) knownBad = true;
    if (!knownBad) log("cannot open font %s (%s)", path.c_str(), TTF_GetError());
  }
  fonts_.push_back(Open{path, pixelSize, font, font ? std::make_unique<TtfMeasure>(font) : nullptr});
  return &fonts_.back();
}

TTF_Font* SdlFonts::get(const std::string& path, int pixelSize) {
  Open* f = open(path, pixelSize);
  return f ? f->font : nullptr;
}

TtfMeasure* SdlFonts::measurer(const std::string& path, int pixelSize) {
  Open* f = open(path, pixelSize);
  return f ? f->measure.get() : nullptr;
}

Size SdlFonts::measure(const std::string& path, int pixelSize, std::string_view text) {
  Open* f = open(path, pixelSize);
  if (!f || !f->font) return {};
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
    log("cannot render text \"%s\" (%s)", text.c_str(), TTF_GetError());
    return nullptr;
  }
  // SDL_ttf's blended text is ARGB8888 already: no copy then.
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) log("cannot convert text \"%s\" (%s)", text.c_str(), SDL_GetError());
  return argb;
}

}  // namespace engine
