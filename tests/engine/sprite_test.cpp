#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/director.h"
#include "tests/engine/engine_test_util.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::Color4B;
using engine::Sprite;
using engine::Vec2;

class SpriteTest : public EngineFixture {
 protected:
  // The base fixture is set up before the resource root is replaced, since the new root is built
  // from tempDir(). TearDown undoes the two in the opposite order.
  void SetUp() override {
    EngineFixture::SetUp();
    root_ = std::make_unique<ScopedResourceRoot>(tempDir() + "/res");
  }
  void TearDown() override {
    // Reset by hand: left to the member's destructor, the root would be put back only after the
    // base TearDown had run.
    root_.reset();
    EngineFixture::TearDown();
  }
  // rel begins with the folder that serves as search path, so "ipad/a.png" is later asked for as
  // "a.png". Files under ipad are found without setting a path; other folders need setSearchPaths
  // first.
  std::string picture(const std::string& rel, int w, int h, Color4B c = Color4B(255, 255, 255, 255)) {
    return writePicture(tempDir() + "/res", rel, w, h, c);
  }
  // What the sprite alone puts in a draw list, placed by its own transform.
  engine::DrawList drawn(Sprite* s) {
    // This renderer is given no visible area, so it culls nothing, and a quad is recorded wherever
    // the sprite stands. The transform is the sprite's own, so a parent's would not show here.
    engine::DrawList list;
    engine::Renderer r(list);
    s->draw(r, s->getNodeToParentTransform());
    return list;
  }

 private:
  std::unique_ptr<ScopedResourceRoot> root_;
};

TEST_F(SpriteTest, MissingPictureLogsOneLineAndGivesAnEmptySprite) {
  Sprite* s = Sprite::create("nope.png");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->hasTexture());
  EXPECT_EQ(s->getContentSize(), engine::Size(0, 0));
  // ASSERT rather than EXPECT, as the next check indexes the first line.
  ASSERT_EQ(missingAssetLines().size(), 1u);
  EXPECT_NE(missingAssetLines()[0].find("missing file: nope.png"), std::string::npos);
  EXPECT_TRUE(drawn(s).commands.empty());

  Sprite* t = Sprite::create();
  EXPECT_FALSE(t->initWithFile("also-missing.png"));
  // Two in all: the line from "nope.png" above is still counted.
  EXPECT_EQ(missingAssetLines().size(), 2u);
  // setTexture to a missing picture empties a sprite that had one.
  picture("ipad/here.png", 8, 8);
  Sprite* u = Sprite::create("here.png");
  ASSERT_TRUE(u->hasTexture());
  u->setTexture("gone.png");
  EXPECT_FALSE(u->hasTexture());
  EXPECT_EQ(u->getContentSize(), engine::Size(0, 0));

  // There but damaged: also one line, also an empty sprite.
  std::ofstream(tempDir() + "/res/ipad/broken.png") << "not a picture";
  // Clearing logLines also starts the missingAssetLines count afresh, so both counts below cover
  // the damaged file alone.
  logLines.clear();
  Sprite* b = Sprite::create("broken.png");
  EXPECT_FALSE(b->hasTexture());
  EXPECT_EQ(logLines.size(), 1u);
  EXPECT_EQ(missingAssetLines().size(), 1u);
}

TEST_F(SpriteTest, ContentSizeIsPixelsOverTheContentScaleFactor) {
  // Half-size pictures at factor 0.5 take the same points as full-size ones.
  picture("ipad/full.png", 64, 32);
  picture("iphone/half.png", 32, 16);
  picture("big/double.png", 128, 64);
  struct Case {
    const char* folder;
    const char* file;
    float factor;
  };
  // Pixels over factor gives the same width each time: 64 / 1, 32 / 0.5 and 128 / 2 are all 64
  // points.
  for (const Case& c :
       {Case{"ipad", "full.png", 1.0f}, Case{"iphone", "half.png", 0.5f}, Case{"big", "double.png", 2.0f}}) {
    engine::FileUtils::getInstance()->setSearchPaths({c.folder});
    engine::Director::getInstance()->setContentScaleFactor(c.factor);
    Sprite* s = Sprite::create(c.file);
    ASSERT_TRUE(s->hasTexture()) << c.file;
    EXPECT_FLOAT_EQ(s->getContentSize().width, 64) << c.file;
    EXPECT_FLOAT_EQ(s->getContentSize().height, 32) << c.file;
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Centred on its position: the quad spans position +- half the points.
    s->setPosition(100, 200);
    engine::DrawList list = drawn(s);
    ASSERT_EQ(list.commands.size(), 1u);
    // Corners 0 and 2 are diagonally opposite. With 64 x 32 points centred on (100, 200) they are
    // (100 - 32, 200 - 16) and (100 + 32, 200 + 16).
    EXPECT_EQ(list.commands[0].verts[0], Vec2(68, 184));
    EXPECT_EQ(list.commands[0].verts[2], Vec2(132, 216));
  }
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(SpriteTest, PicturesAreLoadedOncePerPath) {
  picture("ipad/a.png", 8, 8);
  picture("iphone/a.png", 4, 4);
  Sprite* s1 = Sprite::create("a.png");
  // The count is taken after the first sprite and compared with itself, so textures already held
  // do not matter.
  const size_t held = backend().textureCount();
  Sprite* s2 = Sprite::create("a.png");
  EXPECT_EQ(backend().textureCount(), held);
  EXPECT_EQ(s1->getTexture().id, s2->getTexture().id);
  // With the search path changed, "a.png" resolves to the 4 x 4 file. A cache keyed by the bare
  // name would hand back the 8 x 8 texture.
  engine::FileUtils::getInstance()->setSearchPaths({"iphone"});
  Sprite* s3 = Sprite::create("a.png");  // same name, another file
  EXPECT_NE(s3->getTexture().id, s1->getTexture().id);
  EXPECT_EQ(s3->getTexture().pixelWidth, 4);
}

// A damaged picture is tried once: every later sprite that names it gets
// the empty answer at once, with no second decode and no second line.
TEST_F(SpriteTest, APictureThatFailsToDecodeIsTriedOnce) {
  std::filesystem::create_directories(tempDir() + "/res/ipad");
  std::ofstream(tempDir() + "/res/ipad/broken.png", std::ios::binary) << "not a picture at all, only words";
  for (int i = 0; i < 5; ++i) {
    Sprite* s = Sprite::create("broken.png");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->getTexture());
  }
  int lines = 0;
  for (const auto& l : logLines) lines += l.text.find("broken.png") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// A picture far beyond the size its table gives the loaded folder (a huge
// file in place of a small one) is taken as missing, measured before it is
// decoded; within twice the size, or not listed, it loads.
TEST_F(SpriteTest, APictureFarLargerThanItsTableSizeIsTakenAsMissing) {
  struct Case {
    const char* folder;
    float factor;  // pixels per point of the folder's set
    int w, h;
    bool loads;
  };
  const Case cases[] = {
      {"ipad", 1.0f, 48, 48, true},    {"ipad", 1.0f, 49, 20, false},   {"ipad", 1.0f, 2000, 2000, false},
      {"ipadhd", 2.0f, 96, 96, true},  {"ipadhd", 2.0f, 97, 10, false}, {"iphone", 0.5f, 24, 24, true},
      {"iphone", 0.5f, 25, 25, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "rotor" + std::to_string(n++) + ".png";
    SCOPED_TRACE(std::string(c.folder) + "/" + name + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    picture(std::string(c.folder) + "/" + name, c.w, c.h);
    picture(std::string(c.folder) + "/unlisted.png", 2 * c.w, 2 * c.h);
    engine::TextureCache::instance().setSizeTable({{name, engine::Size(24, 24)}});
    engine::FileUtils::getInstance()->setSearchPaths({c.folder});
    engine::Director::getInstance()->setContentScaleFactor(c.factor);
    logLines.clear();
    const size_t held = backend().textureCount();
    Sprite* s = Sprite::create(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->hasTexture(), c.loads);
    EXPECT_EQ(logCount("asset.oversized", name), c.loads ? 0 : 1);
    if (!c.loads) {
      EXPECT_EQ(s->getContentSize(), engine::Size(0, 0));
      EXPECT_EQ(backend().textureCount(), held) << "decoded all the same";
    }
    EXPECT_TRUE(Sprite::create("unlisted.png")->hasTexture());
  }
}

TEST_F(SpriteTest, DrawsWithDisplayedColourOpacityBlendAndFlips) {
  picture("ipad/w.png", 10, 20);
  Sprite* s = Sprite::create("w.png");
  s->setColor(engine::Color3B(200, 100, 50));
  s->setOpacity(128);
  s->setBlendFunc(engine::BlendFunc::ADDITIVE);
  engine::DrawList list = drawn(s);
  ASSERT_EQ(list.commands.size(), 1u);
  const engine::DrawCommand& c = list.commands[0];
  EXPECT_EQ(c.kind, engine::DrawCommand::Kind::Quad);
  EXPECT_EQ(c.textureId, s->getTexture().id);
  // With straight alpha the opacity goes into the alpha channel alone and the tint stays as set.
  EXPECT_EQ(c.color, Color4B(200, 100, 50, 128));
  EXPECT_EQ(c.blend, engine::BlendFunc::ADDITIVE);
  EXPECT_EQ(c.node, s);
  EXPECT_FLOAT_EQ(c.u0, 0);
  EXPECT_FLOAT_EQ(c.u1, 1);

  // A horizontal flip swaps u0 and u1 and leaves the corners' v values as they were.
  s->setFlippedX(true);
  engine::DrawList flipped = drawn(s);
  EXPECT_FLOAT_EQ(flipped.commands[0].u0, 1);
  EXPECT_FLOAT_EQ(flipped.commands[0].u1, 0);
  EXPECT_FLOAT_EQ(flipped.commands[0].v0, 0);
}

// draw reads a region worked out when the frame or a flip changes: every
// such change must reach the next quad.
TEST_F(SpriteTest, TheKeptRegionFollowsEveryChangeOfFrameFlipAndPicture) {
  picture("ipad/sheet2.png", 64, 32);
  picture("ipad/other.png", 4, 4);
  engine::TextureRef tex = engine::TextureCache::instance().addImage("sheet2.png");
  ASSERT_TRUE(tex);
  Sprite* s = Sprite::create();
  EXPECT_TRUE(drawn(s).commands.empty());  // no picture yet: nothing to draw
  s->setSpriteFrame(engine::SpriteFrame{tex, engine::Rect(16, 8, 16, 8)});
  struct Uv {
    float u0, v0, u1, v1;
  };
  // The lambda returns a value, so it cannot use ASSERT. For an empty list it answers -1s, which
  // match no expected region, instead of indexing past the end.
  auto uvOf = [&] {
    engine::DrawList list = drawn(s);
    EXPECT_EQ(list.commands.size(), 1u);
    if (list.commands.empty()) return Uv{-1, -1, -1, -1};
    const engine::DrawCommand& c = list.commands[0];
    return Uv{c.u0, c.v0, c.u1, c.v1};
  };
  auto expectUv = [&](Uv want, const char* step) {
    const Uv got = uvOf();
    EXPECT_FLOAT_EQ(got.u0, want.u0) << step;
    EXPECT_FLOAT_EQ(got.v0, want.v0) << step;
    EXPECT_FLOAT_EQ(got.u1, want.u1) << step;
    EXPECT_FLOAT_EQ(got.v1, want.v1) << step;
  };
  // On the 64 x 32 sheet, u runs from 16/64 to 32/64 and v from 8/32 to 16/32.
  expectUv({0.25f, 0.25f, 0.5f, 0.5f}, "region");
  s->setFlippedY(true);
  expectUv({0.25f, 0.5f, 0.5f, 0.25f}, "flipped vertically");
  s->setFlippedX(true);
  expectUv({0.5f, 0.5f, 0.25f, 0.25f}, "flipped both ways");
  // A new frame keeps the flips.
  s->setSpriteFrame(engine::SpriteFrame{tex, engine::Rect(0, 0, 32, 32)});
  // The new frame covers u 0 to 0.5 and v 0 to 1; both pairs come out swapped because the two
  // flips still hold.
  expectUv({0.5f, 1.0f, 0.0f, 0.0f}, "new frame, still flipped");
  s->setFlippedX(false);
  s->setFlippedY(false);
  expectUv({0.0f, 0.0f, 0.5f, 1.0f}, "flips off");
  // A missing picture draws nothing; a good one afterwards draws again.
  s->setTexture("missing-now.png");
  EXPECT_TRUE(drawn(s).commands.empty());
  s->setTexture("other.png");
  expectUv({0.0f, 0.0f, 1.0f, 1.0f}, "whole picture");
  EXPECT_EQ(drawn(s).commands[0].textureId, s->getTexture().id);
}

TEST_F(SpriteTest, FramesFromTheCacheUseTheirRegion) {
  picture("ipad/sheet.png", 64, 32);
  auto& frames = engine::SpriteFrameCache::instance();
  engine::TextureRef tex = engine::TextureCache::instance().addImage("sheet.png");
  ASSERT_TRUE(tex);
  frames.addSpriteFrame("tile", engine::SpriteFrame{tex, engine::Rect(16, 0, 16, 16)});
  ASSERT_TRUE(frames.addSpriteFrameFromFile("whole", "sheet.png"));
  EXPECT_FALSE(frames.addSpriteFrameFromFile("ghost", "ghost.png"));

  Sprite* tile = Sprite::createWithSpriteFrameName("tile");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->getContentSize(), engine::Size(16, 16));
  engine::DrawList list = drawn(tile);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_FLOAT_EQ(list.commands[0].u0, 0.25f);
  EXPECT_FLOAT_EQ(list.commands[0].u1, 0.5f);
  EXPECT_FLOAT_EQ(list.commands[0].v0, 0.0f);
  EXPECT_FLOAT_EQ(list.commands[0].v1, 0.5f);

  Sprite* whole = Sprite::createWithSpriteFrameName("whole");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getContentSize(), engine::Size(64, 32));

  logLines.clear();
  EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing"), nullptr);
  EXPECT_EQ(logLines.size(), 1u);
  EXPECT_TRUE(logged("sprite.unknown_frame", "nothing"));
}

// A parent's walk writes a leaf sprite's quad itself, without calling the
// sprite's draw: after every kind of change the two must give the same
// command, to the bit (a premultiplied picture goes through draw).
TEST_F(SpriteTest, TheWalkDrawsALeafSpriteExactlyAsItsOwnDrawDoes) {
  picture("ipad/sheet3.png", 64, 32);
  const engine::TextureRef tex = engine::TextureCache::instance().addImage("sheet3.png");
  ASSERT_TRUE(tex);
  // A copy with its own flag: both refs name the same texture, and tex stays straight for the
  // later steps.
  engine::TextureRef premultiplied = tex;
  premultiplied.premultipliedAlpha = true;
  // A turned and scaled parent; one that only moves (the walk takes its
  // world's 1s and 0 as constants); one whose world has a negative zero
  // where that one has a positive zero (from its turn's sine and what lies
  // above it), which must not.
  engine::Node* parents[3] = {engine::Node::create(), engine::Node::create(), engine::Node::create()};
  // Entry k is the world handed to parents[k]. The negative zero compares equal to 0, so a plain
  // == test would wrongly treat that world as one that only moves.
  const engine::Affine above[3] = {engine::Affine{}, engine::Affine{}, engine::Affine{1, 0, -0.0f, 1, 0, 0}};
  parents[0]->setRotation(30);
  parents[0]->setScale(1.5f, 0.75f);
  parents[2]->setRotation(360, 1.0f, -0.0f);
  for (engine::Node* p : parents) p->setPosition(100, 50);
  for (int k = 0; k < 3; ++k) {
    engine::Node* parent = parents[k];
    Sprite* s = Sprite::create();
    parent->addChild(s);
    s->setPosition(20, 10);
    s->setRotation(-12);
    struct Step {
      const char* what;
      std::function<void()> change;
      size_t commands;
    };
    // The steps run in order on one sprite and build on each other: the tint, opacity, blend and
    // flips set early still hold in the later ones.
    const Step steps[] = {
        {"a region",
         [&] {
           s->setSpriteFrame(engine::SpriteFrame{tex, engine::Rect(16, 8, 16, 8)});
         },
         1},
        {"colour and opacity",
         [&] {
           s->setColor(engine::Color3B(200, 100, 50));
           s->setOpacity(128);
         },
         1},
        {"blend", [&] { s->setBlendFunc(engine::BlendFunc::ADDITIVE); }, 1},
        {"flips",
         [&] {
           s->setFlippedX(true);
           s->setFlippedY(true);
         },
         1},
        {"moved, turned and scaled",
         [&] {
           s->setPosition(-5, 7);
           s->setRotation(200);
           s->setScale(2, 0.5f);
         },
         1},
        {"a premultiplied picture",
         [&] {
           s->setSpriteFrame(engine::SpriteFrame{premultiplied, engine::Rect(0, 0, 32, 32)});
         },
         1},
        {"straight alpha again",
         [&] {
           s->setSpriteFrame(engine::SpriteFrame{tex, engine::Rect(0, 0, 64, 32)});
         },
         1},
        {"hidden", [&] { s->setVisible(false); }, 0},
        {"shown, no picture",
         [&] {
           s->setVisible(true);
           s->setTexture("missing.png");
         },
         0},
    };
    for (const Step& step : steps) {
      step.change();
      engine::DrawList walked, own;
      engine::Renderer walk(walked), alone(own);
      parent->visit(walk, above[k]);
      // draw is called directly here, so visibility has to be tested by the caller; a hidden
      // sprite must leave both lists empty. The product is taken from the outermost transform
      // inwards, because float rounding depends on the grouping and the corners are compared bit
      // by bit.
      if (s->isVisible())
        s->draw(alone, above[k] * parent->getNodeToParentTransform() * s->getNodeToParentTransform());
      ASSERT_EQ(walked.commands.size(), step.commands) << step.what << ", parent " << k;
      ASSERT_EQ(own.commands.size(), step.commands) << step.what;
      // No command to index in either list, so the field checks are skipped.
      if (step.commands == 0) continue;
      const engine::DrawCommand& w = walked.commands[0];
      const engine::DrawCommand& o = own.commands[0];
      EXPECT_EQ(w.kind, o.kind) << step.what;
      EXPECT_EQ(w.textureId, o.textureId) << step.what;
      // Bytes are compared because == would let 0 and -0 pass as the same.
      EXPECT_EQ(std::memcmp(w.verts, o.verts, sizeof w.verts), 0) << step.what << ", parent " << k;
      EXPECT_EQ(w.u0, o.u0) << step.what;
      EXPECT_EQ(w.v0, o.v0) << step.what;
      EXPECT_EQ(w.u1, o.u1) << step.what;
      EXPECT_EQ(w.v1, o.v1) << step.what;
      EXPECT_EQ(w.color, o.color) << step.what;
      EXPECT_EQ(w.blend, o.blend) << step.what;
      EXPECT_EQ(w.customIndex, o.customIndex) << step.what;
      EXPECT_EQ(w.node, s) << step.what;
    }
    // The premultiplied picture's colour was darkened by its alpha.
    s->setSpriteFrame(engine::SpriteFrame{premultiplied, engine::Rect(0, 0, 32, 32)});
    engine::DrawList list;
    engine::Renderer r(list);
    parent->visit(r, above[k]);
    ASSERT_EQ(list.commands.size(), 1u);
    // The comparison above would pass if both ways were wrong alike, so this checks the value
    // itself. At alpha 128, 200 * 128 / 255 is about 100, 100 gives 50 and 50 gives 25; alpha
    // itself stays.
    EXPECT_EQ(list.commands[0].color, Color4B(100, 50, 25, 128));
  }
}

}  // namespace
}  // namespace flaktest
