#include "engine/backend/sdl/sdl_fonts.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

SdlFonts::SdlFonts() {
  ready_ = TTF_Init() == 0;
  if (!ready_) log("SDL_ttf: cannot start (%s); text will not be drawn", TTF_GetError());
}

SdlFonts::~SdlFonts() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (ready_) TTF_Quit();
}

TTF_Font* SdlFonts::get(const std::string& path, int pixelSize) {
  if (!ready_) return nullptr;
  pixelSize = std::max(1, pixelSize);
  auto key = std::make_pair(path, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // Index 0 also opens the first face of a .ttc collection (the Chinese
  // font ships as one).
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
  if (!font) {
    bool knownBad = false;
    for (auto& [k, f] : fonts_)
      if (k.first == path && !f) knownBad = true;
    if (!knownBad) log("cannot open font %s (%s)", path.c_str(), TTF_GetError());
  }
  fonts_[key] = font;
  return font;
}

Size SdlFonts::measure(TTF_Font* font, const std::string& text) const {
  if (!font) return {};
  int widest = 0, lines = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  float height = float(TTF_FontHeight(font)) + float(lines - 1) * float(TTF_FontLineSkip(font));
  return {float(widest), height};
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
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) log("cannot convert text \"%s\" (%s)", text.c_str(), SDL_GetError());
  return argb;
}

}  // namespace engine
