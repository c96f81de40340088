#pragma once
// Sprites from a picture file (looked up on the resource search path) or from
// a named frame of the sprite-frame cache. Content size in points = texture
// pixels / content scale factor.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/node.h"
#include "engine/render.h"

namespace engine {

struct SpriteFrame {
  TextureRef texture;
  Rect rectPx;  // region of the texture, pixels, origin top-left
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache& instance();
  // Registers a frame under a name. A picture file added by name makes its
  // whole texture one frame.
  void addSpriteFrame(const std::string& name, const SpriteFrame& frame);
  bool addSpriteFrameFromFile(const std::string& name, const std::string& fileName);
  const SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  void removeAll();

 private:
  std::unordered_map<std::string, SpriteFrame> frames_;
};

// Loaded textures by full path (one load per picture, shared by sprites).
class TextureCache {
 public:
  static TextureCache& instance();
  // fileName is resolved through FileUtils; empty ref (and one log line) if
  // missing.
  TextureRef addImage(const std::string& fileName);
  void removeAll();  // backend change / tests; forgets the size table too

  // The size each picture is drawn for, in points, by file name (without
  // its folder). A picture far larger than that in the loaded folder's
  // pixels (points x the content scale factor) is taken as missing, with a
  // line: a huge replaced file must not slow every frame. A PNG is measured
  // from its header, before it is decoded. Names not listed are not checked.
  using SizeTable = std::unordered_map<std::string, Size>;
  void setSizeTable(SizeTable table);
  // How far beyond the table a picture may go, on each side.
  static constexpr float kSizeSlack = 2.0f;

 private:
  // Whether w x h pixels is far beyond the table's size for fileName (logs).
  bool oversized(const std::string& fileName, int w, int h) const;
  SizeTable sizes_;
  std::unordered_map<std::string, TextureRef> textures_;
  // Paths whose picture failed to load: a damaged file is decoded (and
  // logged) once, not at every sprite that names it.
  std::unordered_set<std::string> failed_;
};

class Sprite : public Node {
 public:
  // A missing picture logs one line and gives an empty sprite (size 0):
  // never null, as is the empty sprite.
  static Sprite* create(const std::string& fileName);
  static Sprite* create();
  // nullptr when the frame is unknown.
  static Sprite* createWithSpriteFrameName(const std::string& frameName);

  [[nodiscard]] bool init() override;
  // false when the picture cannot be loaded (the sprite stays empty).
  [[nodiscard]] virtual bool initWithFile(const std::string& fileName);
  [[nodiscard]] virtual bool initWithSpriteFrameName(const std::string& frameName);
  [[nodiscard]] virtual bool initWithSpriteFrame(const SpriteFrame& frame);

  void setTexture(const std::string& fileName);
  // Back to how a new sprite looks (no rotation, scale 1, opaque, untinted,
  // visible), for a sprite kept off the scene and used again.
  void resetLook();
  void setSpriteFrame(const SpriteFrame& frame);
  const TextureRef& getTexture() const { return frame_.texture; }
  bool hasTexture() const { return frame_.texture.id != 0; }
  void setFlippedX(bool f) {
    flipX_ = f;
    refreshQuad();
  }
  void setFlippedY(bool f) {
    flipY_ = f;
    refreshQuad();
  }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setBlendFunc(const BlendFunc& b) { look_.blend = b; }
  const BlendFunc& getBlendFunc() const { return look_.blend; }
  // The file the sprite was made from (empty for frames); handy in tests.
  const std::string& getFileName() const { return fileName_; }

  // Final: the walk writes most sprites' quads itself (Node::quad_),
  // without this call, so a sprite draws nothing else.
  void draw(Renderer& renderer, const Affine& transform) final;

 protected:
  Sprite();
  // Works out look_, drawable_ and quad_ again; every change of frame_,
  // flipX_ or flipY_ must call it (drawing reads only the cached values).
  void refreshQuad();
  SpriteFrame frame_;
  std::string fileName_;
  bool flipX_ = false, flipY_ = false;
  // What drawing needs of the frame, worked out when it changes rather
  // than at each of the frame's thousand quads: the texture, its region in
  // 0..1 with the flips applied, the blend; whether the texture can be
  // drawn at all. quad_ points at look_ while it can and is of straight
  // alpha.
  QuadLook look_;
  bool drawable_ = false;
};

}  // namespace engine
