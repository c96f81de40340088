#include "engine/backend/ttf/ttf_measure.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {
// Lines at most this long are handed to SDL_ttf from the stack.
constexpr size_t kStackLine = 256;
}  // namespace

int TtfMeasure::shaped(std::string_view line) {
  ++shaperCalls_;
  int w = 0, h = 0;
  int rc = 0;
  if (line.size() < kStackLine) {
    char buf[kStackLine];
    std::copy(line.begin(), line.end(), buf);
    buf[line.size()] = '\0';
    rc = TTF_SizeUTF8(font_, buf, &w, &h);
  } else {
    rc = TTF_SizeUTF8(font_, std::string(line).c_str(), &w, &h);
  }
  return rc == 0 ? w : -1;
}

// SDL_ttf's bounding box: each glyph's box at the pen position, the pen's
// end included (a line of spaces has a width), from the leftmost pixel.
int TtfMeasure::fromTable(std::string_view line) const {
  int x = 0, minx = 0, maxx = 0;
  for (char ch : line) {
    const Glyph& g = glyphs_[static_cast<unsigned char>(ch) - kFirst];
    minx = std::min(minx, x + g.left);
    maxx = std::max(maxx, x + g.right);
    x += g.advance;
  }
  maxx = std::max(maxx, x);
  return maxx - minx;
}

bool TtfMeasure::usable(unsigned char c) {
  if (c < kFirst || c > kLast) return false;
  Glyph& g = glyphs_[c - kFirst];
  if (g.state == State::Unknown) {
    g.state = State::Shaper;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // Styles and outlines widen glyphs in ways the table does not follow.
    const bool plain = TTF_GetFontStyle(font_) == TTF_STYLE_NORMAL && TTF_GetFontOutline(font_) == 0;
    if (plain && TTF_GlyphIsProvided32(font_, c) &&
        TTF_GlyphMetrics32(font_, c, &minx, &maxx, &miny, &maxy, &advance) == 0) {
      g.left = minx;
      g.right = maxx;
      g.advance = advance;
      const char one[1] = {char(c)};
      g.state = State::Table;
      if (fromTable(std::string_view(one, 1)) != shaped(std::string_view(one, 1))) g.state = State::Shaper;
    }
  }
  return g.state == State::Table;
}

bool TtfMeasure::pairUsable(unsigned char a, unsigned char b) {
  const size_t i = size_t(a - kFirst) * kCount + size_t(b - kFirst);
  if (!pairChecked_[i]) {
    pairChecked_[i] = true;
    const char two[2] = {char(a), char(b)};
    const std::string_view s(two, 2);
    pairShaped_[i] = fromTable(s) != shaped(s);
  }
  return !pairShaped_[i];
}

int TtfMeasure::lineWidth(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (!usable(c) || (i > 0 && !pairUsable(static_cast<unsigned char>(line[i - 1]), c))) return shaped(line);
  }
  return fromTable(line);
}

bool TtfMeasure::textSize(std::string_view text, int& w, int& h) {
  w = 0;
  int lines = 0;
  bool ok = true;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!line.empty()) {
      const int lw = lineWidth(line);
      if (lw < 0) ok = false;
      w = std::max(w, lw);
    }
    ++lines;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  h = (lines - 1) * TTF_FontLineSkip(font_) + TTF_FontHeight(font_);
  return ok;
}

}  // namespace engine
