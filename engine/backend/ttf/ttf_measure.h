#pragma once
// Text measured the way SDL_ttf lays it out, without calling its shaper for
// plain ASCII. SDL_ttf shapes every string it sizes with a fresh shaping
// buffer (several mallocs each time), and a counter or a score pop-up shows
// a new string every few frames. A line of printable ASCII is measured here
// from each glyph's box and advance, which SDL_ttf keeps per glyph, with the
// same rounding: a glyph first met, and a pair of neighbours first met, is
// checked once against SDL_ttf's own answer (its width and its picture); a
// pair the shaper moves (kerning) or changes (another form of a glyph
// beside its neighbour, a ligature) or a glyph that does not match sends
// every string holding it to SDL_ttf. So the widths are SDL_ttf's, and the
// pixels drawn from them too.
//
// A line made of such glyphs can also be drawn here, pixel for pixel as
// TTF_RenderUTF8_Blended draws it in white: each glyph is rendered by
// SDL_ttf once, alone, and a line is its glyphs' alpha or-ed together at
// the pen positions above, as SDL_ttf itself composes them. A new score
// then costs no shaping, no rasterising and no allocation.
#include <SDL_ttf.h>

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// One SDL_ttf font used at several pixel sizes (FontFaces): use() sets the
// size first when another size was used last.
struct TtfFace {
  TTF_Font* font = nullptr;  // owned by whoever opened it
  int px = 0;                // the size the font is set to
  // The font at that size; null when there is no font. Should SDL_ttf
  // refuse the size (it does not for the game's scalable fonts), the font
  // stays at the size it had.
  TTF_Font* use(int size) {
    if (font && size != px && TTF_SetFontSize(font, size) == 0) px = size;
    return font;
  }
};

class TtfMeasure {
 public:
  // font: never null, open for this object's life, its style, outline,
  // hinting and kerning left as they are (the table is learnt once).
  explicit TtfMeasure(TTF_Font* font) : own_{font, -1}, face_(&own_), px_(-1) {}
  // The face at size px (it may be used at other sizes in between); the
  // face outlives this object, the rest as above.
  TtfMeasure(TtfFace& face, int px) : face_(&face), px_(px) {}
  TtfMeasure(const TtfMeasure&) = delete;
  TtfMeasure& operator=(const TtfMeasure&) = delete;

  // Pixel size of (possibly multi-line) text: the widest line, and the
  // height of that many lines. False when SDL_ttf cannot size a line.
  bool textSize(std::string_view text, int& w, int& h);
  // Width in pixels of one line (no newline in it); -1 when SDL_ttf fails.
  int lineWidth(std::string_view line);

  // Size of the picture TTF_RenderUTF8_Blended makes of one line, when this
  // object can draw it (drawBlended); false when only SDL_ttf can.
  bool blendedSize(std::string_view line, int& w, int& h);
  // Draws the line as blendedSize measured it: w x h ARGB8888 pixels, rows
  // `pitch` pixels apart, white with the glyphs' coverage as alpha. False,
  // nothing written, when blendedSize is false.
  bool drawBlended(std::string_view line, uint32_t* pixels, int pitch);

  // Lines measured by SDL_ttf's shaper so far (for tests).
  long shaperCalls() const { return shaperCalls_; }

 private:
  static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
  enum class State : uint8_t { Unknown, Table, Shaper };
  struct Glyph {
    State state = State::Unknown;
    int left = 0, right = 0, advance = 0;  // pixels, from the pen position
    int top = 0, bottom = 0;               // pixels, up from the baseline
    // The glyph as SDL_ttf renders it alone: alpha rows, and where the pen
    // and the ascent line fall in them. Empty until first drawn.
    State stamp = State::Unknown;
    std::vector<uint8_t> alpha;
    int stampW = 0, stampH = 0, penX = 0, ascentY = 0;
  };
  // A line's picture as SDL_ttf boxes it: size, and the pen's start in it.
  struct Box {
    int w = 0, h = 0, x0 = 0, y0 = 0;
  };

  int shaped(std::string_view line);  // SDL_ttf's answer
  int fromTable(std::string_view line) const;
  Box boxOf(std::string_view line) const;
  bool usable(unsigned char c);
  bool pairUsable(unsigned char a, unsigned char b);
  bool tableLine(std::string_view line);  // every glyph and pair usable
  bool stamped(unsigned char c);
  bool drawnAlike(const char* line);  // SDL_ttf's picture is compose()'s
  void primeDigits();
  void compose(std::string_view line, const Box& box, uint32_t* pixels, int pitch) const;

  TTF_Font* font() const { return face_->use(px_); }  // set to this size

  TtfFace own_;  // the single-size constructor's face (its size never set)
  TtfFace* face_;
  int px_;
  Glyph glyphs_[kCount];
  std::bitset<kCount * kCount> pairChecked_, pairShaped_;
  long shaperCalls_ = 0;
  bool digitsPrimed_ = false;
};

}  // namespace engine
