#pragma once
// Open TrueType fonts, shared by both backends: one SDL_ttf font per file,
// used at every pixel size the game asks of it. Each size opened on its own
// would hold its own FreeType face and shaping font (160 to 290 KB each),
// opened the first time some screen shows that size and kept to the end: the
// resident size then climbed for many minutes of play. The one font is set
// to a size before each use (SDL_ttf then drops its own glyph cache, which
// the measure's tables make rarely needed). A file that cannot be opened is
// tried and logged once.
#include <SDL_ttf.h>

#include <deque>
#include <memory>
#include <string>

#include "engine/backend/ttf/ttf_measure.h"

namespace engine {

class FontFaces {
 public:
  // A file at one pixel size. Lives as long as the FontFaces.
  struct Sized {
    TtfFace* face = nullptr;  // never null
    int px = 0;
    std::unique_ptr<TtfMeasure> measure;  // null when the file cannot be opened
    // The font set to this size; null when the file cannot be opened.
    TTF_Font* font() const { return face->use(px); }
  };

  FontFaces() = default;
  ~FontFaces();  // closes the fonts; call before TTF_Quit
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // The file at that size (px below 1 counts as 1); never null. Needs
  // TTF_Init. A handful of entries: a scan finds one without building a key,
  // so measuring a label allocates nothing.
  Sized* open(const std::string& path, int px);
  // Files opened (not sizes): for tests.
  size_t openFiles() const;

 private:
  struct File {
    std::string path;
    TtfFace face;
  };
  File& file(const std::string& path, int px);  // opened at px when new
  std::deque<File> files_;                      // addresses stay put
  std::deque<Sized> sized_;                     // addresses stay put
};

}  // namespace engine
