#pragma once
// Text measured the way SDL_ttf lays it out, without calling its shaper for
// plain ASCII. SDL_ttf shapes every string it sizes with a fresh shaping
// buffer (several mallocs each time), and a counter or a score pop-up shows
// a new string every few frames. A line of printable ASCII is measured here
// from each glyph's box and advance, which SDL_ttf keeps per glyph, with the
// same rounding: a glyph first met, and a pair of neighbours first met, is
// checked once against SDL_ttf's own answer; a pair the shaper moves
// (kerning) or a glyph that does not match sends every string holding it to
// SDL_ttf. So the widths are SDL_ttf's, and the pixels drawn from them too.
#include <SDL_ttf.h>

#include <bitset>
#include <cstdint>
#include <string_view>

namespace engine {

class TtfMeasure {
 public:
  // font: never null, open for this object's life, its style, outline,
  // hinting and kerning left as they are (the table is learnt once).
  explicit TtfMeasure(TTF_Font* font) : font_(font) {}
  TtfMeasure(const TtfMeasure&) = delete;
  TtfMeasure& operator=(const TtfMeasure&) = delete;

  // Pixel size of (possibly multi-line) text: the widest line, and the
  // height of that many lines. False when SDL_ttf cannot size a line.
  bool textSize(std::string_view text, int& w, int& h);
  // Width in pixels of one line (no newline in it); -1 when SDL_ttf fails.
  int lineWidth(std::string_view line);

  // Lines measured by SDL_ttf's shaper so far (for tests).
  long shaperCalls() const { return shaperCalls_; }

 private:
  static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
  enum class State : uint8_t { Unknown, Table, Shaper };
  struct Glyph {
    State state = State::Unknown;
    int left = 0, right = 0, advance = 0;  // pixels, from the pen position
  };

  int shaped(std::string_view line);  // SDL_ttf's answer
  int fromTable(std::string_view line) const;
  bool usable(unsigned char c);
  bool pairUsable(unsigned char a, unsigned char b);

  TTF_Font* font_;
  Glyph glyphs_[kCount];
  std::bitset<kCount * kCount> pairChecked_, pairShaped_;
  long shaperCalls_ = 0;
};

}  // namespace engine
