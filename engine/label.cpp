#include "engine/label.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

float viewPixelScale() {
  View* v = Director::getInstance()->getOpenGLView();
  float s = v ? v->getScale() : 1.0f;
  return s > 0 ? s : 1.0f;
}

}  // namespace

Label::Label() { anchor_ = Vec2(0.5f, 0.5f); }

Label::~Label() {
  if (texture_.id != 0) {
    if (Backend* b = Director::getInstance()->getBackend()) b->releaseTexture(texture_.id);
  }
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  // A missing font still gives a node (empty, logged): the screen goes on.
  return make(new Label(), [&](Label& l) {
    l.initWithTTF(text, fontFile, fontSize);
    return true;
  });
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  text_ = text;
  fontFile_ = fontFile;
  if (!(fontSize > 0)) log("label \"%s\": font size %g, using 1", text.c_str(), double(fontSize));
  fontSize_ = fontSize > 0 ? fontSize : 1.0f;
  fontPath_ = FileUtils::getInstance()->fullPathForFilename(fontFile);
  textureDirty_ = true;
  if (fontPath_.empty()) {
    log("missing file: %s", fontFile.c_str());
    setContentSize(Size());
    return false;
  }
  refresh();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  textureDirty_ = true;
  refresh();
}

void Label::setTextColor(const Color4B& c) {
  setColor(Color3B(c.r, c.g, c.b));
  setOpacity(c.a);
}

// Measures in points; the texture itself is made lazily at draw time, at the
// pixel scale of the view then current.
void Label::refresh() {
  Backend* b = Director::getInstance()->getBackend();
  if (!b || fontPath_.empty()) {
    setContentSize(Size());
    return;
  }
  setContentSize(b->measureText(text_, fontPath_, fontSize_));
}

void Label::draw(Renderer& renderer, const Affine& transform) {
  if (fontPath_.empty() || text_.empty()) return;
  Backend* b = Director::getInstance()->getBackend();
  if (!b) return;
  const float scale = viewPixelScale();
  if (textureDirty_ || scale != textureScale_) {
    if (texture_.id != 0) b->releaseTexture(texture_.id);
    texture_ = b->makeTextTexture(text_, fontPath_, fontSize_, scale);
    textureScale_ = scale;
    textureDirty_ = false;
  }
  if (!texture_) return;
  const Color3B& c = getDisplayedColor();
  Color4B color(c.r, c.g, c.b, getDisplayedOpacity());
  BlendFunc blend =
      texture_.premultipliedAlpha ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  if (texture_.premultipliedAlpha) {
    color.r = uint8_t(color.r * color.a / 255);
    color.g = uint8_t(color.g * color.a / 255);
    color.b = uint8_t(color.b * color.a / 255);
  }
  renderer.quad(this, texture_, transform, contentSize_.width, contentSize_.height, color, blend);
}

}  // namespace engine
