#pragma once
// Open TrueType fonts for the window (engine/backend/ttf/font_faces.h: one
// per file, used at every size): opening a font costs far more than
// rendering a line with it. A font that cannot be opened is remembered too,
// so a bad path logs one line and not one per frame.
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/ttf/font_faces.h"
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
  // Size in pixels of (possibly multi-line) text in that font at that size
  // (the headless backend's measure: both lay text out alike); empty when
  // the font cannot be opened.
  Size measure(const std::string& path, int pixelSize, std::string_view text);
  // The font's measure (which also draws plain lines), or nullptr when the
  // font cannot be opened; owned here.
  TtfMeasure* measurer(const std::string& path, int pixelSize);
  // White text on transparent, ARGB8888; the caller frees it. nullptr for
  // empty text or when rendering fails (logged).
  SDL_Surface* render(TTF_Font* font, const std::string& text) const;

 private:
  FontFaces::Sized* open(const std::string& path, int pixelSize);
  bool ready_ = false;
  std::unique_ptr<FontFaces> fonts_;  // set when SDL_ttf started
};

}  // namespace engine
