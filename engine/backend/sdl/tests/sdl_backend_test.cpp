// The SDL backend on SDL's dummy video and audio drivers (CTest sets them):
// a real window and renderer (software, as the dummy driver has no GL),
// pixels read back from the frame, and SDL events pushed through SDL's own
// queue.
#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/backend/sdl/sdl_window_backend.h"
#include "engine/backend/sdl/shelf_packer.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/malloc_count.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::DrawCommand;
using engine::DrawList;
using engine::InputEvent;
using engine::KeyCode;
using engine::Size;
using engine::Vec2;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

constexpr int kW = 64, kH = 48;  // window pixels
constexpr float kScale = 2;      // pixels per point: the view is 32 x 24 points
const Size kView{32, 24};

const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest sets both; run by hand, the test must still never open a real
    // window or sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char tmpl[] = "/tmp/flak-sdl-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    engine::setLogSink([this](const engine::LogLine& line) { logLines.push_back(line); });
    backend_ = std::make_unique<engine::SdlWindowBackend>(dir_ + "/data/");
    ASSERT_TRUE(backend_->createWindow("sdl backend test", kW, kH));
    backend_->pollEvents(startup);  // whatever the driver says at start
  }
  void TearDown() override {
    backend_.reset();
    engine::setLogSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  engine::SdlWindowBackend& be() { return *backend_; }

  // A PNG in the test's directory coloured by fn(x, y), y from the top.
  std::string writePng(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color4B c = fn(x, y);
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    std::string path = dir_ + "/" + name;
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return path;
  }
  std::string writePng(const std::string& name, int w, int h, Color4B c) {
    return writePng(name, w, h, [c](int, int) { return c; });
  }

  // Axis-aligned quad from (x, y) (bottom-left, points) of size w x h.
  static DrawCommand quad(int tex, float x, float y, float w, float h, Color4B color = kWhite,
                          BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Quad;
    c.textureId = tex;
    c.verts[0] = {x, y};
    c.verts[1] = {x + w, y};
    c.verts[2] = {x + w, y + h};
    c.verts[3] = {x, y + h};
    c.color = color;
    c.blend = blend;
    return c;
  }
  static DrawCommand fill(float x, float y, float w, float h, Color4B color) {
    DrawCommand c = quad(0, x, y, w, h, color, BlendFunc::DISABLE);
    c.kind = DrawCommand::Kind::Fill;
    return c;
  }

  // Draws the list and reads the frame back.
  void draw(const DrawList& list) {
    be().drawFrame(list, kScale, kView);
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = be().readFrame();
    ASSERT_NE(frame_, nullptr);
  }
  // The frame's pixel under a point of the view (origin bottom-left).
  Color4B at(float xPts, float yPts) const {
    int x = int(xPts * kScale), y = int(float(kH) - yPts * kScale);
    Uint32 v = static_cast<const Uint32*>(frame_->pixels)[y * (frame_->pitch / 4) + x];
    return Color4B(Uint8(v >> 16), Uint8(v >> 8), Uint8(v), Uint8(v >> 24));
  }
  // Captured lines with this tag (engine/log.h) whose text holds s.
  int logsTagged(const std::string& tag, const std::string& s = "") const {
    int n = 0;
    for (auto& l : logLines) n += l.tag == tag && l.text.find(s) != std::string::npos;
    return n;
  }
  std::vector<InputEvent> poll() {
    std::vector<InputEvent> out;
    be().pollEvents(out);
    return out;
  }

  std::vector<engine::LogLine> logLines;
  std::vector<InputEvent> startup;
  std::string dir_;
  std::unique_ptr<engine::SdlWindowBackend> backend_;
  SDL_Surface* frame_ = nullptr;

 public:
  ~SdlBackendTest() override {
    if (frame_) SDL_FreeSurface(frame_);
  }
};

bool near(Color4B a, Color4B b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string str(Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
#define EXPECT_COLOR(actual, expected) \
  EXPECT_TRUE(near(actual, expected)) << "got " << str(actual) << ", want " << str(expected)

// --- window and environment -------------------------------------------------

TEST_F(SdlBackendTest, WindowFrameAndWritableDirectory) {
  EXPECT_TRUE(be().windowOpen());
  EXPECT_EQ(be().frameSizePx(), Size(kW, kH));
  EXPECT_EQ(be().writableDir(), dir_ + "/data");  // no trailing slash
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/data"));
  // Opening the window is no trip to the background and back.
  for (const InputEvent& e : startup) {
    EXPECT_NE(e.type, InputEvent::Type::EnterBackground);
    EXPECT_NE(e.type, InputEvent::Type::EnterForeground);
  }

  // A nonsensical size falls back to the default window with a log line.
  engine::SdlWindowBackend other(dir_ + "/other");
  ASSERT_TRUE(other.createWindow("odd", 0, -5));
  EXPECT_EQ(other.frameSizePx(), Size(960, 640));
  EXPECT_EQ(logsTagged("backend.window_size"), 1);
}

TEST_F(SdlBackendTest, LanguageFromFlakLang) {
  struct Case {
    const char* value;
    engine::LanguageType want;
  } cases[] = {{"zh", engine::LanguageType::CHINESE}, {"en", engine::LanguageType::ENGLISH}};
  for (const Case& c : cases) {
    ScopedEnv lang("FLAK_LANG", c.value);
    EXPECT_EQ(engine::createSdlBackend(dir_ + "/lang")->language(), c.want) << c.value;
  }
  ScopedEnv lang("FLAK_LANG", "klingon");
  engine::createSdlBackend(dir_ + "/lang");
  EXPECT_EQ(logsTagged("settings.env", "FLAK_LANG=klingon"), 1);
}

// --- drawing --------------------------------------------------------------------

TEST_F(SdlBackendTest, PointsAreFlippedAndScaled) {
  DrawList list;
  list.commands.push_back(fill(0, 0, 16, 12, Color4B(0, 255, 0, 255)));  // bottom-left quarter
  draw(list);
  EXPECT_COLOR(at(1, 1), Color4B(0, 255, 0, 255));
  EXPECT_COLOR(at(15, 11), Color4B(0, 255, 0, 255));
  EXPECT_COLOR(at(1, 23), Color4B(0, 0, 0, 255));  // top-left
  EXPECT_COLOR(at(17, 1), Color4B(0, 0, 0, 255));  // right of it
}

TEST_F(SdlBackendTest, SpriteOrientationRotationAndMirroring) {
  // Quarters: red top-left, blue top-right, green bottom-left, yellow
  // bottom-right; rows from the top as a picture file has them.
  const Color4B kGreen(0, 255, 0, 255), kYellow(255, 255, 0, 255);
  const std::string png = writePng("quarters.png", 8, 8, [&](int x, int y) {
    return y < 4 ? (x < 4 ? kRed : kBlue) : (x < 4 ? kGreen : kYellow);
  });
  engine::TextureRef tex = be().loadTexture(png);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex.pixelWidth, 8);
  EXPECT_EQ(tex.pixelHeight, 8);

  struct Case {
    const char* name;
    Vec2 verts[4];  // bl, br, tr, tl
    bool swapU, swapV;
    Vec2 redAt, greenAt;
  } cases[] = {
      {"upright", {{8, 8}, {24, 8}, {24, 16}, {8, 16}}, false, false, {10, 14}, {10, 10}},
      // A quarter turn clockwise on screen: the top-left corner goes to the
      // top-right.
      {"turned clockwise", {{12, 20}, {12, 4}, {20, 4}, {20, 20}}, false, false, {18, 18}, {14, 18}},
      {"turned half way", {{24, 16}, {8, 16}, {8, 8}, {24, 8}}, false, false, {22, 10}, {22, 14}},
      {"mirrored by its corners", {{24, 8}, {8, 8}, {8, 16}, {24, 16}}, false, false, {22, 14}, {22, 10}},
      {"mirrored by its texture rect", {{8, 8}, {24, 8}, {24, 16}, {8, 16}}, true, false, {22, 14}, {22, 10}},
      {"upside down by its texture rect",
       {{8, 8}, {24, 8}, {24, 16}, {8, 16}},
       false,
       true,
       {10, 10},
       {10, 14}},
      {"mirrored twice: upright", {{24, 8}, {8, 8}, {8, 16}, {24, 16}}, true, false, {10, 14}, {10, 10}},
      // Not a rectangle: drawn as geometry, the same way up.
      {"trapezoid", {{6, 8}, {26, 8}, {22, 16}, {10, 16}}, false, false, {11, 14}, {10, 10}},
  };
  for (const Case& c : cases) {
    DrawList list;
    DrawCommand q = quad(tex.id, 0, 0, 1, 1);
    for (int i = 0; i < 4; ++i) q.verts[i] = c.verts[i];
    if (c.swapU) std::swap(q.u0, q.u1);
    if (c.swapV) std::swap(q.v0, q.v1);
    list.commands.push_back(q);
    draw(list);
    EXPECT_COLOR(at(c.redAt.x, c.redAt.y), kRed) << c.name;
    EXPECT_COLOR(at(c.greenAt.x, c.greenAt.y), kGreen) << c.name;
    EXPECT_COLOR(at(2, 2), Color4B(0, 0, 0, 255)) << c.name << ": outside stays black";
  }
}

TEST_F(SdlBackendTest, TintOpacityAndBlendModes) {
  engine::TextureRef white = be().loadTexture(writePng("white.png", 4, 4, kWhite));
  ASSERT_TRUE(white);
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(be().sdlRenderer(), &info), 0);
  const bool software = std::string(info.name) == "software";

  const Color4B halfRed(255, 0, 0, 128);
  struct Case {
    const char* name;
    BlendFunc blend;
    Color4B want;  // over blue
  } cases[] = {
      {"alpha", BlendFunc::ALPHA_NON_PREMULTIPLIED, {128, 0, 127, 255}},
      {"additive", BlendFunc::ADDITIVE, {128, 0, 255, 255}},
      {"opaque", BlendFunc::DISABLE, {255, 0, 0, 255}},
      // Renderers without custom blend modes draw it as plain alpha.
      {"premultiplied", BlendFunc::ALPHA_PREMULTIPLIED,
       software ? Color4B(128, 0, 127, 255) : Color4B(255, 0, 127, 255)},
  };
  for (const Case& c : cases) {
    DrawList list;
    list.commands.push_back(fill(0, 0, 32, 24, kBlue));
    list.commands.push_back(quad(white.id, 8, 8, 16, 8, halfRed, c.blend));
    draw(list);
    EXPECT_COLOR(at(16, 12), c.want) << c.name;
    EXPECT_COLOR(at(2, 2), kBlue) << c.name;
  }

  // Additive runs add up in the order given; the tint carries through the
  // geometry path too.
  DrawList list;
  list.commands.push_back(fill(0, 0, 32, 24, Color4B(40, 0, 0, 255)));
  for (int i = 0; i < 3; ++i)
    list.commands.push_back(quad(white.id, 4, 4, 8, 8, Color4B(50, 60, 0, 255), BlendFunc::ADDITIVE));
  DrawCommand trap = quad(white.id, 0, 0, 1, 1, Color4B(0, 200, 0, 255));
  trap.verts[0] = {16, 4}, trap.verts[1] = {30, 4}, trap.verts[2] = {28, 12}, trap.verts[3] = {18, 12};
  list.commands.push_back(trap);
  draw(list);
  EXPECT_COLOR(at(8, 8), Color4B(190, 180, 0, 255));
  EXPECT_COLOR(at(23, 8), Color4B(0, 200, 0, 255));
}

TEST_F(SdlBackendTest, CustomCommandsRunInOrder) {
  DrawList list;
  std::vector<int> calls;
  list.customs.push_back([&] { calls.push_back(1); });
  list.customs.push_back([&] { calls.push_back(2); });
  DrawCommand c;
  c.kind = DrawCommand::Kind::Custom;
  c.customIndex = 1;
  list.commands.push_back(c);
  c.customIndex = 0;
  list.commands.push_back(c);
  c.customIndex = 7;  // out of range: ignored
  list.commands.push_back(c);
  draw(list);
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST_F(SdlBackendTest, SmallPicturesShareAnAtlasPageWithoutBleeding) {
  const Color4B colours[] = {kRed, Color4B(0, 255, 0, 255), kBlue, Color4B(255, 255, 0, 255)};
  std::vector<engine::TextureRef> refs;
  for (int i = 0; i < 4; ++i) {
    refs.push_back(be().loadTexture(writePng("small" + std::to_string(i) + ".png", 6, 6, colours[i])));
    ASSERT_TRUE(refs.back());
    EXPECT_EQ(be().textures().pageOf(refs.back().id), 0);
  }
  EXPECT_EQ(be().textures().pageCount(), 1);

  // Side by side, stretched: every edge pixel keeps its own colour.
  DrawList list;
  for (int i = 0; i < 4; ++i) list.commands.push_back(quad(refs[size_t(i)].id, float(i) * 8, 0, 8, 24));
  draw(list);
  for (int i = 0; i < 4; ++i) {
    EXPECT_COLOR(at(float(i) * 8 + 0.3f, 12), colours[i]) << i;
    EXPECT_COLOR(at(float(i) * 8 + 7.7f, 12), colours[i]) << i;
    EXPECT_COLOR(at(float(i) * 8 + 4, 23.7f), colours[i]) << i;
  }

  // The padding round each picture repeats its edge, so a GPU's filtering
  // at the edge never reaches the neighbour: copy the padded box 1:1.
  engine::SdlTextures::Source red = be().textures().lookup(refs[0].id);
  ASSERT_TRUE(red.texture);
  const int pad = engine::SdlTextures::kPadding;
  SDL_Rect padded{red.rect.x - pad, red.rect.y - pad, red.rect.w + 2 * pad, red.rect.h + 2 * pad};
  SDL_Rect dst{0, 0, padded.w, padded.h};
  SDL_SetTextureColorMod(red.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(red.texture, 255);
  // Blended over black, so the padding needs its alpha as well as its colour.
  SDL_SetTextureBlendMode(red.texture, SDL_BLENDMODE_BLEND);
  *red.state = engine::SdlTextures::State{255, 255, 255, 255, SDL_BLENDMODE_BLEND};
  SDL_RenderClear(be().sdlRenderer());
  SDL_RenderCopy(be().sdlRenderer(), red.texture, &padded, &dst);
  SDL_FreeSurface(frame_);
  frame_ = be().readFrame();
  ASSERT_NE(frame_, nullptr);
  for (Vec2 corner : {Vec2(0, 0), Vec2(float(padded.w - 1), 0), Vec2(0, float(padded.h - 1)),
                      Vec2(float(padded.w - 1), float(padded.h - 1))}) {
    Uint32 v =
        static_cast<const Uint32*>(frame_->pixels)[int(corner.y) * (frame_->pitch / 4) + int(corner.x)];
    EXPECT_EQ(v & 0xFFFFFF, 0xFF0000u) << corner.x << "," << corner.y;
  }

  // A background-sized picture gets a texture of its own.
  engine::TextureRef big = be().loadTexture(writePng("big.png", 1100, 700, kBlue));
  ASSERT_TRUE(big);
  EXPECT_EQ(be().textures().pageOf(big.id), -1);
  DrawList bg;
  bg.commands.push_back(quad(big.id, 0, 0, 32, 24, kWhite, BlendFunc::DISABLE));
  draw(bg);
  EXPECT_COLOR(at(16, 12), kBlue);

  // Released slots are used again: the page count stays at one.
  be().releaseTexture(refs[1].id);
  engine::TextureRef again = be().loadTexture(writePng("again.png", 6, 6, kWhite));
  EXPECT_EQ(be().textures().pageOf(again.id), 0);
  EXPECT_EQ(be().textures().pageCount(), 1);
  EXPECT_FALSE(be().textures().lookup(refs[1].id).texture);
}

TEST_F(SdlBackendTest, APictureLoadedAgainKeepsItsOneSlot) {
  // The engine's picture cache forgets its textures on a reset without
  // releasing them, and the next scene loads the same files again. A copy
  // each time would fill the page and put the next scene's pictures on two
  // pages, one texture switch after another in every frame.
  engine::SdlTextures& t = be().textures();
  const int pad = engine::SdlTextures::kPadding;
  const int side = std::min(500, t.pageSize() / 2 - 2 * pad);  // still shares a page
  const int perPage = (t.pageSize() / (side + 2 * pad)) * (t.pageSize() / (side + 2 * pad));
  const std::string bigPath = writePng("big.png", side, side, kBlue);
  const std::string smallPath = writePng("small.png", 6, 6, kRed);
  const engine::TextureRef big = be().loadTexture(bigPath), small = be().loadTexture(smallPath);
  ASSERT_TRUE(big && small);
  ASSERT_EQ(t.pageOf(big.id), 0);
  const SDL_Rect bigRect = t.lookup(big.id).rect;
  for (int round = 0; round < perPage + 1; ++round) {
    const engine::TextureRef b = be().loadTexture(bigPath), s = be().loadTexture(smallPath);
    ASSERT_EQ(b.id, big.id) << round;
    ASSERT_EQ(s.id, small.id) << round;
    EXPECT_EQ(b.pixelWidth, side);
    EXPECT_EQ(s.pixelHeight, 6);
  }
  EXPECT_EQ(t.pageCount(), 1);
  EXPECT_EQ(t.pageOf(small.id), t.pageOf(big.id));
  const SDL_Rect after = t.lookup(big.id).rect;
  EXPECT_TRUE(after.x == bigRect.x && after.y == bigRect.y && after.w == side && after.h == side);

  // Each load is matched by one release: the picture stays until the last.
  for (int i = 0; i < perPage + 1; ++i) be().releaseTexture(big.id);
  EXPECT_TRUE(t.lookup(big.id).texture);
  DrawList list;
  list.commands.push_back(quad(big.id, 0, 0, 32, 24));
  draw(list);
  EXPECT_COLOR(at(16, 12), kBlue);
  be().releaseTexture(big.id);
  EXPECT_FALSE(t.lookup(big.id).texture);
  // Gone for good, the file loads afresh under a new id.
  const engine::TextureRef fresh = be().loadTexture(bigPath);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.id, big.id);
  EXPECT_EQ(t.pageCount(), 1);
}

TEST_F(SdlBackendTest, BadPicturesGiveEmptyTexturesAndOneLine) {
  std::ofstream(dir_ + "/broken.png") << "this is not a picture";
  const std::string paths[] = {dir_ + "/missing.png", dir_ + "/broken.png"};
  for (const std::string& p : paths) {
    logLines.clear();
    engine::TextureRef t = be().loadTexture(p);
    EXPECT_FALSE(t) << p;
    EXPECT_EQ(logsTagged("asset.unreadable", p), 1) << p;
  }
  // Drawing an unknown texture id draws nothing and does not crash.
  DrawList list;
  list.commands.push_back(quad(12345, 0, 0, 32, 24));
  draw(list);
  EXPECT_COLOR(at(16, 12), Color4B(0, 0, 0, 255));
}

TEST_F(SdlBackendTest, TexturesComeBackAfterADeviceReset) {
  engine::TextureRef small =
      be().loadTexture(writePng("reset.png", 8, 4, [](int x, int) { return x < 4 ? kRed : kBlue; }));
  ASSERT_TRUE(small);
  SDL_Event e{};
  e.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&e);
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(logsTagged("backend.textures_reset"), 1);
  DrawList list;
  list.commands.push_back(quad(small.id, 0, 0, 32, 24));
  draw(list);
  EXPECT_COLOR(at(4, 12), kRed);
  EXPECT_COLOR(at(28, 12), kBlue);
}

TEST_F(SdlBackendTest, ScreenshotAfterTheChosenFrame) {
  const std::string shot = dir_ + "/shot.png";
  ScopedEnv path("FLAK_SCREENSHOT", shot.c_str());
  ScopedEnv frame("FLAK_SCREENSHOT_FRAME", "2");
  engine::SdlWindowBackend b(dir_ + "/shotdata");
  ASSERT_TRUE(b.createWindow("shot", kW, kH));
  DrawList list;
  list.commands.push_back(fill(0, 0, 16, 24, kRed));  // left half
  b.render(list, kScale, kView);
  EXPECT_FALSE(std::filesystem::exists(shot));
  b.render(list, kScale, kView);
  ASSERT_TRUE(std::filesystem::exists(shot));
  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  const Uint32* px = static_cast<const Uint32*>(argb->pixels);
  EXPECT_EQ(argb->w, kW);
  EXPECT_EQ(px[10 * (argb->pitch / 4) + 4] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(px[10 * (argb->pitch / 4) + 60] & 0xFFFFFF, 0u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
}

// --- text ----------------------------------------------------------------------

TEST_F(SdlBackendTest, TextIsMeasuredAndDrawnFromTheFont) {
  const char* res = std::getenv("FLAK_RESOURCES");
  const std::string font = std::string(res ? res : "resources") + "/fonts/space.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no game font at " << font;

  const Size hi = be().measureText("Hi", font, 10);
  const Size hello = be().measureText("Hello there", font, 10);
  EXPECT_GT(hi.width, 0);
  EXPECT_GT(hi.height, 0);
  EXPECT_GT(hello.width, hi.width);
  const Size twoLines = be().measureText("Hi\nHi", font, 10);
  EXPECT_NEAR(twoLines.width, hi.width, 0.5f);
  EXPECT_GT(twoLines.height, hi.height * 1.5f);

  // Rasterised at points x pixel scale.
  engine::TextureRef t = be().makeTextTexture("Hello there", font, 10, kScale);
  ASSERT_TRUE(t);
  EXPECT_NEAR(float(t.pixelWidth), hello.width * kScale, hello.width * kScale * 0.15f);
  DrawList list;
  list.commands.push_back(quad(t.id, 0, 0, float(t.pixelWidth) / kScale, float(t.pixelHeight) / kScale,
                               Color4B(255, 255, 0, 255)));
  draw(list);
  int ink = 0;
  for (float y = 0.25f; y < float(t.pixelHeight) / kScale && y < 24; y += 0.5f)
    for (float x = 0.25f; x < float(t.pixelWidth) / kScale && x < 32; x += 0.5f) {
      Color4B c = at(x, y);
      if (c.r > 128 && c.g > 128 && c.b < 64) ++ink;  // tinted yellow
    }
  EXPECT_GT(ink, 10);
  be().releaseTexture(t.id);
  EXPECT_FALSE(be().textures().lookup(t.id).texture);
}

TEST_F(SdlBackendTest, LabelsShareAnAtlasPageWithoutBleeding) {
  const char* res = std::getenv("FLAK_RESOURCES");
  const std::string font = std::string(res ? res : "resources") + "/fonts/space.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no game font at " << font;

  engine::TextureRef hi = be().makeTextTexture("Hi", font, 6, kScale);
  engine::TextureRef ww = be().makeTextTexture("WW", font, 6, kScale);
  ASSERT_TRUE(hi);
  ASSERT_TRUE(ww);
  ASSERT_GE(be().textures().pageOf(hi.id), 0);
  EXPECT_EQ(be().textures().pageOf(ww.id), be().textures().pageOf(hi.id));
  EXPECT_EQ(be().textures().lookup(hi.id).texture, be().textures().lookup(ww.id).texture);

  // Ink (tinted yellow) in each label's own box, nothing between or beside.
  const float hiW = float(hi.pixelWidth) / kScale, hiH = float(hi.pixelHeight) / kScale;
  const float wwW = float(ww.pixelWidth) / kScale, wwH = float(ww.pixelHeight) / kScale;
  ASSERT_LT(hiW + wwW + 4, 32.0f);
  const Color4B yellow(255, 255, 0, 255);
  auto inkIn = [&](float x0, float x1, float y1) {
    int ink = 0;
    for (float y = 0.25f; y < y1 && y < 24; y += 0.5f)
      for (float x = x0 + 0.25f; x < x1; x += 0.5f) {
        Color4B c = at(x, y);
        ink += c.r > 64 || c.g > 64 || c.b > 64;
      }
    return ink;
  };
  auto drawBoth = [&] {
    DrawList list;
    list.commands.push_back(quad(hi.id, 0, 0, hiW, hiH, yellow));
    list.commands.push_back(quad(ww.id, hiW + 4, 0, wwW, wwH, yellow));
    draw(list);
  };
  drawBoth();
  EXPECT_GT(inkIn(0, hiW, hiH), 5);
  EXPECT_GT(inkIn(hiW + 4, hiW + 4 + wwW, wwH), 5);
  EXPECT_EQ(inkIn(hiW + 0.5f, hiW + 3.5f, 24), 0);
  EXPECT_EQ(inkIn(hiW + 4 + wwW + 0.5f, 32, 24), 0);

  // The padding round a text slot is transparent, whatever lies next to it
  // in the page and whatever text had the slot before: copy the padded box
  // 1:1 over black and its ring must stay black.
  auto paddingIsClear = [&](int id) {
    engine::SdlTextures::Source src = be().textures().lookup(id);
    if (!src.texture) return false;
    const int pad = engine::SdlTextures::kPadding;
    SDL_Rect padded{src.rect.x - pad, src.rect.y - pad, src.rect.w + 2 * pad, src.rect.h + 2 * pad};
    if (padded.w > kW || padded.h > kH) return false;
    SDL_Rect dst{0, 0, padded.w, padded.h};
    SDL_SetTextureColorMod(src.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(src.texture, 255);
    SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_BLEND);
    *src.state = engine::SdlTextures::State{255, 255, 255, 255, SDL_BLENDMODE_BLEND};
    SDL_SetRenderDrawColor(be().sdlRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(be().sdlRenderer());
    SDL_RenderCopy(be().sdlRenderer(), src.texture, &padded, &dst);
    SDL_FreeSurface(frame_);
    frame_ = be().readFrame();
    if (!frame_) return false;
    bool clear = true;
    int ink = 0;
    for (int y = 0; y < padded.h; ++y)
      for (int x = 0; x < padded.w; ++x) {
        const Uint32 v = static_cast<const Uint32*>(frame_->pixels)[y * (frame_->pitch / 4) + x];
        const bool ring = x < pad || y < pad || x >= padded.w - pad || y >= padded.h - pad;
        if (ring && (v & 0xFFFFFF) != 0) {
          ADD_FAILURE() << "ink 0x" << std::hex << v << " in the padding at " << std::dec << x << "," << y;
          clear = false;
        }
        ink += !ring && (v & 0xFF) > 64;
      }
    EXPECT_GT(ink, 3) << "no ink inside the slot of texture " << id;
    return clear;
  };
  EXPECT_TRUE(paddingIsClear(hi.id));
  EXPECT_TRUE(paddingIsClear(ww.id));

  // A label whose text changes lets go of its slot; shorter text takes it
  // over without the old glyphs showing round it.
  const SDL_Rect hiRect = be().textures().lookup(hi.id).rect;
  be().releaseTexture(hi.id);
  engine::TextureRef i = be().makeTextTexture("I", font, 6, kScale);
  ASSERT_TRUE(i);
  EXPECT_EQ(be().textures().pageOf(i.id), be().textures().pageOf(ww.id));
  EXPECT_EQ(be().textures().lookup(i.id).rect.x, hiRect.x);
  EXPECT_EQ(be().textures().lookup(i.id).rect.y, hiRect.y);
  EXPECT_TRUE(paddingIsClear(i.id));
  EXPECT_EQ(be().textures().pageCount(), 1);

  // A device reset rebuilds the text in its slots from string, font and size.
  hi = be().makeTextTexture("Hi", font, 6, kScale);
  ASSERT_TRUE(hi);
  SDL_Event e{};
  e.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&e);
  EXPECT_TRUE(poll().empty());
  drawBoth();
  EXPECT_GT(inkIn(0, hiW, hiH), 5);
  EXPECT_GT(inkIn(hiW + 4, hiW + 4 + wwW, wwH), 5);
  EXPECT_EQ(inkIn(hiW + 0.5f, hiW + 3.5f, 24), 0);
  EXPECT_TRUE(paddingIsClear(ww.id));
}

// A counter's new value goes into its atlas slot drawn from the font's
// glyphs, without SDL_ttf rendering it: the same pixels as SDL_ttf's own
// picture of it, on screen.
TEST_F(SdlBackendTest, CounterTextFromTheGlyphTableIsSdlTtfsPicture) {
  const char* res = std::getenv("FLAK_RESOURCES");
  const std::string font = std::string(res ? res : "resources") + "/fonts/space.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no game font at " << font;
  const int px = 16;
  // Draws the rectangle of `tex` 1:1 at the window's corner over black and
  // reads the frame back.
  auto shown = [&](SDL_Texture* tex, const SDL_Rect& rect) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(be().sdlRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(be().sdlRenderer());
    SDL_Rect dst{0, 0, rect.w, rect.h};
    SDL_RenderCopy(be().sdlRenderer(), tex, &rect, &dst);
    std::vector<Uint32> pixels;
    SDL_Surface* f = be().readFrame();
    if (!f) return pixels;
    for (int y = 0; y < rect.h; ++y)
      for (int x = 0; x < rect.w; ++x)
        pixels.push_back(static_cast<const Uint32*>(f->pixels)[y * (f->pitch / 4) + x]);
    SDL_FreeSurface(f);
    return pixels;
  };
  for (const char* text : {"1234", " 907", "X42"}) {
    SCOPED_TRACE(text);
    engine::TextureRef t = be().makeTextTexture(text, font, float(px) / kScale, kScale);
    ASSERT_TRUE(t);
    int w = 0, h = 0;
    engine::TtfMeasure* glyphs = be().fonts().measurer(font, px);
    ASSERT_TRUE(glyphs);
    EXPECT_TRUE(glyphs->blendedSize(text, w, h));  // drawn from the table
    TTF_Font* f = be().fonts().get(font, px);
    SDL_Surface* theirs = TTF_RenderUTF8_Blended(f, text, SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(theirs);
    EXPECT_EQ(t.pixelWidth, theirs->w);
    EXPECT_EQ(t.pixelHeight, theirs->h);
    SDL_Texture* own = SDL_CreateTextureFromSurface(be().sdlRenderer(), theirs);
    ASSERT_TRUE(own);
    const SDL_Rect all{0, 0, theirs->w, theirs->h};
    const std::vector<Uint32> expected = shown(own, all);
    SDL_DestroyTexture(own);
    SDL_FreeSurface(theirs);
    engine::SdlTextures::Source src = be().textures().lookup(t.id);
    ASSERT_TRUE(src.texture);
    ASSERT_GE(be().textures().pageOf(t.id), 0);
    *src.state = engine::SdlTextures::State{255, 255, 255, 255, SDL_BLENDMODE_BLEND};
    const std::vector<Uint32> ours = shown(src.texture, src.rect);
    EXPECT_EQ(ours, expected);
    int ink = 0;
    for (Uint32 v : ours) ink += (v & 0xFF) > 64;
    EXPECT_GT(ink, 10);
    be().releaseTexture(t.id);
  }
}

// A score or a counter shows a new value every few frames: once its font's
// glyphs and their pairs are known, measuring it, making its texture in the
// atlas and letting the old one go allocate nothing, in SDL_ttf neither.
TEST_F(SdlBackendTest, ANewCounterTextAllocatesNothingOnceItsGlyphsAreKnown) {
#if !FLAK_COUNT_MALLOC
  GTEST_SKIP() << "allocations are counted in the plain build only";
#else
  const char* res = std::getenv("FLAK_RESOURCES");
  const std::string font = std::string(res ? res : "resources") + "/fonts/space.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << "no game font at " << font;
  char text[32];
  auto show = [&](const char* format, int v) {
    std::snprintf(text, sizeof text, format, v);
    const Size size = be().measureText(text, font, 12);
    engine::TextureRef t = be().makeTextTexture(text, font, 12, kScale);
    const bool ok = size.width > 0 && t && be().textures().pageOf(t.id) >= 0;
    be().releaseTexture(t.id);
    return ok;
  };
  // Every pair of digits, in texts as long as the counted ones: 1abab and
  // 2abab for every a and b.
  for (int first = 1; first <= 2; ++first)
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < 10; ++b) {
        const int v = first * 10000 + a * 1000 + b * 100 + a * 10 + b;
        ASSERT_TRUE(show("%7d", v));
        ASSERT_TRUE(show("Inc %d", v));
      }
  int shown = 0;
  const long mallocs = flaktest::mallocsDuring([&] {
    for (int v = 0; v < 300; ++v) shown += show(v % 2 ? "Inc %d" : "%7d", 12345 + 37 * v) ? 1 : 0;
  });
  EXPECT_EQ(mallocs, 0);
  EXPECT_EQ(shown, 300);
  // The counter sees SDL_ttf's allocations: a text outside the table.
  EXPECT_GT(flaktest::mallocsDuring([&] { (void)be().measureText("caf\xc3\xa9", font, 12); }), 0);
#endif
}

TEST_F(SdlBackendTest, MissingFontLogsOnceAndGivesNothing) {
  const std::string font = dir_ + "/nofont.ttf";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(be().measureText("abc", font, 12), Size());
    EXPECT_FALSE(be().makeTextTexture("abc", font, 12, 1));
  }
  EXPECT_EQ(logsTagged("asset.unreadable", font), 1);
}

// --- input ---------------------------------------------------------------------

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = 0;
  return e;
}
SDL_Event mouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}
SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Compact event text for table comparisons.
std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    char buf[64];
    switch (e.type) {
      case InputEvent::Type::TouchBegan:
        std::snprintf(buf, sizeof buf, "began %d %g %g", e.touchId, e.x, e.y);
        break;
      case InputEvent::Type::TouchMoved:
        std::snprintf(buf, sizeof buf, "moved %d %g %g", e.touchId, e.x, e.y);
        break;
      case InputEvent::Type::TouchEnded:
        std::snprintf(buf, sizeof buf, "ended %d %g %g", e.touchId, e.x, e.y);
        break;
      case InputEvent::Type::TouchCancelled:
        std::snprintf(buf, sizeof buf, "cancelled %d", e.touchId);
        break;
      case InputEvent::Type::KeyPressed:
      case InputEvent::Type::KeyReleased: {
        static const std::pair<KeyCode, const char*> kNames[] = {{KeyCode::BACK, "back"},
                                                                 {KeyCode::OTHER, "other"},
                                                                 {KeyCode::A, "a"},
                                                                 {KeyCode::D, "d"},
                                                                 {KeyCode::P, "p"},
                                                                 {KeyCode::TAB, "tab"},
                                                                 {KeyCode::BACKTAB, "backtab"},
                                                                 {KeyCode::DIGIT_1, "1"},
                                                                 {KeyCode::DIGIT_4, "4"}};
        const char* name = "?";
        for (const auto& [k, n] : kNames)
          if (k == e.key) name = n;
        std::snprintf(buf, sizeof buf, "%s %s", e.type == InputEvent::Type::KeyPressed ? "press" : "release",
                      name);
        break;
      }
      case InputEvent::Type::EnterBackground:
        std::snprintf(buf, sizeof buf, "background");
        break;
      case InputEvent::Type::EnterForeground:
        std::snprintf(buf, sizeof buf, "foreground");
        break;
      case InputEvent::Type::FocusLost:
        std::snprintf(buf, sizeof buf, "focus-lost");
        break;
      case InputEvent::Type::FocusGained:
        std::snprintf(buf, sizeof buf, "focus-gained");
        break;
      case InputEvent::Type::Resize:
        std::snprintf(buf, sizeof buf, "resize %dx%d", e.width, e.height);
        break;
      case InputEvent::Type::Quit:
        std::snprintf(buf, sizeof buf, "quit");
        break;
    }
    if (!s.empty()) s += "; ";
    s += buf;
  }
  return s;
}

TEST_F(SdlBackendTest, SdlEventsBecomeEngineEvents) {
  struct Step {
    std::vector<SDL_Event> push;
    std::string want;
  } steps[] = {
      // The mouse is touch 0, and moves count only while the button is held.
      {{mouseMotion(5, 5)}, ""},
      {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseMotion(12, 22),
        mouseButton(SDL_MOUSEBUTTONUP, 13, 23)},
       "began 0 10 20; moved 0 12 22; ended 0 13 23"},
      {{mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
        mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_RIGHT)},
       ""},
      // Fingers: SDL's ids become small ones, positions window pixels.
      {{finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f),
        finger(SDL_FINGERMOTION, 9001, 0.75f, 0.5f), finger(SDL_FINGERUP, 9001, 0.75f, 0.5f),
        finger(SDL_FINGERDOWN, 5, 1.0f, 1.0f)},
       "began 0 32 12; began 1 16 24; moved 0 48 24; ended 0 48 24; began 0 64 48"},
      // Moves and lifts of a finger never seen going down are dropped.
      {{finger(SDL_FINGERMOTION, 4242, 0.1f, 0.1f), finger(SDL_FINGERUP, 4242, 0.1f, 0.1f)}, ""},
      {{finger(SDL_FINGERUP, 77, 0.25f, 0.5f), finger(SDL_FINGERUP, 5, 1, 1)},
       "ended 1 16 24; ended 0 64 48"},
      // Three keys mean back; a held key's repeats are not new presses.
      {{key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true), key(SDL_KEYUP, SDLK_ESCAPE),
        key(SDL_KEYDOWN, SDLK_BACKSPACE), key(SDL_KEYDOWN, SDLK_AC_BACK), key(SDL_KEYDOWN, SDLK_z)},
       "press back; release back; press back; press back; press other"},
      // The keys of keyboard play; Shift makes Tab go backwards.
      {{key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYDOWN, SDLK_d), key(SDL_KEYDOWN, SDLK_p),
        key(SDL_KEYDOWN, SDLK_TAB), key(SDL_KEYDOWN, SDLK_TAB, false, KMOD_LSHIFT),
        key(SDL_KEYDOWN, SDLK_KP_1), key(SDL_KEYUP, SDLK_4)},
       "press a; press d; press p; press tab; press backtab; press 1; release 4"},
      // Another window takes the keyboard: a held button is cancelled (it
      // may never be seen coming up); the return is news of its own.
      {{mouseButton(SDL_MOUSEBUTTONDOWN, 3, 4), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
       "began 0 3 4; cancelled 0; focus-lost; focus-gained"},
      // Minimise/restore once each, whatever SDL repeats; a held touch is
      // cancelled on the way out.
      {{mouseButton(SDL_MOUSEBUTTONDOWN, 3, 4), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
        windowEvent(SDL_WINDOWEVENT_HIDDEN), mouseMotion(5, 5)},
       "began 0 3 4; cancelled 0; background"},
      {{windowEvent(SDL_WINDOWEVENT_RESTORED), windowEvent(SDL_WINDOWEVENT_SHOWN)}, "foreground"},
      {{windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)}, "resize 64x48"},
  };
  for (const Step& s : steps) {
    for (SDL_Event e : s.push) ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(describe(poll()), s.want);
  }

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(describe(poll()), "quit");
  EXPECT_FALSE(be().windowOpen());
}

TEST_F(SdlBackendTest, ResizingTheWindowReportsTheNewPixelSize) {
  SDL_SetWindowSize(be().sdlWindow(), 200, 150);
  std::vector<InputEvent> events = poll();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(describe(events).find("resize 200x150") != std::string::npos, true) << describe(events);
  EXPECT_EQ(be().frameSizePx(), Size(200, 150));
}

// --- audio ---------------------------------------------------------------------

// A short 16-bit mono WAV.
std::string writeWav(const std::string& path) {
  const int rate = 22050, n = rate / 10;
  std::vector<int16_t> samples(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) samples[size_t(i)] = int16_t(8000 * std::sin(i * 0.1));
  auto put32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream f(path, std::ios::binary);
  f.write("RIFF", 4);
  put32(f, 36 + uint32_t(n) * 2);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);
  put16(f, 1);
  put32(f, rate);
  put32(f, rate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, uint32_t(n) * 2);
  f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(n) * 2);
  return path;
}

TEST_F(SdlBackendTest, EffectsAndMusicOnTheDummyDevice) {
  ASSERT_TRUE(be().audio().isOpen());
  const std::string wav = writeWav(dir_ + "/boom.wav");
  be().preloadEffect(wav);
  be().setEffectsVolume(0.5f);
  EXPECT_GT(be().playEffect(wav, false, 1, 0, 1), 0);
  const int ch = be().playEffect(wav, false, 1, -1, 0.5f);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(Mix_Volume(ch - 1, -1), 32);  // 0.5 effects volume x 0.5 gain of the mixer's 128

  const std::string missing = dir_ + "/missing.wav";
  EXPECT_EQ(be().playEffect(missing, false, 1, 0, 1), 0);
  EXPECT_EQ(be().playEffect(missing, false, 1, 0, 1), 0);
  EXPECT_EQ(logsTagged("asset.missing", missing), 1);

  be().playMusic(wav, true);
  EXPECT_TRUE(be().isMusicPlaying());
  be().pauseMusic();
  EXPECT_FALSE(be().isMusicPlaying());
  be().resumeMusic();
  EXPECT_TRUE(be().isMusicPlaying());
  be().stopMusic();
  EXPECT_FALSE(be().isMusicPlaying());
  be().playMusic(dir_ + "/nomusic.mp3", true);
  EXPECT_FALSE(be().isMusicPlaying());
  EXPECT_EQ(logsTagged("asset.missing", "nomusic.mp3"), 1);
}

TEST_F(SdlBackendTest, NoSoundDeviceIsSilentButKeepsTheMusicState) {
  backend_.reset();
  ScopedEnv audio("SDL_AUDIODRIVER", "no-such-driver");
  logLines.clear();
  engine::SdlWindowBackend b(dir_ + "/silent");
  EXPECT_FALSE(b.audio().isOpen());
  EXPECT_EQ(logsTagged("audio.off"), 1);
  EXPECT_EQ(logLines.size(), 1u);

  const std::string wav = writeWav(dir_ + "/boom.wav");
  b.preloadEffect(wav);
  EXPECT_EQ(b.playEffect(wav, false, 1, 0, 1), 0);
  b.stopAllEffects();
  b.playMusic(wav, true);
  EXPECT_TRUE(b.isMusicPlaying());
  b.pauseMusic();
  EXPECT_FALSE(b.isMusicPlaying());
  b.resumeMusic();
  EXPECT_TRUE(b.isMusicPlaying());
  EXPECT_EQ(logLines.size(), 1u);  // nothing more to say
}

// --- the two backends agree ---------------------------------------------------

// Every test runs on the headless backend and the player sees the SDL one:
// the same scene must come out the same through both.
class SdlAndHeadlessTest : public flaktest::EngineFixture {
 protected:
  // Puts the director on a real SDL window with a 960x640 view (the
  // fixture's headless backend is gone after this). Never null; owned by
  // the director.
  engine::SdlWindowBackend* useSdlWindow() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    auto owned = std::make_unique<engine::SdlWindowBackend>(tempDir() + "/sdl");
    engine::SdlWindowBackend* sdl = owned.get();
    director->setBackend(std::move(owned));
    view_ = engine::View::createWithFrameSize("flak", 960, 640);
    view_->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view_);
    return sdl;
  }
  // Leaves the SDL backend's teardown to this test, not to the next one.
  void backToHeadless() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setBackend(std::make_unique<engine::HeadlessBackend>(tempDir()));
  }
  engine::View* view_ = nullptr;
};

TEST_F(SdlAndHeadlessTest, TheSameSceneLooksTheSameThroughBothBackends) {
  const std::string res = tempDir() + "/res";
  const std::string font = engine::FileUtils::getInstance()->fullPathForFilename("fonts/space.ttf");
  ASSERT_FALSE(font.empty()) << "fonts/space.ttf is part of resources/";
  std::filesystem::create_directories(res + "/fonts");
  std::filesystem::copy_file(font, res + "/fonts/space.ttf");
  flaktest::ScopedResourceRoot root(res);
  const Color4B kGreen(0, 255, 0, 255), kYellow(255, 255, 0, 255);
  flaktest::writePicture(res, "ipad/quarters.png", 40, 40, [&](int x, int y) {
    return y < 20 ? (x < 20 ? kRed : kBlue) : (x < 20 ? kGreen : kYellow);
  });
  flaktest::writePicture(res, "ipad/white.png", 40, 40, kWhite);
  flaktest::writePicture(res, "ipad/glow.png", 32, 32, [](int x, int y) {
    const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 16.0f;
    return Color4B(255, 255, 255, Uint8(std::clamp(1.0f - d, 0.0f, 1.0f) * 255));
  });

  engine::Director* director = engine::Director::getInstance();
  auto buildScene = [&] {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(Color4B(20, 40, 60, 255)));
    const float turns[] = {0, 30, 90, -45};
    for (int i = 0; i < 4; ++i) {
      engine::Sprite* s = engine::Sprite::create("quarters.png");
      s->setPosition(100 + 120 * float(i), 480);
      s->setRotation(turns[i]);
      s->setScale(1.5f);
      scene->addChild(s);
    }
    engine::Sprite* mirrored = engine::Sprite::create("quarters.png");
    mirrored->setPosition(600, 480);
    mirrored->setFlippedX(true);
    scene->addChild(mirrored);
    engine::Sprite* squashed = engine::Sprite::create("quarters.png");
    squashed->setPosition(720, 480);
    squashed->setScale(2.0f, 0.5f);
    squashed->setRotation(20);
    scene->addChild(squashed);
    engine::Sprite* tinted = engine::Sprite::create("white.png");
    tinted->setPosition(120, 250);
    tinted->setColor(engine::Color3B(255, 128, 0));
    tinted->setOpacity(150);
    scene->addChild(tinted);
    for (int i = 0; i < 6; ++i) {
      engine::Sprite* g = engine::Sprite::create("glow.png");
      g->setPosition(300 + 12 * float(i), 250 + 6 * float(i));
      g->setColor(engine::Color3B(255, 80, 20));
      g->setBlendFunc(BlendFunc::ADDITIVE);
      scene->addChild(g);
    }
    scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 60), 200, 100));
    engine::Label* text = engine::Label::createWithTTF("FLAK 1234", "fonts/space.ttf", 48);
    text->setPosition(650, 250);
    text->setColor(engine::Color3B(0, 218, 254));
    scene->addChild(text);
    director->runWithScene(scene);
  };

  buildScene();
  runFrames(2);
  const std::string shot = tempDir() + "/headless.png";
  ASSERT_TRUE(backend().savePNG(shot));
  flaktest::Picture headless;
  ASSERT_TRUE(headless.load(shot));

  // The same through SDL.
  engine::SdlWindowBackend* sdl = useSdlWindow();
  buildScene();
  director->mainLoop(1.0f / 60);
  director->mainLoop(1.0f / 60);
  sdl->drawFrame(director->lastDrawList(), view_->getScale(), director->getWinSize());
  SDL_Surface* frame = sdl->readFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->w, headless.w);
  ASSERT_EQ(frame->h, headless.h);

  // Edges may be filtered a little differently; the pictures may not.
  long differing = 0;
  const int tolerance = 48;
  for (int y = 0; y < frame->h; ++y)
    for (int x = 0; x < frame->w; ++x) {
      const Uint32 v = static_cast<const Uint32*>(frame->pixels)[y * (frame->pitch / 4) + x];
      const Color4B h = headless.at(x, y);
      const int d = std::max({std::abs(int((v >> 16) & 255) - h.r), std::abs(int((v >> 8) & 255) - h.g),
                              std::abs(int(v & 255) - h.b)});
      differing += d > tolerance;
    }
  SDL_FreeSurface(frame);
  EXPECT_LT(differing, long(headless.w) * headless.h / 200)
      << "pixels that differ by more than " << tolerance;

  backToHeadless();
}

// A window dragged larger: SDL's size event reaches the view through the
// director's input, and the running scene is laid out for it before the
// next frame is drawn.
TEST_F(SdlAndHeadlessTest, AResizedWindowReachesTheRunningScene) {
  engine::Director* director = engine::Director::getInstance();
  engine::SdlWindowBackend* sdl = useSdlWindow();
  engine::Scene* scene = engine::Scene::create();
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer);
  director->runWithScene(scene);
  director->mainLoop(1.0f / 60);

  SDL_SetWindowSize(sdl->sdlWindow(), 1920, 1080);
  std::vector<InputEvent> events;
  sdl->pollEvents(events);
  director->handleInput(events);
  EXPECT_EQ(view_->getFrameSize(), Size(1920, 1080));
  EXPECT_EQ(director->getWinSize(), Size(1138, 640));
  EXPECT_EQ(layer->getContentSize(), Size(1138, 640));
  director->mainLoop(1.0f / 60);

  backToHeadless();
}

// --- the atlas packer ----------------------------------------------------------

TEST(ShelfPackerTest, BoxesStayInsideAndNeverOverlap) {
  engine::ShelfPacker p(64, 64);
  struct Box {
    int x, y, w, h;
  };
  std::vector<Box> placed;
  const int sizes[][2] = {{10, 10}, {30, 8}, {5, 20}, {64, 4}, {12, 12}, {20, 3}, {7, 7}, {40, 10}, {9, 30}};
  for (int round = 0; round < 4; ++round)
    for (auto& s : sizes) {
      int x, y;
      if (!p.insert(s[0], s[1], x, y)) continue;
      placed.push_back({x, y, s[0], s[1]});
    }
  ASSERT_GT(placed.size(), 8u);
  EXPECT_EQ(p.liveBoxes(), int(placed.size()));
  for (size_t i = 0; i < placed.size(); ++i) {
    const Box& a = placed[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 64 && a.y + a.h <= 64) << i;
    for (size_t j = 0; j < i; ++j) {
      const Box& b = placed[j];
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << i << " overlaps " << j;
    }
  }
  int x, y;
  EXPECT_FALSE(p.insert(65, 1, x, y));
  EXPECT_FALSE(p.insert(0, 5, x, y));

  // A freed box is handed to the next box that fits in it.
  const Box gone = placed[2];
  p.release(gone.x, gone.y, gone.w, gone.h);
  ASSERT_TRUE(p.insert(gone.w, gone.h, x, y));
  EXPECT_EQ(x, gone.x);
  EXPECT_EQ(y, gone.y);

  // A smaller box takes a freed one without losing the rest of it: the
  // part it leaves over goes to the next box that fits there (text slots
  // churn all the time; without this a page fills up with lost space).
  const auto wide = std::find_if(placed.begin(), placed.end(), [](const Box& b) { return b.w == 40; });
  ASSERT_NE(wide, placed.end());
  p.release(wide->x, wide->y, wide->w, wide->h);
  ASSERT_TRUE(p.insert(25, wide->h, x, y));
  EXPECT_EQ(x, wide->x);
  EXPECT_EQ(y, wide->y);
  ASSERT_TRUE(p.insert(15, wide->h, x, y));
  EXPECT_EQ(x, wide->x + 25);
  EXPECT_EQ(y, wide->y);
  *wide = Box{wide->x, wide->y, 25, wide->h};
  placed.push_back({x, y, 15, wide->h});

  // Once everything is gone the whole page is free again.
  for (const Box& b : placed) p.release(b.x, b.y, b.w, b.h);
  EXPECT_EQ(p.liveBoxes(), 0);
  EXPECT_TRUE(p.insert(64, 64, x, y));
}

}  // namespace
