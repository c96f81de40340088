// A small scene drawn by the engine and rasterised offscreen: rotation
// direction, tint and opacity, additive blending and text ink, checked on
// the pixels of the saved PNG.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::Color4B;
using engine::Sprite;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

bool near(Color4B got, Color4B want, int tol = 4) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  return d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol;
}

std::string str(Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

class RenderTest : public EngineFixture {};

TEST_F(RenderTest, SceneDrawnOffscreenShowsWhatTheNodesSay) {
  const std::string res = tempDir() + "/res";
  const std::string font = engine::FileUtils::getInstance()->fullPathForFilename("fonts/space.ttf");
  ASSERT_FALSE(font.empty()) << "fonts/space.ttf is part of resources/";
  std::filesystem::create_directories(res + "/fonts");
  std::filesystem::copy_file(font, res + "/fonts/space.ttf");
  ScopedResourceRoot root(res);
  writePicture(res, "ipad/arrow.png", 40, 40, [](int, int y) { return y < 20 ? kRed : kBlue; });
  writePicture(res, "ipad/white.png", 40, 40, kWhite);

  engine::Scene* scene = engine::Scene::create();
  // Clockwise rotation: the red top half turns to the right.
  Sprite* arrow = Sprite::create("arrow.png");
  arrow->setPosition(200, 320);
  arrow->setRotation(90);
  scene->addChild(arrow);
  // Tint and opacity over black.
  Sprite* tinted = Sprite::create("white.png");
  tinted->setPosition(400, 320);
  tinted->setColor(engine::Color3B(0, 255, 0));
  tinted->setOpacity(128);
  scene->addChild(tinted);
  // Additive red and green overlapping: yellow in the middle.
  Sprite* addRed = Sprite::create("white.png");
  addRed->setColor(engine::Color3B(255, 0, 0));
  addRed->setBlendFunc(engine::BlendFunc::ADDITIVE);
  addRed->setPosition(590, 320);
  Sprite* addGreen = Sprite::create("white.png");
  addGreen->setColor(engine::Color3B(0, 255, 0));
  addGreen->setBlendFunc(engine::BlendFunc::ADDITIVE);
  addGreen->setPosition(610, 320);
  scene->addChild(addRed);
  scene->addChild(addGreen);
  // Text: some ink inside the label's box, none well outside it.
  engine::Label* text = engine::Label::createWithTTF("HELLO", "fonts/space.ttf", 40);
  text->setPosition(800, 320);
  scene->addChild(text);
  engine::Director::getInstance()->runWithScene(scene);
  runFrames(2);

  const std::string shot = tempDir() + "/scene.png";
  ASSERT_TRUE(backend().savePNG(shot));
  Picture pic;
  ASSERT_TRUE(pic.load(shot));

  EXPECT_TRUE(near(pic.atPoint(212, 320), kRed)) << str(pic.atPoint(212, 320));
  EXPECT_TRUE(near(pic.atPoint(188, 320), kBlue)) << str(pic.atPoint(188, 320));
  EXPECT_TRUE(near(pic.atPoint(400, 320), Color4B(0, 128, 0, 255))) << str(pic.atPoint(400, 320));
  EXPECT_TRUE(near(pic.atPoint(575, 320), kRed));
  EXPECT_TRUE(near(pic.atPoint(600, 320), Color4B(255, 255, 0, 255))) << str(pic.atPoint(600, 320));
  EXPECT_TRUE(near(pic.atPoint(625, 320), Color4B(0, 255, 0, 255)));

  {
    const engine::Size box = text->getContentSize();
    ASSERT_GT(box.width, 0);
    int ink = 0, stray = 0;
    for (float x = 800 - box.width / 2; x < 800 + box.width / 2; x += 1)
      for (float y = 320 - box.height / 2; y < 320 + box.height / 2; y += 1) ink += pic.atPoint(x, y).r > 128;
    for (float x = 800 - box.width / 2; x < 800 + box.width / 2; x += 1)
      stray += pic.atPoint(x, 320 + box.height).r > 0;
    EXPECT_GT(ink, int(box.width * box.height * 0.08f));
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(RenderTest, OddFrameShapesSaveAtTheFrameSizeWithTheVisibleEdgesInPlace) {
  const std::string res = tempDir() + "/res";
  ScopedResourceRoot root(res);
  writePicture(res, "ipad/white.png", 20, 20, kWhite);
  struct Case {
    int w, h;
  };
  for (const Case& c : {Case{1136, 640}, Case{640, 960}, Case{2048, 1536}}) {
    engine::Director* director = engine::Director::getInstance();
    backend().setFrameSize(c.w, c.h);                                 // the window was resized...
    director->getOpenGLView()->setFrameSize(float(c.w), float(c.h));  // ...and the view told
    const engine::Size visible = director->getVisibleSize();
    engine::Scene* scene = engine::Scene::create();
    Sprite* corner = Sprite::create("white.png");  // top right corner of what is visible
    corner->setPosition(visible.width - 10, visible.height - 10);
    scene->addChild(corner);
    director->replaceScene(scene);
    runFrames(1);
    const std::string shot = tempDir() + "/odd.png";
    ASSERT_TRUE(backend().savePNG(shot));
    Picture pic;
    ASSERT_TRUE(pic.load(shot));
    EXPECT_EQ(pic.w, c.w);
    EXPECT_EQ(pic.h, c.h);
    EXPECT_TRUE(near(pic.at(c.w - 2, 1), kWhite)) << c.w << "x" << c.h;
    EXPECT_TRUE(near(pic.at(c.w / 2, c.h / 2), Color4B(0, 0, 0, 255))) << c.w << "x" << c.h;
  }
}

// A quad that lies wholly outside the window would draw nothing: the frame
// leaves it out of its draw list, and keeps every quad with a corner in
// view, however little of it shows.
TEST_F(RenderTest, WhatLiesWhollyOutsideTheWindowStaysOutOfTheDrawList) {
  const std::string res = tempDir() + "/res";
  writePicture(res, "ipad/box.png", 20, 20, kWhite);
  ScopedResourceRoot root(res);
  engine::Scene* scene = engine::Scene::create();
  engine::Director* d = engine::Director::getInstance();
  d->runWithScene(scene);
  runFrames(1);
  const engine::Size win = d->getWinSize();
  struct Case {
    float x, y, degrees;
    bool drawn;
  } cases[] = {
      {100, 100, 0, true},
      {-9, 100, 0, true},
      {-11, 100, 0, false},
      {win.width + 9, 100, 0, true},
      {win.width + 11, 100, 0, false},
      {100, -11, 0, false},
      {100, win.height + 9, 0, true},
      {100, win.height + 11, 0, false},
      {-5, -5, 45, true},  // turned: an edge crosses the window's corner
      {-16, -16, 45, false},
      {win.width - 5, win.height - 5, 180, true},  // first corner outside, the rest not
      {std::nanf(""), 100, 0, true},               // unknown place: kept, as the backends clip it
  };
  std::vector<Sprite*> sprites;
  for (const Case& c : cases) {
    Sprite* s = Sprite::create("box.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(engine::Vec2(c.x, c.y));
    s->setRotation(c.degrees);
    scene->addChild(s);
    sprites.push_back(s);
  }
  runFrames(1);
  for (size_t i = 0; i < sprites.size(); ++i) {
    int commands = 0;
    for (const engine::DrawCommand& cmd : d->lastDrawList().commands) commands += cmd.node == sprites[i];
    EXPECT_EQ(commands, cases[i].drawn ? 1 : 0)
        << "sprite at (" << cases[i].x << ", " << cases[i].y << ") turned " << cases[i].degrees;
  }

  // A renderer with no visible area keeps everything.
  engine::DrawList list;
  engine::Renderer all(list);
  for (Sprite* s : sprites) s->visit(all, engine::Affine{});
  EXPECT_EQ(list.commands.size(), sprites.size());
  EXPECT_EQ(all.culled(), 0);
}

}  // namespace
}  // namespace flaktest
