/*
 * Keeps one counted entry per text, font and size. acquire() finds an entry or measures a new one,
 * release() queues it once nobody holds it, and trim() evicts from the old end of that queue,
 * handing the entry to spare_ for a later text. Textures come later, through remake(). entries_
 * and hashes_ run in parallel, and each entry's slot must equal its index in both.
 */
#include "engine/text_cache.h"

#include <functional>

#include "engine/backend.h"
#include "engine/director.h"

namespace engine {

namespace {
// Room made up front: entries held by labels plus the kept ones (a screen
// has a few dozen labels; more only grows the lists).
constexpr size_t kRoom = 128;
}  // namespace

TextCache::TextCache() {
  entries_.reserve(kRoom);
  hashes_.reserve(kRoom);
  spare_.reserve(kKeptUnused);
}

TextCache& TextCache::instance() {
  // Never destroyed: labels that outlive static destruction still release
  // into it.
  static TextCache* cache = new TextCache();
  return *cache;
}

TextCache::Entry* TextCache::acquire(std::string_view text, const std::string& fontPath, float fontSize) {
  Backend* backend = Director::getInstance()->getBackend();
  if (!backend) return nullptr;
  const size_t h = std::hash<std::string_view>{}(text);
  for (size_t i = 0, n = hashes_.size(); i < n; ++i) {
    if (hashes_[i] != h) continue;
    Entry& e = *entries_[i];
    if (e.fontSize == fontSize && e.text == text && e.fontPath == fontPath) {
      // An entry without users sits in the unused queue; it must leave before it is held again, or
      // trim() could evict it under its new holder.
      if (e.users++ == 0) unlinkUnused(e);
      return &e;
    }
  }
  std::unique_ptr<Entry> e;
  if (spare_.empty()) {
    e = std::make_unique<Entry>();
    e->text.reserve(kReservedText);
  } else {
    e = std::move(spare_.back());
    spare_.pop_back();
  }
  // A recycled entry still carries its former text, font and size, so each field is set afresh
  // before it joins the lists.
  e->hash = h;
  e->text.assign(text);
  e->fontPath.assign(fontPath);
  e->fontSize = fontSize;
  e->measured = backend->measureText(e->text, fontPath, fontSize);
  e->texture = TextureRef{};
  e->textureScale = 0;
  e->users = 1;
  e->older = e->newer = nullptr;
  e->slot = entries_.size();
  hashes_.push_back(h);
  entries_.push_back(std::move(e));
  return entries_.back().get();
}

void TextCache::release(Entry* e) {
  if (!e || e->users <= 0) return;
  if (--e->users == 0) {
    // Queued as the newest unused.
    e->older = newestUnused_;
    e->newer = nullptr;
    (newestUnused_ ? newestUnused_->newer : oldestUnused_) = e;
    newestUnused_ = e;
    ++unused_;
    // With 48 kept, the 49th unused entry triggers one eviction at the old end, so the entry just
    // released survives.
    if (unused_ > kKeptUnused) trim(Director::getInstance()->getBackend());
  }
}

// A missing neighbour means the entry is at that end of the queue, so the end pointer moves
// instead of a link.
void TextCache::unlinkUnused(Entry& e) {
  (e.older ? e.older->newer : oldestUnused_) = e.newer;
  (e.newer ? e.newer->older : newestUnused_) = e.older;
  e.older = e.newer = nullptr;
  --unused_;
}

const TextureRef& TextCache::remake(Entry& e, float pixelScale) {
  Backend* backend = Director::getInstance()->getBackend();
  if (backend && !e.text.empty()) {
    if (e.texture) backend->releaseTexture(e.texture.id);
    e.texture = backend->makeTextTexture(e.text, e.fontPath, e.fontSize, pixelScale);
    e.textureScale = pixelScale;
  }
  return e.texture;
}

// Moving the last entry into the hole avoids shifting the rest: of 5 entries, taking out slot 1
// puts entry 4 there and rewrites its slot. Order is not kept.
std::unique_ptr<TextCache::Entry> TextCache::takeOut(size_t slot) {
  std::unique_ptr<Entry> gone = std::move(entries_[slot]);
  if (slot + 1 < entries_.size()) {
    entries_[slot] = std::move(entries_.back());
    entries_[slot]->slot = slot;
    hashes_[slot] = hashes_.back();
  }
  entries_.pop_back();
  hashes_.pop_back();
  return gone;
}

// Drops the least recently released unused entries down to kKeptUnused.
void TextCache::trim(Backend* backend) {
  while (unused_ > kKeptUnused && oldestUnused_) {
    Entry& e = *oldestUnused_;
    unlinkUnused(e);
    if (e.texture && backend) backend->releaseTexture(e.texture.id);
    e.texture = TextureRef{};
    std::unique_ptr<Entry> gone = takeOut(e.slot);
    if (spare_.size() < kKeptUnused) spare_.push_back(std::move(gone));
  }
}

void TextCache::forgetTextures(Backend* backend) {
  for (size_t i = 0; i < entries_.size();) {
    Entry& e = *entries_[i];
    if (e.texture && backend) backend->releaseTexture(e.texture.id);
    e.texture = TextureRef{};
    e.textureScale = 0;
    if (e.users == 0) {
      takeOut(i);  // dropped: the entry there now is looked at next
    } else {
      ++i;
    }
  }
  // Every queued entry was destroyed in the loop, so the ends are reset together rather than
  // unlinked one by one.
  oldestUnused_ = newestUnused_ = nullptr;
  unused_ = 0;
}

}  // namespace engine
