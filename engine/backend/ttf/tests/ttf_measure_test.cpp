// The measure answers what SDL_ttf answers, for every string, in the game's
// font at the sizes labels use, while calling SDL_ttf's shaper only for what
// it has not seen.
#include "engine/backend/ttf/ttf_measure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/ttf/font_faces.h"

namespace {

class TtfMeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const char* res = std::getenv("FLAK_RESOURCES");
    fontPath_ = std::string(res ? res : FLAK_RESOURCES_DIR) + "/fonts/space.ttf";
  }
  void TearDown() override {
    for (TTF_Font* f : fonts_) TTF_CloseFont(f);
    TTF_Quit();
  }
  TTF_Font* open(int px) {
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), px);
    if (f) fonts_.push_back(f);
    return f;
  }
  static int sdlWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 ? w : -1;
  }

  std::string fontPath_;
  std::vector<TTF_Font*> fonts_;
};

TEST_F(TtfMeasureTest, WidthsAreSdlTtfsForAnyString) {
  std::mt19937 rng(7);
  // Counters and pop-ups first (digits, spaces, a few letters), then any
  // printable ASCII, then text the table does not hold.
  const std::string sets[] = {"0123456789 ", "0123456789 +-xX/IncDec", ""};
  for (int px : {7, 12, 17, 24, 30, 41, 64}) {
    SCOPED_TRACE("px " + std::to_string(px));
    TTF_Font* f = open(px);
    ASSERT_TRUE(f) << TTF_GetError();
    engine::TtfMeasure m(f);
    int wrong = 0;
    for (const std::string& set : sets) {
      for (int i = 0; i < 400; ++i) {
        std::string s;
        const int n = 1 + int(rng() % 14);
        for (int k = 0; k < n; ++k) s += set.empty() ? char(32 + rng() % 95) : set[rng() % set.size()];
        if (m.lineWidth(s) != sdlWidth(f, s)) ++wrong;
      }
    }
    for (const std::string s : {"   ", " 7 ", "caf\xc3\xa9 42", "\xe4\xb8\xad 3", "WAVE 12 / 40"})
      EXPECT_EQ(m.lineWidth(s), sdlWidth(f, s)) << '"' << s << '"';
    EXPECT_EQ(wrong, 0);

    int w = 0, h = 0;
    ASSERT_TRUE(m.textSize("12\n\n345 6", w, h));
    EXPECT_EQ(w, sdlWidth(f, "345 6"));
    EXPECT_EQ(h, 2 * TTF_FontLineSkip(f) + TTF_FontHeight(f));
  }
}

// Lines drawn from the glyphs are TTF_RenderUTF8_Blended's pictures, every
// pixel, or are left to it.
TEST_F(TtfMeasureTest, LinesDrawnFromGlyphsAreSdlTtfsPictures) {
  std::mt19937 rng(11);
  const std::string set = "0123456789 +-xX/IncDecWAVE";
  for (int px : {7, 12, 17, 24, 30, 41, 64}) {
    SCOPED_TRACE("px " + std::to_string(px));
    TTF_Font* f = open(px);
    ASSERT_TRUE(f) << TTF_GetError();
    engine::TtfMeasure m(f);
    int drawn = 0, wrong = 0;
    for (int i = 0; i < 200; ++i) {
      std::string s;
      const int n = 1 + int(rng() % 12);
      for (int k = 0; k < n; ++k) s += i % 4 == 3 ? char(33 + rng() % 94) : set[rng() % set.size()];
      int w = 0, h = 0;
      if (!m.blendedSize(s, w, h)) continue;
      ++drawn;
      std::vector<uint32_t> ours(size_t(w) * size_t(h), 0xdeadbeef);
      ASSERT_TRUE(m.drawBlended(s, ours.data(), w));
      SDL_Surface* theirs = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
      ASSERT_TRUE(theirs) << TTF_GetError();
      bool same = theirs->w == w && theirs->h == h;
      for (int y = 0; same && y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(theirs->pixels) +
                                                            size_t(y) * size_t(theirs->pitch));
        for (int x = 0; same && x < w; ++x) same = row[x] == ours[size_t(y) * size_t(w) + size_t(x)];
      }
      SDL_FreeSurface(theirs);
      if (!same) {
        ++wrong;
        ADD_FAILURE() << '"' << s << '"';
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 150);  // the table drew nearly all of them
    int w = 0, h = 0;
    EXPECT_FALSE(m.blendedSize("caf\xc3\xa9", w, h));
    EXPECT_FALSE(m.blendedSize("", w, h));
  }
}

TEST_F(TtfMeasureTest, KnownGlyphsAndPairsNeedNoShaper) {
  TTF_Font* f = open(24);
  ASSERT_TRUE(f) << TTF_GetError();
  engine::TtfMeasure m(f);
  // Every digit pair met once, as a counter's warm-up would.
  for (int i = 0; i < 100; ++i) (void)m.lineWidth(std::to_string(i / 10) + std::to_string(i % 10));
  const long warm = m.shaperCalls();
  EXPECT_GT(warm, 0);
  for (int v = 1000; v < 5000; v += 7)
    EXPECT_EQ(m.lineWidth(std::to_string(v)), sdlWidth(f, std::to_string(v)));
  EXPECT_EQ(m.shaperCalls(), warm);
  // Outside the table every line is shaped, each time.
  (void)m.lineWidth("\xc3\xa9");
  (void)m.lineWidth("\xc3\xa9");
  EXPECT_EQ(m.shaperCalls(), warm + 2);
}

}  // namespace

// One font file used at several sizes in turn (the backends open each file
// once) measures, sizes and draws every line exactly as fonts opened alone
// at each size: the size is set again whenever another size was used last.
TEST_F(TtfMeasureTest, OneFileSharedBySizesAnswersAsFontsOpenedPerSize) {
  engine::FontFaces faces;
  const int sizes[] = {20, 36, 22, 54, 20};
  std::mt19937 rng(5);
  for (int round = 0; round < 3; ++round) {
    for (int px : sizes) {
      SCOPED_TRACE("px " + std::to_string(px));
      engine::FontFaces::Sized* shared = faces.open(fontPath_, px);
      ASSERT_TRUE(shared && shared->measure);
      TTF_Font* alone = open(px);
      ASSERT_TRUE(alone) << TTF_GetError();
      for (int i = 0; i < 20; ++i) {
        std::string s;
        for (int k = 0, n = 1 + int(rng() % 10); k < n; ++k) s += char(32 + rng() % 95);
        EXPECT_EQ(shared->measure->lineWidth(s), sdlWidth(alone, s)) << '"' << s << '"';
        int w = 0, h = 0, aw = 0, ah = 0;
        ASSERT_EQ(TTF_SizeUTF8(shared->font(), s.c_str(), &w, &h), 0);
        ASSERT_EQ(TTF_SizeUTF8(alone, s.c_str(), &aw, &ah), 0);
        EXPECT_EQ(w, aw);
        EXPECT_EQ(h, ah);
        if (!shared->measure->blendedSize(s, w, h)) continue;
        std::vector<uint32_t> ours(size_t(w) * size_t(h), 0);
        ASSERT_TRUE(shared->measure->drawBlended(s, ours.data(), w));
        SDL_Surface* theirs = TTF_RenderUTF8_Blended(alone, s.c_str(), SDL_Color{255, 255, 255, 255});
        ASSERT_TRUE(theirs);
        bool same = theirs->w == w && theirs->h == h;
        for (int y = 0; same && y < h; ++y)
          same = std::memcmp(static_cast<const uint8_t*>(theirs->pixels) + size_t(y) * size_t(theirs->pitch),
                             ours.data() + size_t(y) * size_t(w), size_t(w) * 4) == 0;
        SDL_FreeSurface(theirs);
        EXPECT_TRUE(same) << '"' << s << '"';
      }
    }
  }
  EXPECT_EQ(faces.openFiles(), 1u);
  EXPECT_EQ(faces.open(fontPath_, 36), faces.open(fontPath_, 36));
  // A missing file is tried once and answers no font at any size.
  engine::FontFaces::Sized* missing = faces.open(fontPath_ + ".missing", 20);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->font(), nullptr);
  EXPECT_EQ(missing->measure, nullptr);
  EXPECT_EQ(faces.open(fontPath_ + ".missing", 30)->font(), nullptr);
  EXPECT_EQ(faces.openFiles(), 1u);
}
