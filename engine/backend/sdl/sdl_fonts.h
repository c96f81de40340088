#pragma once
// Open TrueType fonts, one per (file, pixel size): opening a font costs far
// more than rendering a line with it. A font that cannot be opened is
// remembered too, so a bad path logs one line and not one per frame.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "engine/types.h"

namespace engine {

class SdlFonts {
 public:
  SdlFonts();
  ~SdlFonts();
  SdlFonts(const SdlFonts&) = delete;
  SdlFonts& operator=(const SdlFonts&) = delete;

  // nullptr when the file is missing or not a font. pixelSize >= 1.
  TTF_Font* get(const std::string& path, int pixelSize);
  // Size in pixels of (possibly multi-line) text with that font.
  Size measure(TTF_Font* font, const std::string& text) const;
  // White text on transparent, ARGB8888; the caller frees it. nullptr for
  // empty text or when rendering fails (logged).
  SDL_Surface* render(TTF_Font* font, const std::string& text) const;

 private:
  bool ready_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace engine
