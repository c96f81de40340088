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
    rc = TTF_SizeUTF8(font(), buf, &w, &h);
  } else {
    rc = TTF_SizeUTF8(font(), std::string(line).c_str(), &w, &h);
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

// The same box with the rows too: from the highest glyph top above the
// ascent line (or the line's top) to the lowest bottom (or the font's
// height), as SDL_ttf sizes the surface it renders into.
TtfMeasure::Box TtfMeasure::boxOf(std::string_view line) const {
  const int ascent = TTF_FontAscent(font());
  int x = 0, minx = 0, maxx = 0, miny = 0, maxy = TTF_FontHeight(font());
  for (char ch : line) {
    const Glyph& g = glyphs_[static_cast<unsigned char>(ch) - kFirst];
    minx = std::min(minx, x + g.left);
    maxx = std::max(maxx, x + g.right);
    miny = std::min(miny, ascent - g.top);
    maxy = std::max(maxy, ascent - g.bottom);
    x += g.advance;
  }
  maxx = std::max(maxx, x);
  return Box{maxx - minx, maxy - miny, -minx, -miny};
}

// Numbers are what changes every few frames (scores, counters, timers),
// and their digit pairs come one by one as the values grow: the first
// digit met checks every pair of digits and spaces at once, so a running
// game never meets a new one mid-battle.
void TtfMeasure::primeDigits() {
  static constexpr char kDigits[] = "0123456789 ";
  digitsPrimed_ = true;
  for (const char* a = kDigits; *a; ++a)
    if (!usable(static_cast<unsigned char>(*a)) || !stamped(static_cast<unsigned char>(*a))) return;
  for (const char* a = kDigits; *a; ++a)
    for (const char* b = kDigits; *b; ++b)
      (void)pairUsable(static_cast<unsigned char>(*a), static_cast<unsigned char>(*b));
}

bool TtfMeasure::usable(unsigned char c) {
  if (c < kFirst || c > kLast) return false;
  if (!digitsPrimed_ && c >= '0' && c <= '9') primeDigits();
  Glyph& g = glyphs_[c - kFirst];
  if (g.state == State::Unknown) {
    g.state = State::Shaper;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // Styles and outlines widen glyphs in ways the table does not follow.
    const bool plain = TTF_GetFontStyle(font()) == TTF_STYLE_NORMAL && TTF_GetFontOutline(font()) == 0;
    if (plain && TTF_GlyphIsProvided32(font(), c) &&
        TTF_GlyphMetrics32(font(), c, &minx, &maxx, &miny, &maxy, &advance) == 0) {
      g.left = minx;
      g.right = maxx;
      g.advance = advance;
      g.top = maxy;
      g.bottom = miny;
      const char one[1] = {char(c)};
      g.state = State::Table;
      if (fromTable(std::string_view(one, 1)) != shaped(std::string_view(one, 1))) g.state = State::Shaper;
    }
  }
  return g.state == State::Table;
}

// A pair is the table's when SDL_ttf gives it the table's width and draws
// it as the two glyphs side by side. The shaper may swap a glyph for
// another form beside its neighbour (this font's "f" before "t"), which can
// keep the pair's width yet move the pen for the glyphs after it, so the
// pixels are compared too.
bool TtfMeasure::pairUsable(unsigned char a, unsigned char b) {
  const size_t i = size_t(a - kFirst) * kCount + size_t(b - kFirst);
  if (!pairChecked_[i]) {
    pairChecked_[i] = true;
    const char two[3] = {char(a), char(b), '\0'};
    const std::string_view s(two, 2);
    pairShaped_[i] = fromTable(s) != shaped(s) || !stamped(a) || !stamped(b) || !drawnAlike(two);
  }
  return !pairShaped_[i];
}

bool TtfMeasure::drawnAlike(const char* line) {
  const std::string_view view(line);
  const Box box = boxOf(view);
  SDL_Surface* s = TTF_RenderUTF8_Blended(font(), line, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  bool same = s->w == box.w && s->h == box.h && s->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (same) {
    // One buffer for every size's checks: each size checks its pairs as it
    // first meets them, and a buffer apiece would stay with every size
    // ever opened (all on the game's thread).
    static std::vector<uint32_t> scratch;
    scratch.resize(size_t(box.w) * size_t(box.h));
    compose(view, box, scratch.data(), box.w);
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; same && y < box.h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          size_t(y) * size_t(s->pitch));
      same = std::equal(row, row + box.w, scratch.begin() + ptrdiff_t(y) * box.w);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  }
  SDL_FreeSurface(s);
  return same;
}

// Every new score goes through here: a glyph and a pair already learnt
// are read straight from the table (a glyph is only ever learnt after the
// digits were primed, so skipping usable() skips nothing), and only a
// first meeting takes the checks.
bool TtfMeasure::tableLine(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < kFirst || c > kLast) return false;
    const Glyph& g = glyphs_[c - kFirst];
    if ((g.state != State::Table || g.stamp != State::Table) && (!usable(c) || !stamped(c))) return false;
    if (i == 0) continue;
    const auto a = static_cast<unsigned char>(line[i - 1]);
    const size_t pair = size_t(a - kFirst) * kCount + size_t(c - kFirst);
    if (pairChecked_[pair] ? pairShaped_[pair] : !pairUsable(a, c)) return false;
  }
  return true;
}

int TtfMeasure::lineWidth(std::string_view line) { return tableLine(line) ? fromTable(line) : shaped(line); }

// Renders the glyph alone once and keeps its alpha; a picture of another
// size than the table predicts (a style, a bitmap font) is left to SDL_ttf.
bool TtfMeasure::stamped(unsigned char c) {
  Glyph& g = glyphs_[c - kFirst];
  if (g.stamp != State::Unknown) return g.stamp == State::Table;
  g.stamp = State::Shaper;
  const char one[1] = {char(c)};
  const Box box = boxOf(std::string_view(one, 1));
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font(), c, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  if (s->w == box.w && s->h == box.h && s->format->format == SDL_PIXELFORMAT_ARGB8888) {
    g.stampW = s->w;
    g.stampH = s->h;
    g.penX = box.x0;
    g.ascentY = box.y0;
    g.alpha.resize(size_t(s->w) * size_t(s->h));
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          size_t(y) * size_t(s->pitch));
      for (int x = 0; x < s->w; ++x) g.alpha[size_t(y) * size_t(s->w) + size_t(x)] = uint8_t(row[x] >> 24);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    g.stamp = State::Table;
  }
  SDL_FreeSurface(s);
  return g.stamp == State::Table;
}

bool TtfMeasure::blendedSize(std::string_view line, int& w, int& h) {
  // SDL_ttf refuses to render a line with nothing to show.
  if (line.empty() || !tableLine(line)) return false;
  const Box box = boxOf(line);
  if (box.w <= 0 || box.h <= 0) return false;
  w = box.w;
  h = box.h;
  return true;
}

bool TtfMeasure::drawBlended(std::string_view line, uint32_t* pixels, int pitch) {
  int w = 0, h = 0;
  if (!blendedSize(line, w, h)) return false;
  compose(line, boxOf(line), pixels, pitch);
  return true;
}

void TtfMeasure::compose(std::string_view line, const Box& box, uint32_t* pixels, int pitch) const {
  const int w = box.w, h = box.h;
  // SDL_ttf's surface starts as the colour at no alpha; each glyph's
  // coverage is or-ed into the alpha byte (overlaps keep both).
  for (int y = 0; y < h; ++y)
    std::fill(pixels + size_t(y) * size_t(pitch), pixels + size_t(y) * size_t(pitch) + w, 0x00FFFFFFu);
  int pen = box.x0;
  for (char ch : line) {
    const Glyph& g = glyphs_[static_cast<unsigned char>(ch) - kFirst];
    const int dx = pen - g.penX, dy = box.y0 - g.ascentY;
    for (int sy = 0; sy < g.stampH; ++sy) {
      const int ty = sy + dy;
      if (ty < 0 || ty >= h) continue;
      uint32_t* row = pixels + size_t(ty) * size_t(pitch);
      const uint8_t* src = g.alpha.data() + size_t(sy) * size_t(g.stampW);
      const int from = std::max(0, -dx), to = std::min(g.stampW, w - dx);
      for (int sx = from; sx < to; ++sx) row[sx + dx] |= uint32_t(src[sx]) << 24;
    }
    pen += g.advance;
  }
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
  h = (lines - 1) * TTF_FontLineSkip(font()) + TTF_FontHeight(font());
  return ok;
}

}  // namespace engine
