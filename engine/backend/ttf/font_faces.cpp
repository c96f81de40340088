#include "engine/backend/ttf/font_faces.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

FontFaces::~FontFaces() {
  sized_.clear();  // the measures first: they use the fonts
  for (File& f : files_)
    if (f.face.font) TTF_CloseFont(f.face.font);
}

FontFaces::File& FontFaces::file(const std::string& path, int px) {
  for (File& f : files_)
    if (f.path == path) return f;
  File& f = files_.emplace_back();
  f.path = path;
  // Index 0 also opens the first face of a .ttc collection (the Chinese
  // font ships as one).
  f.face.font = TTF_OpenFontIndex(path.c_str(), px, 0);
  if (f.face.font)
    f.face.px = px;
  else
    logWarning("asset.unreadable", "cannot open font %s (%s)", path.c_str(), TTF_GetError());
  return f;
}

FontFaces::Sized* FontFaces::open(const std::string& path, int px) {
  px = std::max(1, px);
  File& f = file(path, px);
  for (Sized& s : sized_)
    if (s.face == &f.face && s.px == px) return &s;
  Sized& s = sized_.emplace_back();
  s.face = &f.face;
  s.px = px;
  if (f.face.font) s.measure = std::make_unique<TtfMeasure>(f.face, px);
  return &s;
}

size_t FontFaces::openFiles() const {
  return size_t(std::count_if(files_.begin(), files_.end(), [](const File& f) { return f.face.font; }));
}

}  // namespace engine
