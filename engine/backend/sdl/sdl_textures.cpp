#include "engine/backend/sdl/sdl_textures.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/log.h"

namespace engine {

namespace {

void resetState(SDL_Texture* t, SdlTextures::State& s) {
  s = SdlTextures::State{};
  if (!t) return;
  SDL_SetTextureBlendMode(t, s.blend);
  SDL_SetTextureColorMod(t, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(t, s.a);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

}  // namespace

SdlTextures::SdlTextures(SdlFonts& fonts) : fonts_(fonts) { spareText_.reserve(kSpareText); }

SdlTextures::~SdlTextures() { dropTextures(); }

void SdlTextures::dropTextures() {
  for (auto& [id, e] : entries_) {
    if (e.own) SDL_DestroyTexture(e.own);
    e.own = nullptr;
  }
  for (auto& p : pages_) {
    if (p->texture) SDL_DestroyTexture(p->texture);
    p->texture = nullptr;
  }
}

void SdlTextures::attach(SDL_Renderer* renderer) {
  dropTextures();
  renderer_ = renderer;
  if (!renderer_) return;
  SDL_RendererInfo info;
  pageSize_ = kMaxPageSize;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) pageSize_ = std::min(pageSize_, info.max_texture_width);
    if (info.max_texture_height > 0) pageSize_ = std::min(pageSize_, info.max_texture_height);
  }
  for (auto& p : pages_) {
    p->texture = makePageTexture();
    resetState(p->texture, p->state);
  }
  for (auto& [id, e] : entries_) {
    SDL_Surface* s = e.isText ? textSurface(e) : loadSurface(e.path);
    if (!s) continue;  // logged; the entry draws nothing from now on
    if (e.page >= 0) {
      if (pages_[e.page]->texture) uploadToPage(*pages_[e.page], e.slot, Pixels{s, nullptr, {}}, e.isText);
    } else {
      e.own = makeOwnTexture(s);
      resetState(e.own, e.state);
    }
    SDL_FreeSurface(s);
  }
}

SDL_Surface* SdlTextures::loadSurface(const std::string& path) const {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    logWarning("asset.unreadable", "cannot load picture %s (%s)", path.c_str(), IMG_GetError());
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!argb) logWarning("asset.unreadable", "cannot convert picture %s (%s)", path.c_str(), SDL_GetError());
  return argb;
}

SDL_Surface* SdlTextures::textSurface(const Entry& e) const {
  return fonts_.render(fonts_.get(e.path, e.pixelSize), e.text);
}

bool SdlTextures::wantsOwnTexture(int w, int h) const {
  // Backgrounds and other big pictures would crowd a page out; they are
  // drawn once a frame anyway.
  return w > pageSize_ / 2 || h > pageSize_ / 2 || long(w) * h >= 512L * 512L;
}

SDL_Texture* SdlTextures::makeOwnTexture(SDL_Surface* argb) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, argb);
  if (!t) logError("backend.texture", "cannot make a %dx%d texture (%s)", argb->w, argb->h, SDL_GetError());
  return t;
}

SDL_Texture* SdlTextures::makePageTexture() {
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pageSize_, pageSize_);
  if (!t) {
    logError("backend.texture", "cannot make a %dx%d atlas page (%s)", pageSize_, pageSize_, SDL_GetError());
    return nullptr;
  }
#ifndef __EMSCRIPTEN__
  // A new texture holds whatever the driver had; start from transparent.
  // (WebGL hands out every new texture transparent already, and there the
  // page's 16 MB upload was a good part of the game's first frame.)
  std::vector<Uint32> clear(size_t(pageSize_) * size_t(pageSize_), 0);
  SDL_UpdateTexture(t, nullptr, clear.data(), pageSize_ * 4);
#endif
  return t;
}

bool SdlTextures::uploadToPage(Page& page, const SDL_Rect& slot, const Pixels& from, bool clearPadding) {
  // A picture gets its edge pixels repeated into the padding, so a stretched
  // picture keeps a hard edge. Text gets transparent padding instead: its
  // glyphs fade out at the quad's edge as they would from a texture of
  // their own, and a reused slot never shows what the last text left there.
  const int p = kPadding;
  std::vector<Uint32>& padded = padded_;
  padded.assign(size_t(slot.w) * size_t(slot.h), 0);
  if (!from.surface) {
    if (!from.glyphs ||
        !from.glyphs->drawBlended(from.line, padded.data() + size_t(p) * size_t(slot.w) + size_t(p), slot.w))
      return false;
    return updatePage(page, slot);
  }
  SDL_Surface* argb = from.surface;
  if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
  const Uint8* src = static_cast<const Uint8*>(argb->pixels);
  for (int y = 0; y < slot.h; ++y) {
    const int sy = y - p;
    if (clearPadding && (sy < 0 || sy >= argb->h)) continue;
    const Uint32* row =
        reinterpret_cast<const Uint32*>(src + size_t(std::clamp(sy, 0, argb->h - 1)) * size_t(argb->pitch));
    for (int x = 0; x < slot.w; ++x) {
      const int sx = x - p;
      if (clearPadding && (sx < 0 || sx >= argb->w)) continue;
      padded[size_t(y) * slot.w + x] = row[std::clamp(sx, 0, argb->w - 1)];
    }
  }
  if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
  return updatePage(page, slot);
}

bool SdlTextures::updatePage(Page& page, const SDL_Rect& slot) {
  if (SDL_UpdateTexture(page.texture, &slot, padded_.data(), slot.w * 4) != 0) {
    logError("backend.texture", "cannot update an atlas page (%s)", SDL_GetError());
    return false;
  }
  return true;
}

bool SdlTextures::placeInAtlas(Entry& e, const Pixels& src) {
  int w = e.width + 2 * kPadding;
  const int h = e.height + 2 * kPadding;
  // Text widths rounded up to 8 px: a score that gains a digit, or another
  // label of the same font, finds the slot an older text gave back.
  if (e.isText) w = std::min((w + 7) / 8 * 8, pageSize_);
  int x = 0, y = 0;
  int page = -1;
  for (int i = 0; i < int(pages_.size()) && page < 0; ++i)
    if (pages_[i]->texture && pages_[i]->packer.insert(w, h, x, y)) page = i;
  if (page < 0) {
    auto fresh = std::make_unique<Page>(pageSize_);
    fresh->texture = makePageTexture();
    if (!fresh->texture || !fresh->packer.insert(w, h, x, y)) {
      if (fresh->texture) SDL_DestroyTexture(fresh->texture);
      return false;
    }
    resetState(fresh->texture, fresh->state);
    pages_.push_back(std::move(fresh));
    page = int(pages_.size()) - 1;
  }
  e.page = page;
  e.slot = SDL_Rect{x, y, w, h};
  if (!uploadToPage(*pages_[page], e.slot, src, e.isText)) {
    pages_[page]->packer.release(x, y, w, h);
    e.page = -1;
    return false;
  }
  return true;
}

bool SdlTextures::upload(Entry& e, SDL_Surface* argb) {
  if (!wantsOwnTexture(e.width, e.height) && placeInAtlas(e, Pixels{argb, nullptr, {}})) return true;
  e.own = makeOwnTexture(argb);
  resetState(e.own, e.state);
  return e.own != nullptr;
}

TextureRef SdlTextures::loadFile(const std::string& path) {
  if (!renderer_) {
    logWarning("backend.texture", "cannot load picture %s: no window yet", path.c_str());
    return {};
  }
  if (auto known = pictureIds_.find(path); known != pictureIds_.end()) {
    Entry& e = entries_[known->second];
    ++e.loads;
    TextureRef ref;
    ref.id = known->second;
    ref.pixelWidth = e.width;
    ref.pixelHeight = e.height;
    return ref;
  }
  SDL_Surface* s = loadSurface(path);
  if (!s) return {};
  Entry e;
  e.path = path;
  e.width = s->w;
  e.height = s->h;
  bool ok = upload(e, s);
  SDL_FreeSurface(s);
  if (!ok) return {};
  int id = nextId_++;
  entries_.emplace(id, std::move(e));
  pictureIds_.emplace(path, id);
  TextureRef ref;
  ref.id = id;
  ref.pixelWidth = entries_[id].width;
  ref.pixelHeight = entries_[id].height;
  return ref;
}

TextureRef SdlTextures::makeText(const std::string& text, const std::string& fontPath, int pixelSize) {
  if (!renderer_) return {};
  Entries::node_type node;
  Entry fresh;
  if (!spareText_.empty()) {
    node = std::move(spareText_.back());
    spareText_.pop_back();
  }
  Entry& e = node ? node.mapped() : fresh;
  // Handed back unfiled when the text cannot be made.
  auto keepSpare = [&] {
    if (node) spareText_.push_back(std::move(node));
  };
  e.isText = true;
  e.path.assign(fontPath);
  e.text.assign(text);
  e.pixelSize = std::max(1, pixelSize);
  e.page = -1;
  e.slot = SDL_Rect{0, 0, 0, 0};
  e.own = nullptr;
  e.state = State{};
  // Text shares the atlas pages with the pictures, so a label between two
  // sprites does not break the frame's batch. Text that changes (scores,
  // timers) frees its slot when the label lets go of it, and the packer
  // hands that slot to the next text that fits. Text too big for a page's
  // fair share keeps a texture of its own, like a big picture. A line the
  // font's glyph table draws goes straight into its slot, SDL_ttf's own
  // pixels without SDL_ttf shaping or rendering it.
  TtfMeasure* glyphs =
      e.text.find('\n') == std::string::npos ? fonts_.measurer(e.path, e.pixelSize) : nullptr;
  int w = 0, h = 0;
  bool ok = false;
  if (glyphs && glyphs->blendedSize(e.text, w, h) && !wantsOwnTexture(w, h)) {
    e.width = w;
    e.height = h;
    ok = placeInAtlas(e, Pixels{nullptr, glyphs, e.text});
  } else {
    SDL_Surface* s = textSurface(e);
    if (!s) {
      keepSpare();
      return {};
    }
    e.width = s->w;
    e.height = s->h;
    ok = upload(e, s);
    SDL_FreeSurface(s);
  }
  if (!ok) {
    keepSpare();
    return {};
  }
  int id = nextId_++;
  TextureRef ref;
  ref.id = id;
  ref.pixelWidth = e.width;
  ref.pixelHeight = e.height;
  if (node) {
    node.key() = id;
    entries_.insert(std::move(node));
  } else {
    entries_.emplace(id, std::move(fresh));
  }
  return ref;
}

void SdlTextures::release(int id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry& e = it->second;
  if (!e.isText) {
    if (--e.loads > 0) return;
    pictureIds_.erase(e.path);
  }
  if (e.own) SDL_DestroyTexture(e.own);
  e.own = nullptr;
  if (e.page >= 0) pages_[e.page]->packer.release(e.slot.x, e.slot.y, e.slot.w, e.slot.h);
  e.page = -1;
  if (e.isText && spareText_.size() < kSpareText)
    spareText_.push_back(entries_.extract(it));
  else
    entries_.erase(it);
}

SdlTextures::Source SdlTextures::lookup(int id) {
  Source src;
  auto it = entries_.find(id);
  if (it == entries_.end()) return src;
  Entry& e = it->second;
  if (e.page >= 0) {
    Page& p = *pages_[e.page];
    src.texture = p.texture;
    src.rect = SDL_Rect{e.slot.x + kPadding, e.slot.y + kPadding, e.width, e.height};
    src.textureWidth = src.textureHeight = p.packer.width();
    src.state = &p.state;
  } else {
    src.texture = e.own;
    src.rect = SDL_Rect{0, 0, e.width, e.height};
    src.textureWidth = e.width;
    src.textureHeight = e.height;
    src.state = &e.state;
  }
  return src;
}

int SdlTextures::pageOf(int id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? -1 : it->second.page;
}

}  // namespace engine
