#pragma once
// Text shaped once: every label showing the same text in the same font and
// size shares one measurement and one texture, made on first use. A text no
// label shows any more is kept for a while (a score pop-up that comes back,
// a counter going back to a value), the least recently dropped going first
// once more than kKeptUnused wait. Lookups compare a hash before any string
// and build no key, so a repeated text costs no allocation; a dropped entry
// is kept for the next new text, its strings' room with it, so a new text
// costs none either once the cache is warm.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render.h"
#include "engine/types.h"

namespace engine {

class Backend;

class TextCache {
 public:
  static constexpr size_t kKeptUnused = 48;
  // Room made in each entry's text, so a recycled entry takes any text up
  // to this long without growing.
  static constexpr size_t kReservedText = 32;

  // One text in one font and size; owned by the cache, never null for a
  // label that holds it, alive while a label holds it.
  struct Entry {
    size_t hash = 0;
    std::string text, fontPath;
    float fontSize = 0;
    Size measured;           // points
    TextureRef texture;      // made at draw time; empty until then
    float textureScale = 0;  // pixel scale the texture was made for
    int users = 0;
    uint64_t droppedAt = 0;
  };

  static TextCache& instance();

  // The entry for this text (measured through the director's backend when
  // new); the caller holds it until release(). Null without a backend.
  Entry* acquire(std::string_view text, const std::string& fontPath, float fontSize);
  void release(Entry* e);  // null is fine
  // The entry's texture at `pixelScale`, made (or re-made for a new scale)
  // through the director's backend when needed; empty when the text cannot
  // be drawn.
  const TextureRef& texture(Entry& e, float pixelScale);

  // The backend goes (or the engine is reset): textures made by `backend`
  // are released through it, texts no label holds are dropped, and held
  // ones make their texture anew on their next draw. `backend` may be null.
  void forgetTextures(Backend* backend);

  size_t size() const { return entries_.size(); }

 private:
  TextCache();
  void trim(Backend* backend);
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> spare_;  // dropped, for reuse
  uint64_t clock_ = 0;
  size_t unused_ = 0;
};

}  // namespace engine
