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

Label::~Label() { TextCache::instance().release(shown_); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  // A missing font still gives a node (empty, logged): the screen goes on.
  return make(new Label(), [&](Label& l) {
    (void)l.initWithTTF(text, fontFile, fontSize);  // false only logs: the label stays, empty
    return true;
  });
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  text_ = text;
  fontFile_ = fontFile;
  if (!(fontSize > 0))
    logWarning("label.size", "label \"%s\": font size %g, using 1", text.c_str(), double(fontSize));
  fontSize_ = fontSize > 0 ? fontSize : 1.0f;
  fontPath_ = FileUtils::getInstance()->fullPathForFilename(fontFile);
  if (fontPath_.empty()) {
    logWarning("asset.missing", "missing file: %s", fontFile.c_str());
    setContentSize(Size());
    return false;
  }
  refresh();
  return true;
}

void Label::setString(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  refresh();
}

void Label::setTextColor(const Color4B& c) {
  setColor(Color3B(c.r, c.g, c.b));
  setOpacity(c.a);
}

// Measures in points (once per text: the cache keeps it); the texture
// itself is made lazily at draw time, at the pixel scale of the view then
// current.
void Label::refresh() {
  TextCache& cache = TextCache::instance();
  TextCache::Entry* old = shown_;
  shown_ = fontPath_.empty() ? nullptr : cache.acquire(text_, fontPath_, fontSize_);
  cache.release(old);  // after: the same text again keeps its entry
  setContentSize(shown_ ? shown_->measured : Size());
}

// Every frame, for every label: the entry is held, so its texture cannot be
// dropped or reused under us; the cache re-makes it only for a new text, a
// first draw or a new scale.
void Label::draw(Renderer& renderer, const Affine& transform) {
  if (fontPath_.empty() || text_.empty()) return;
  if (!shown_) refresh();  // made before there was a backend
  if (!shown_) return;
  const float scale = viewPixelScale();
  const TextureRef& tex = TextCache::texture(*shown_, scale);
  if (!tex) return;
  const QuadLook look{
      tex.id, UvRect{},
      tex.premultipliedAlpha ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED,
      tex.premultipliedAlpha};
  renderer.lookQuad(this, look, transform, contentSize_.width, contentSize_.height, displayed_);
}

}  // namespace engine
