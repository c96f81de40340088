#include "engine/label.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/view.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::Label;

constexpr const char* kFont = "fonts/space.ttf";

class LabelTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(kFont))
        << "the game font is part of resources/";
  }
  // The draw command the label issues this frame (texture made on demand).
  engine::DrawCommand drawOnce(Label* l) {
    engine::DrawList list;
    engine::Renderer r(list);
    l->draw(r, l->getNodeToParentTransform());
    EXPECT_EQ(list.commands.size(), 1u);
    return list.commands.empty() ? engine::DrawCommand{} : list.commands[0];
  }
};

TEST_F(LabelTest, ContentSizeIsMeasuredFromTheFont) {
  Label* narrow = Label::createWithTTF("iiii", kFont, 30);
  Label* wide = Label::createWithTTF("WWWW", kFont, 30);
  Label* big = Label::createWithTTF("WWWW", kFont, 60);
  Label* twoLines = Label::createWithTTF("WWWW\nWW", kFont, 30);
  EXPECT_GT(narrow->getContentSize().width, 0);
  EXPECT_GT(wide->getContentSize().width, 1.5f * narrow->getContentSize().width);
  // Height is a line of a 30-point font, give or take the font's own gaps.
  EXPECT_GT(wide->getContentSize().height, 20);
  EXPECT_LT(wide->getContentSize().height, 60);
  EXPECT_NEAR(big->getContentSize().width / wide->getContentSize().width, 2.0f, 0.15f);
  EXPECT_NEAR(twoLines->getContentSize().width, wide->getContentSize().width, 0.5f);
  EXPECT_GT(twoLines->getContentSize().height, 1.7f * wide->getContentSize().height);
  EXPECT_EQ(wide->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

  const float before = narrow->getContentSize().width;
  narrow->setString("iiiiiiii");
  EXPECT_GT(narrow->getContentSize().width, 1.6f * before);
  EXPECT_EQ(narrow->getString(), "iiiiiiii");
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(LabelTest, TextureIsMadeAtThePixelScaleAndOnlyRemadeOnChange) {
  Label* l = Label::createWithTTF("Score 100", kFont, 24);
  const engine::DrawCommand first = drawOnce(l);
  ASSERT_NE(first.textureId, 0);
  EXPECT_EQ(drawOnce(l).textureId, first.textureId);  // steady: same texture
  const size_t held = backend().textureCount();

  l->setString("Score 100");  // same text: nothing to do
  EXPECT_EQ(drawOnce(l).textureId, first.textureId);
  l->setString("Score 200");
  const engine::DrawCommand changed = drawOnce(l);
  EXPECT_NE(changed.textureId, first.textureId);
  EXPECT_EQ(backend().textureCount(), held + 1);  // the old text is kept for a while
  // Back to a text shown before: its texture again, nothing made.
  l->setString("Score 100");
  EXPECT_EQ(drawOnce(l).textureId, first.textureId);
  EXPECT_EQ(backend().textureCount(), held + 1);
  // A second label with the same text shares it.
  Label* twin = Label::createWithTTF("Score 100", kFont, 24);
  EXPECT_EQ(drawOnce(twin).textureId, first.textureId);
  EXPECT_EQ(twin->getContentSize(), l->getContentSize());
  l->setString("Score 200");

  // A frame twice as many pixels per point: text is re-rasterised at twice
  // the pixels, and still takes the same points.
  const engine::Size pts = l->getContentSize();
  engine::Director::getInstance()->getOpenGLView()->setFrameSize(1920, 1280);
  const engine::DrawCommand sharp = drawOnce(l);
  EXPECT_NE(sharp.textureId, changed.textureId);
  EXPECT_EQ(l->getContentSize(), pts);
  EXPECT_FLOAT_EQ(sharp.verts[2].x - sharp.verts[0].x, pts.width);
}

// A text no label shows any more keeps its texture for the next label that
// shows it (a pop-up that comes back), but only the most recent
// TextCache::kKeptUnused of them wait: text churn cannot fill the memory.
TEST_F(LabelTest, ColourOpacityAndTheTextureLifetime) {
  const size_t before = backend().textureCount();
  int goTexture = 0;
  {
    engine::RefPtr<Label> l(Label::createWithTTF("GO", kFont, 40));
    l->setTextColor(engine::Color4B(255, 200, 0, 100));
    const engine::DrawCommand c = drawOnce(l.get());
    EXPECT_EQ(c.color, engine::Color4B(255, 200, 0, 100));
    EXPECT_EQ(backend().textureCount(), before + 1);
    goTexture = c.textureId;
    engine::AutoreleasePool::instance().clear();
  }
  EXPECT_EQ(backend().textureCount(), before + 1);  // kept for a while
  {
    engine::RefPtr<Label> again(Label::createWithTTF("GO", kFont, 40));
    EXPECT_EQ(drawOnce(again.get()).textureId, goTexture);
    engine::AutoreleasePool::instance().clear();
  }
  const size_t kept = engine::TextCache::kKeptUnused;
  for (size_t i = 0; i < kept + 20; ++i) {
    engine::RefPtr<Label> l(Label::createWithTTF("+" + std::to_string(i), kFont, 40));
    drawOnce(l.get());
    engine::AutoreleasePool::instance().clear();
  }
  EXPECT_LE(backend().textureCount(), before + kept);
  EXPECT_GE(backend().textureCount(), before + kept - 1);
}

// A label draws its text cache entry's texture as it stands, without a
// lookup, for as long as it was made at the frame's scale. Whatever changes
// under it (a twin label re-making the shared texture at a new scale, the
// text going back and forth, its old entry dropped and recycled for other
// texts, every texture forgotten with the backend), it must draw what a
// label made afresh with its text draws.
TEST_F(LabelTest, ADrawnTextureNeverGoesStale) {
  engine::TextCache& cache = engine::TextCache::instance();
  auto freshTexture = [&](const std::string& text) {
    engine::RefPtr<Label> fresh(Label::createWithTTF(text, kFont, 24));
    const int id = drawOnce(fresh.get()).textureId;
    engine::AutoreleasePool::instance().clear();
    return id;
  };
  // Held: each fresh label empties the autorelease pool.
  engine::RefPtr<Label> held(Label::createWithTTF("Wave 3", kFont, 24));
  engine::RefPtr<Label> heldTwin(Label::createWithTTF("Wave 3", kFont, 24));
  Label* l = held.get();
  Label* twin = heldTwin.get();
  const int small = drawOnce(l).textureId;
  ASSERT_NE(small, 0);
  EXPECT_EQ(drawOnce(twin).textureId, small);

  // The twin meets the new scale first and re-makes the shared texture.
  engine::Director::getInstance()->getOpenGLView()->setFrameSize(1920, 1280);
  const int sharp = drawOnce(twin).textureId;
  EXPECT_NE(sharp, small);
  EXPECT_EQ(drawOnce(l).textureId, sharp);
  engine::Director::getInstance()->getOpenGLView()->setFrameSize(960, 640);
  const int back = drawOnce(l).textureId;
  EXPECT_EQ(drawOnce(twin).textureId, back);

  // Back and forth between two texts.
  for (const char* text : {"Wave 4", "Wave 3", "Wave 4", "Wave 3"}) {
    l->setString(text);
    EXPECT_EQ(drawOnce(l).textureId, freshTexture(text)) << text;
  }

  // Its old text dropped, pushed out by newer ones, and its entry recycled
  // for them; then shown again.
  l->setString("Gone 1");
  const engine::Size goneSize = l->getContentSize();
  drawOnce(l);
  l->setString("Wave 3");
  for (size_t i = 0; i < engine::TextCache::kKeptUnused + 8; ++i) freshTexture("churn " + std::to_string(i));
  l->setString("Gone 1");
  EXPECT_EQ(l->getContentSize(), goneSize);
  EXPECT_EQ(drawOnce(l).textureId, freshTexture("Gone 1"));
  EXPECT_LE(cache.size(), engine::TextCache::kKeptUnused + 8);

  // Every texture forgotten (the backend goes): made anew on the next draw.
  cache.forgetTextures(&backend());
  const int remade = drawOnce(l).textureId;
  EXPECT_NE(remade, 0);
  EXPECT_EQ(freshTexture("Gone 1"), remade);
  EXPECT_EQ(drawOnce(twin).textureId, freshTexture("Wave 3"));
}

TEST_F(LabelTest, MissingFontOrEmptyTextGivesAnEmptyLabel) {
  Label* l = Label::createWithTTF("hello", "fonts/none.ttf", 20);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getContentSize(), engine::Size(0, 0));
  ASSERT_EQ(missingAssetLines().size(), 1u);
  EXPECT_NE(missingAssetLines()[0].find("fonts/none.ttf"), std::string::npos);
  engine::DrawList list;
  engine::Renderer r(list);
  l->draw(r, engine::Affine{});
  EXPECT_TRUE(list.commands.empty());

  Label* empty = Label::createWithTTF("", kFont, 20);
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
  empty->draw(r, engine::Affine{});
  EXPECT_TRUE(list.commands.empty());
  empty->setString("now");
  EXPECT_GT(empty->getContentSize().width, 0);
}

}  // namespace
}  // namespace flaktest
