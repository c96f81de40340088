// The headless backend on its own: picture sizes from the files, damaged
// files, and the software rasteriser behind savePNG (y flip, pixel scale,
// texture orientation, colour modulation, blending, text ink).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/audio.h"
#include "engine/file_utils.h"
#include "engine/math.h"
#include "engine/render.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::DrawList;
using engine::Renderer;
using engine::Size;
using engine::Vec2;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

engine::Affine translate(float x, float y) {
  engine::Affine t;
  t.tx = x;
  t.ty = y;
  return t;
}

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 3) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
         << "," << int(want.g) << "," << int(want.b) << ")";
}

class HeadlessTest : public EngineFixture {
 protected:
  // Renders the list as a frame would and reads the PNG back.
  Picture shoot(const DrawList& list, float scale = 1.0f, Size viewPts = Size(960, 640)) {
    backend().render(list, scale, viewPts);
    const std::string path = tempDir() + "/shot.png";
    EXPECT_TRUE(backend().savePNG(path));
    Picture pic;
    EXPECT_TRUE(pic.load(path));
    return pic;
  }
};

TEST_F(HeadlessTest, TextureSizeComesFromTheFileAndBadFilesGiveNothing) {
  const std::string ok = writePicture(tempDir(), "a.png", 37, 21, kRed);
  engine::TextureRef t = backend().loadTexture(ok);
  ASSERT_TRUE(t);
  EXPECT_EQ(t.pixelWidth, 37);
  EXPECT_EQ(t.pixelHeight, 21);
  EXPECT_NE(backend().loadTexture(ok).id, t.id);  // caching is the TextureCache's job

  const std::string junk = tempDir() + "/junk.png";
  std::ofstream(junk) << "this is not a picture at all, just text";
  const std::string empty = tempDir() + "/empty.png";
  std::ofstream{empty};
  for (const std::string& bad : {junk, empty, tempDir() + "/absent.png"}) {
    logLines.clear();
    EXPECT_FALSE(backend().loadTexture(bad)) << bad;
    EXPECT_EQ(logLines.size(), 1u) << bad;
    EXPECT_TRUE(logged("asset.unreadable", bad)) << bad;
  }
}

TEST_F(HeadlessTest, DamagedPictureBodyIsSkippedWhenDrawnWithALogLine) {
  // A real PNG header followed by garbage: the size reads, the pixels do not.
  const std::string good = writePicture(tempDir(), "good.png", 8, 8, kRed);
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string bad = tempDir() + "/bad.png";
  std::ofstream(bad, std::ios::binary) << bytes.substr(0, 33) << std::string(64, 'x');
  engine::TextureRef t = backend().loadTexture(bad);
  ASSERT_TRUE(t);

  DrawList list;
  Renderer r(list);
  r.quad(nullptr, t, translate(10, 10), 50, 50, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
  logLines.clear();
  Picture pic = shoot(list);
  EXPECT_TRUE(near(pic.atPoint(30, 30), kBlack));
  EXPECT_TRUE(logged("asset.unreadable", bad));
}

TEST_F(HeadlessTest, FillLandsWhereThePointsSayWithYFlipped) {
  DrawList list;
  Renderer r(list);
  r.fill(nullptr, translate(100, 50), 100, 100, kRed);  // points 100..200 x 50..150
  Picture pic = shoot(list);
  ASSERT_EQ(pic.w, 960);
  ASSERT_EQ(pic.h, 640);
  EXPECT_TRUE(near(pic.at(150, 640 - 100), kRed));  // inside, near the bottom of the frame
  EXPECT_TRUE(near(pic.at(150, 100), kBlack));      // same x, mirrored y: nothing
  EXPECT_TRUE(near(pic.at(90, 540), kBlack));
  EXPECT_TRUE(near(pic.at(210, 540), kBlack));
  EXPECT_TRUE(near(pic.at(150, 640 - 45), kBlack));
  EXPECT_TRUE(near(pic.at(150, 640 - 155), kBlack));
}

TEST_F(HeadlessTest, PointsAreScaledToFramePixels) {
  backend().setFrameSize(480, 320);
  DrawList list;
  Renderer r(list);
  r.fill(nullptr, translate(100, 50), 100, 100, kGreen);
  Picture pic = shoot(list, 0.5f, Size(960, 640));
  ASSERT_EQ(pic.w, 480);
  EXPECT_TRUE(near(pic.at(75, 320 - 50), kGreen));
  EXPECT_TRUE(near(pic.at(110, 320 - 50), kBlack));
}

TEST_F(HeadlessTest, TexturesKeepTheirTopUpAndFlipsMirrorThem) {
  // Top half red, bottom half blue; left quarter green on the top half.
  const std::string file = writePicture(tempDir(), "tb.png", 40, 40, [](int x, int y) {
    if (y < 20) return x < 10 ? kGreen : kRed;
    return kBlue;
  });
  engine::TextureRef t = backend().loadTexture(file);
  DrawList list;
  Renderer r(list);
  r.quad(nullptr, t, translate(100, 100), 80, 80, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
  r.quad(nullptr, t, translate(300, 100), 80, 80, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED, 0, 0, 1, 1,
         true, false);
  r.quad(nullptr, t, translate(500, 100), 80, 80, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED, 0, 0, 1, 1,
         false, true);
  Picture pic = shoot(list);
  // Plain: red above blue, green at the top left.
  EXPECT_TRUE(near(pic.atPoint(150, 160), kRed));
  EXPECT_TRUE(near(pic.atPoint(150, 120), kBlue));
  EXPECT_TRUE(near(pic.atPoint(105, 170), kGreen));
  // Flipped in x: green at the top right.
  EXPECT_TRUE(near(pic.atPoint(375, 170), kGreen));
  EXPECT_TRUE(near(pic.atPoint(305, 170), kRed));
  // Flipped in y: blue above, green at the bottom left.
  EXPECT_TRUE(near(pic.atPoint(550, 160), kBlue));
  EXPECT_TRUE(near(pic.atPoint(505, 110), kGreen));
}

TEST_F(HeadlessTest, TurnedMirroredAndSkewedQuadsKeepTheirPicture) {
  // Top half red, bottom half blue, a green stripe down the left edge.
  const std::string file = writePicture(tempDir(), "rb.png", 40, 40, [](int x, int y) {
    if (x < 8) return kGreen;
    return y < 20 ? kRed : kBlue;
  });
  engine::TextureRef t = backend().loadTexture(file);
  // Clockwise turns about the quad's centre (200, 300): "up" in the picture
  // points along (sin a, cos a) on screen, "left" along (-cos a, sin a).
  for (float deg : {0.0f, 30.0f, 45.0f, 90.0f, 180.0f, 270.0f, -60.0f}) {
    const float a = engine::degToRad(deg);
    engine::Affine m;
    m.a = std::cos(a);
    m.b = -std::sin(a);
    m.c = std::sin(a);
    m.d = std::cos(a);
    engine::Affine centre = translate(200, 300) * m * translate(-40, -40);
    DrawList list;
    Renderer r(list);
    r.quad(nullptr, t, centre, 80, 80, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    Picture pic = shoot(list);
    const Vec2 up(std::sin(a), std::cos(a)), left(-std::cos(a), std::sin(a));
    auto at = [&](Vec2 d) { return pic.atPoint(200 + d.x, 300 + d.y); };
    EXPECT_TRUE(near(at(up * 20), kRed)) << deg;
    EXPECT_TRUE(near(at(up * -20), kBlue)) << deg;
    EXPECT_TRUE(near(at(left * 36), kGreen)) << deg;
    EXPECT_TRUE(near(at(left * -36), kRed) || near(at(left * -36), kBlue)) << deg;
  }
  // Mirrored by a negative x scale: the green stripe moves to the right.
  {
    engine::Affine m = translate(240, 100);
    m.a = -1;
    DrawList list;
    Renderer r(list);
    r.quad(nullptr, t, m, 80, 80, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    Picture pic = shoot(list);
    EXPECT_TRUE(near(pic.atPoint(236, 160), kGreen));
    EXPECT_TRUE(near(pic.atPoint(165, 160), kRed));
    EXPECT_TRUE(near(pic.atPoint(200, 120), kBlue));
  }
  // A skewed quad (not a rectangle) goes through triangles.
  {
    const Vec2 verts[4] = {Vec2(100, 100), Vec2(180, 100), Vec2(220, 180), Vec2(140, 180)};
    DrawList list;
    Renderer r(list);
    r.quadVerts(nullptr, t.id, verts, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    Picture pic = shoot(list);
    EXPECT_TRUE(near(pic.atPoint(185, 160), kRed));
    EXPECT_TRUE(near(pic.atPoint(150, 120), kBlue));
    EXPECT_TRUE(near(pic.atPoint(108, 104), kGreen));
    EXPECT_TRUE(near(pic.atPoint(110, 170), kBlack));
  }
}

TEST_F(HeadlessTest, ColourModulationAndBlendModes) {
  const std::string file = writePicture(tempDir(), "white.png", 16, 16, kWhite);
  engine::TextureRef t = backend().loadTexture(file);
  DrawList list;
  Renderer r(list);
  // Tinted and half transparent over black.
  r.quad(nullptr, t, translate(50, 50), 50, 50, Color4B(255, 128, 0, 128),
         BlendFunc::ALPHA_NON_PREMULTIPLIED);
  // Additive red then additive green: yellow where they overlap.
  r.quad(nullptr, t, translate(200, 50), 60, 60, Color4B(255, 0, 0, 255), BlendFunc::ADDITIVE);
  r.quad(nullptr, t, translate(230, 50), 60, 60, Color4B(0, 255, 0, 255), BlendFunc::ADDITIVE);
  // Alpha blending over blue replaces; additive over blue adds.
  r.fill(nullptr, translate(400, 50), 200, 60, kBlue);
  r.quad(nullptr, t, translate(400, 50), 60, 60, Color4B(255, 0, 0, 255), BlendFunc::ALPHA_NON_PREMULTIPLIED);
  r.quad(nullptr, t, translate(500, 50), 60, 60, Color4B(255, 0, 0, 255), BlendFunc::ADDITIVE);
  // A half-transparent fill over the additive area darkens it by half.
  r.fill(nullptr, translate(700, 50), 60, 60, kWhite);
  r.fill(nullptr, translate(700, 50), 60, 60, Color4B(0, 0, 0, 128));
  Picture pic = shoot(list);
  EXPECT_TRUE(near(pic.atPoint(75, 75), Color4B(128, 64, 0, 255), 4));
  EXPECT_TRUE(near(pic.atPoint(215, 80), kRed));
  EXPECT_TRUE(near(pic.atPoint(245, 80), Color4B(255, 255, 0, 255)));
  EXPECT_TRUE(near(pic.atPoint(275, 80), kGreen));
  EXPECT_TRUE(near(pic.atPoint(430, 80), kRed));
  EXPECT_TRUE(near(pic.atPoint(530, 80), Color4B(255, 0, 255, 255)));
  EXPECT_TRUE(near(pic.atPoint(580, 80), kBlue));
  EXPECT_TRUE(near(pic.atPoint(730, 80), Color4B(127, 127, 127, 255), 4));
}

TEST_F(HeadlessTest, ReleasedTexturesAreNotDrawnAndNotKept) {
  const std::string file = writePicture(tempDir(), "w.png", 4, 4, kWhite);
  engine::TextureRef t = backend().loadTexture(file);
  DrawList list;
  Renderer r(list);
  r.quad(nullptr, t, translate(10, 10), 40, 40, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
  // Drawn once (uploaded to the rasteriser), straight to pixels this time.
  backend().render(list, 1.0f, Size(960, 640));
  Picture pic;
  ASSERT_TRUE(backend().renderToPixels(pic.w, pic.h, pic.px));
  ASSERT_EQ(pic.w, 960);
  EXPECT_TRUE(near(pic.atPoint(30, 30), kWhite));

  const size_t held = backend().textureCount();
  backend().releaseTexture(t.id);
  EXPECT_EQ(backend().textureCount(), held - 1);
  backend().releaseTexture(t.id);  // twice is harmless
  Picture after = shoot(list);
  EXPECT_TRUE(near(after.atPoint(30, 30), kBlack));
}

TEST_F(HeadlessTest, SaveWithNothingRenderedGivesABlackFrameAndBadPathsFail) {
  const std::string path = tempDir() + "/blank.png";
  ASSERT_TRUE(backend().savePNG(path));
  Picture pic;
  ASSERT_TRUE(pic.load(path));
  EXPECT_TRUE(near(pic.at(480, 320), kBlack));
  logLines.clear();
  EXPECT_FALSE(backend().savePNG(tempDir() + "/no/such/dir/x.png"));
  EXPECT_EQ(logLines.size(), 1u);
  EXPECT_TRUE(logged("png.write", "x.png"));
}

TEST_F(HeadlessTest, RecordsEffectsAndMusicThroughTheAudioFrontEnd) {
  std::filesystem::create_directories(tempDir() + "/res/audio");
  std::ofstream(tempDir() + "/res/audio/click.mp3") << "x";
  std::ofstream(tempDir() + "/res/audio/theme.mp3") << "x";
  ScopedResourceRoot root(tempDir() + "/res");
  engine::Audio* audio = engine::Audio::getInstance();

  audio->preloadEffect("audio/click.mp3");
  audio->playEffect("audio/click.mp3", false, 1.2f, 0.0f, 1.0f);
  audio->playEffect("audio/gone.mp3");
  ASSERT_EQ(backend().effectsPlayed.size(), 1u);
  EXPECT_EQ(backend().effectsPlayed[0], tempDir() + "/res/audio/click.mp3");
  EXPECT_EQ(backend().effectsPreloaded.size(), 1u);
  ASSERT_EQ(missingAssetLines().size(), 1u);
  EXPECT_NE(missingAssetLines()[0].find("audio/gone.mp3"), std::string::npos);

  audio->playBackgroundMusic("audio/theme.mp3");
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_TRUE(backend().musicLooping);
  EXPECT_EQ(audio->currentMusic(), "audio/theme.mp3");
  audio->pauseBackgroundMusic();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  audio->resumeBackgroundMusic();
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  audio->stopBackgroundMusic();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_EQ(audio->currentMusic(), "");

  audio->setBackgroundMusicVolume(0.25f);
  audio->setEffectsVolume(3.0f);  // out of range: clamped, not passed on raw
  EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(backend().musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
  EXPECT_FLOAT_EQ(backend().effectsVolume, 1.0f);
}

}  // namespace
}  // namespace flaktest
