#include "engine/sprite.h"

#include <utility>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

// The backend the cached textures belong to: ids mean nothing to another one.
const Backend* g_textureOwner = nullptr;

float contentScale() {
  float f = Director::getInstance()->getContentScaleFactor();
  return f > 0 ? f : 1.0f;
}

}  // namespace

// --- TextureCache ------------------------------------------------------------

TextureCache& TextureCache::instance() {
  static TextureCache cache;
  return cache;
}

TextureRef TextureCache::addImage(const std::string& fileName) {
  Backend* backend = Director::getInstance()->getBackend();
  if (backend != g_textureOwner) {
    textures_.clear();
    failed_.clear();
    g_textureOwner = backend;
  }
  const std::string& path = FileUtils::getInstance()->fullPathForFilename(fileName);
  if (path.empty()) {
    logWarning("asset.missing", "missing file: %s", fileName.c_str());
    return {};
  }
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  if (failed_.count(path)) return {};
  if (!backend) {
    logWarning("sprite.no_backend", "cannot load picture %s: no backend", fileName.c_str());
    return {};
  }
  TextureRef tex = backend->loadTexture(path);
  if (!tex) {
    failed_.insert(path);  // the backend has said why, in one line
    return {};
  }
  textures_.emplace(path, tex);
  return tex;
}

// Forgets the textures without releasing them: removeAll runs between tests and
// on backend changes, when the backend that made them may already be gone.
void TextureCache::removeAll() {
  textures_.clear();
  failed_.clear();
  g_textureOwner = nullptr;
}

// --- SpriteFrameCache ----------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::instance() {
  static SpriteFrameCache cache;
  return cache;
}

void SpriteFrameCache::addSpriteFrame(const std::string& name, const SpriteFrame& frame) {
  frames_[name] = frame;
}

bool SpriteFrameCache::addSpriteFrameFromFile(const std::string& name, const std::string& fileName) {
  TextureRef tex = TextureCache::instance().addImage(fileName);
  if (!tex) return false;
  addSpriteFrame(name, SpriteFrame{tex, Rect(0, 0, float(tex.pixelWidth), float(tex.pixelHeight))});
  return true;
}

const SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

void SpriteFrameCache::removeAll() { frames_.clear(); }

// --- Sprite --------------------------------------------------------------------

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create(const std::string& fileName) {
  // A missing picture still gives a node: the screen goes on without it.
  return make(new Sprite(), [&](Sprite& s) {
    (void)s.initWithFile(fileName);  // false only logs: the sprite stays, empty
    return true;
  });
}

Sprite* Sprite::create() {
  return make(new Sprite(), [](Sprite& s) {
    (void)s.init();  // an empty sprite cannot fail
    return true;
  });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
  return make(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrameName(frameName); });
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  look_.blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
  if (!init()) return false;
  fileName_ = fileName;
  TextureRef tex = TextureCache::instance().addImage(fileName);
  if (!tex) return false;
  setSpriteFrame(SpriteFrame{tex, Rect(0, 0, float(tex.pixelWidth), float(tex.pixelHeight))});
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
  if (!init()) return false;
  const SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
  if (!f) {
    logWarning("sprite.unknown_frame", "unknown sprite frame: %s", frameName.c_str());
    return false;
  }
  setSpriteFrame(*f);
  return true;
}

bool Sprite::initWithSpriteFrame(const SpriteFrame& frame) {
  if (!init()) return false;
  setSpriteFrame(frame);
  return true;
}

void Sprite::resetLook() {
  setRotation(0);
  setScale(1);
  setOpacity(255);
  setColor(Color3B(255, 255, 255));
  setVisible(true);
}

void Sprite::setTexture(const std::string& fileName) {
  fileName_ = fileName;
  TextureRef tex = TextureCache::instance().addImage(fileName);
  if (!tex) {
    setSpriteFrame(SpriteFrame{});
    return;
  }
  setSpriteFrame(SpriteFrame{tex, Rect(0, 0, float(tex.pixelWidth), float(tex.pixelHeight))});
}

void Sprite::setSpriteFrame(const SpriteFrame& frame) {
  frame_ = frame;
  refreshQuad();
  if (look_.blend == BlendFunc::ALPHA_NON_PREMULTIPLIED && frame.texture.premultipliedAlpha)
    look_.blend = BlendFunc::ALPHA_PREMULTIPLIED;
  const float f = contentScale();
  setContentSize(Size(frame.rectPx.size.width / f, frame.rectPx.size.height / f));
}

void Sprite::refreshQuad() {
  const TextureRef& tex = frame_.texture;
  drawable_ = tex && tex.pixelWidth > 0 && tex.pixelHeight > 0;
  // A premultiplied picture's colour is darkened by its alpha at draw.
  quad_ = drawable_ && !tex.premultipliedAlpha ? &look_ : nullptr;
  if (!drawable_) return;
  const float tw = float(tex.pixelWidth), th = float(tex.pixelHeight);
  const Rect& r = frame_.rectPx;
  look_.textureId = tex.id;
  look_.premultiplied = tex.premultipliedAlpha;
  look_.uv = UvRect{r.getMinX() / tw, r.getMinY() / th, r.getMaxX() / tw, r.getMaxY() / th};
  if (flipX_) std::swap(look_.uv.u0, look_.uv.u1);
  if (flipY_) std::swap(look_.uv.v0, look_.uv.v1);
}

// For a sprite visited on its own (a root, or one with children) or of a
// premultiplied picture: the walk draws the others the same way without
// the call.
void Sprite::draw(Renderer& renderer, const Affine& transform) {
  if (drawable_)
    renderer.lookQuad(this, look_, transform, contentSize_.width, contentSize_.height, displayed_);
}

}  // namespace engine
