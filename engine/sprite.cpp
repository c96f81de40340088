#include "engine/sprite.h"

#include <cstdint>
#include <fstream>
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

// A PNG's width and height from its header (the IHDR chunk that must come
// first), without decoding it; false for anything else.
bool pngHeaderSize(const std::string& path, int& w, int& h) {
  unsigned char head[24];
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (int i = 0; i < 8; ++i)
    if (head[i] != kSignature[i]) return false;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
  auto be32 = [&](int at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
           uint32_t(head[at + 3]);
  };
  const uint32_t pw = be32(16), ph = be32(20);
  if (pw == 0 || ph == 0 || pw > 0x7FFFFFFF || ph > 0x7FFFFFFF) return false;
  w = int(pw);
  h = int(ph);
  return true;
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
  int w = 0, h = 0;
  if (pngHeaderSize(path, w, h) && oversized(fileName, w, h)) {
    failed_.insert(path);
    return {};
  }
  TextureRef tex = backend->loadTexture(path);
  if (!tex) {
    failed_.insert(path);  // the backend has said why, in one line
    return {};
  }
  if (oversized(fileName, tex.pixelWidth, tex.pixelHeight)) {
    backend->releaseTexture(tex.id);
    failed_.insert(path);
    return {};
  }
  textures_.emplace(path, tex);
  return tex;
}

void TextureCache::setSizeTable(SizeTable table) {
  sizes_ = std::move(table);
  // What was loaded under the old table is measured again when asked for.
  textures_.clear();
  failed_.clear();
}

bool TextureCache::oversized(const std::string& fileName, int w, int h) const {
  if (sizes_.empty()) return false;
  const std::size_t slash = fileName.rfind('/');
  const auto it = sizes_.find(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
  if (it == sizes_.end()) return false;
  const float scale = contentScale();
  const float maxW = kSizeSlack * it->second.width * scale, maxH = kSizeSlack * it->second.height * scale;
  if (float(w) <= maxW && float(h) <= maxH) return false;
  logWarning(
      "asset.oversized",
      "picture %s is %dx%d pixels, far beyond the %gx%g its size table gives this folder: taken as missing",
      fileName.c_str(), w, h, double(it->second.width * scale), double(it->second.height * scale));
  return true;
}

// Forgets the textures without releasing them: removeAll runs between tests and
// on backend changes, when the backend that made them may already be gone.
void TextureCache::removeAll() {
  textures_.clear();
  failed_.clear();
  g_textureOwner = nullptr;
  sizes_.clear();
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
