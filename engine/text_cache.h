#pragma once
// Text shaped once: every label showing the same text in the same font and
// size shares one measurement and one texture, made on first use. A text no
// label shows any more is kept for a while (a score pop-up that comes back,
// a counter going back to a value), the least recently dropped going first
// once more than kKeptUnused wait (they queue oldest first, so dropping one
// is no search). Lookups run over a packed list of hashes and compare the
// strings only on a match, building no key, so a repeated text costs no
// allocation and no measuring; a dropped entry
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
    // Unused entries, least recently dropped first; null at the ends and
    // while held.
    Entry* older = nullptr;
    Entry* newer = nullptr;
    size_t slot = 0;  // index in entries_ and hashes_
  };

  static TextCache& instance();

  // The entry for this text (measured through the director's backend when
  // new); the caller holds it until release(). Null without a backend.
  Entry* acquire(std::string_view text, const std::string& fontPath, float fontSize);
  void release(Entry* e);  // null is fine
  // The entry's texture at `pixelScale`, made (or re-made for a new scale)
  // through the director's backend when needed; empty when the text cannot
  // be drawn. Every label calls it every frame: one that is already made at
  // this scale is handed back inline.
  static const TextureRef& texture(Entry& e, float pixelScale) {
    return e.texture && e.textureScale == pixelScale ? e.texture : remake(e, pixelScale);
  }

  // The backend goes (or the engine is reset): textures made by `backend`
  // are released through it, texts no label holds are dropped, and held
  // ones make their texture anew on their next draw. `backend` may be null.
  void forgetTextures(Backend* backend);

  size_t size() const { return entries_.size(); }

 private:
  TextCache();
  static const TextureRef& remake(Entry& e, float pixelScale);  // texture()'s slow way
  void trim(Backend* backend);
  void unlinkUnused(Entry& e);
  // The entry at `slot` leaves entries_ and hashes_ (the last one takes its
  // place); the caller keeps or drops it.
  std::unique_ptr<Entry> takeOut(size_t slot);
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<size_t> hashes_;                 // entries_[i]->hash, packed for the lookup
  std::vector<std::unique_ptr<Entry>> spare_;  // dropped, for reuse
  Entry* oldestUnused_ = nullptr;
  Entry* newestUnused_ = nullptr;
  size_t unused_ = 0;
};

}  // namespace engine
