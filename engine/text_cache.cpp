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
  for (const std::unique_ptr<Entry>& e : entries_)
    if (e->hash == h && e->fontSize == fontSize && e->text == text && e->fontPath == fontPath) {
      if (e->users++ == 0) --unused_;
      return e.get();
    }
  std::unique_ptr<Entry> e;
  if (spare_.empty()) {
    e = std::make_unique<Entry>();
    e->text.reserve(kReservedText);
  } else {
    e = std::move(spare_.back());
    spare_.pop_back();
  }
  e->hash = h;
  e->text.assign(text);
  e->fontPath.assign(fontPath);
  e->fontSize = fontSize;
  e->measured = backend->measureText(e->text, fontPath, fontSize);
  e->texture = TextureRef{};
  e->textureScale = 0;
  e->users = 1;
  e->droppedAt = 0;
  entries_.push_back(std::move(e));
  return entries_.back().get();
}

void TextCache::release(Entry* e) {
  if (!e || e->users <= 0) return;
  if (--e->users == 0) {
    e->droppedAt = ++clock_;
    ++unused_;
    if (unused_ > kKeptUnused) trim(Director::getInstance()->getBackend());
  }
}

const TextureRef& TextCache::texture(Entry& e, float pixelScale) {
  Backend* backend = Director::getInstance()->getBackend();
  if (backend && (!e.texture || e.textureScale != pixelScale) && !e.text.empty()) {
    if (e.texture) backend->releaseTexture(e.texture.id);
    e.texture = backend->makeTextTexture(e.text, e.fontPath, e.fontSize, pixelScale);
    e.textureScale = pixelScale;
  }
  return e.texture;
}

// Drops the least recently released unused entries down to kKeptUnused.
void TextCache::trim(Backend* backend) {
  while (unused_ > kKeptUnused) {
    size_t oldest = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i]->users == 0 &&
          (oldest == entries_.size() || entries_[i]->droppedAt < entries_[oldest]->droppedAt))
        oldest = i;
    if (oldest == entries_.size()) break;
    Entry& e = *entries_[oldest];
    if (e.texture && backend) backend->releaseTexture(e.texture.id);
    e.texture = TextureRef{};
    if (spare_.size() < kKeptUnused) spare_.push_back(std::move(entries_[oldest]));
    entries_[oldest] = std::move(entries_.back());
    entries_.pop_back();
    --unused_;
  }
}

void TextCache::forgetTextures(Backend* backend) {
  for (size_t i = 0; i < entries_.size();) {
    Entry& e = *entries_[i];
    if (e.texture && backend) backend->releaseTexture(e.texture.id);
    e.texture = TextureRef{};
    e.textureScale = 0;
    if (e.users == 0) {
      entries_[i] = std::move(entries_.back());
      entries_.pop_back();
    } else {
      ++i;
    }
  }
  unused_ = 0;
}

}  // namespace engine
