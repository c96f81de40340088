#include "engine/backend/headless/headless_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/backend/png/png_file.h"
#include "engine/backend/ttf/font_faces.h"
#include "engine/log.h"
#include "engine/math.h"

namespace engine {

namespace {

// Ids are unique across every headless backend of the process, so an id
// that outlives its backend (a test tearing down) can never free a texture
// of the next one.
int g_nextTextureId = 1;

// Width and height from a PNG's IHDR chunk; false when the file is not a
// PNG we can read.
bool readPngSize(const std::string& path, int& w, int& h) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char b[24];
  const size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n != sizeof b || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be32 = [](const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  };
  const uint32_t pw = be32(b + 16), ph = be32(b + 20);
  if (pw == 0 || ph == 0 || pw > 16384 || ph > 16384) return false;
  w = int(pw);
  h = int(ph);
  return true;
}

SDL_BlendMode toSdlBlend(const BlendFunc& b) {
  using F = BlendFactor;
  if (b.src == F::One && b.dst == F::Zero) return SDL_BLENDMODE_NONE;
  if (b.dst == F::One) return SDL_BLENDMODE_ADD;
  // The software renderer has no custom modes; premultiplied pictures are
  // not made here, so plain alpha blending stands in for the rest.
  return SDL_BLENDMODE_BLEND;
}

// Draws a textured quad that is a rectangle (any rotation, mirrored or not)
// with RenderCopyEx: faster than triangles in the software renderer, and
// SDL's own shortcut for axis-aligned triangle pairs loses a texture turned
// by a quarter. False when the quad is skewed and needs triangles.
bool copyRect(SDL_Renderer* r, SDL_Texture* tex, const DrawCommand& c, const SDL_Vertex v[4]) {
  const float p0x = v[0].position.x, p0y = v[0].position.y;
  const float e1x = v[1].position.x - p0x, e1y = v[1].position.y - p0y;  // bl -> br: along u
  const float e2x = v[3].position.x - p0x, e2y = v[3].position.y - p0y;  // bl -> tl: against v
  const float w = std::sqrt(e1x * e1x + e1y * e1y), h = std::sqrt(e2x * e2x + e2y * e2y);
  if (w < 1e-4f || h < 1e-4f) return true;  // nothing to see
  if (std::fabs(e1x * e2x + e1y * e2y) > 1e-3f * w * h) return false;
  const float farX = p0x + e1x + e2x - v[2].position.x, farY = p0y + e1y + e2y - v[2].position.y;
  if (std::fabs(farX) + std::fabs(farY) > 1e-2f) return false;

  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const float umin = std::min(c.u0, c.u1), umax = std::max(c.u0, c.u1);
  const float vmin = std::min(c.v0, c.v1), vmax = std::max(c.v0, c.v1);
  SDL_Rect src;
  src.x = int(std::lround(umin * float(tw)));
  src.y = int(std::lround(vmin * float(th)));
  src.w = int(std::lround((umax - umin) * float(tw)));
  src.h = int(std::lround((vmax - vmin) * float(th)));
  if (src.w <= 0 || src.h <= 0) return true;

  // Screen directions in which the picture's x and y grow.
  const float su = c.u1 >= c.u0 ? 1.0f : -1.0f, sv = c.v1 >= c.v0 ? 1.0f : -1.0f;
  const float dux = su * e1x / w, duy = su * e1y / w;
  const float dvx = -sv * e2x / h, dvy = -sv * e2y / h;
  const double angle = radToDeg(std::atan2(double(duy), double(dux)));
  // After turning x onto du, y points along (-duy, dux); the other way is a mirror.
  const bool mirrored = (-duy * dvx + dux * dvy) < 0;

  const float cx = (v[0].position.x + v[2].position.x) / 2, cy = (v[0].position.y + v[2].position.y) / 2;
  const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
  SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
  SDL_SetTextureAlphaMod(tex, c.color.a);
  SDL_RenderCopyExF(r, tex, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  return true;
}

}  // namespace

struct HeadlessBackend::Impl {
  struct Texture {
    int w = 0, h = 0;
    // A picture file, or text in a font: decoded / rendered only when a
    // frame is rasterised, so tests that never save a PNG pay nothing.
    std::string path;
    bool isText = false;
    std::string text;
    std::string fontPath;
    int fontPx = 0;
    SDL_Surface* surface = nullptr;
    bool failed = false;
  };

  using Textures = std::unordered_map<int, Texture>;
  Textures textures;
  // Records of released text textures, strings and map node kept, so the
  // next text (a counter's new value) is filed without an allocation.
  static constexpr size_t kSpareText = 64;
  std::vector<Textures::node_type> spareText;
  // Open fonts: one per file, at every size (null until TTF_Init worked).
  std::unique_ptr<FontFaces> fonts;
  bool ttfOk = false;
  // The last rendered list, not a copy: the caller keeps it alive and
  // unchanged until the next render (the director's list is rebuilt only
  // by its next frame).
  const DrawList* last = nullptr;
  float lastScale = 1;
  Size lastViewPts{960, 640};
  int nextEffectId = 1;
  // The offscreen frame, kept between saves.
  SDL_Surface* target = nullptr;
  SDL_Renderer* sw = nullptr;
  std::unordered_map<int, SDL_Texture*> gpu;  // uploads to sw, by texture id

  // The reference of a record about to be filed under the next id.
  static TextureRef nextRef(const Texture& t) {
    TextureRef ref;
    ref.id = g_nextTextureId++;
    ref.pixelWidth = t.w;
    ref.pixelHeight = t.h;
    return ref;
  }
  // Files a new texture under the next id and hands out its reference.
  TextureRef keep(Texture t) {
    const TextureRef ref = nextRef(t);
    textures.emplace(ref.id, std::move(t));
    return ref;
  }

  // keep() for text, in a spare record when there is one.
  TextureRef keepText(const std::string& text, const std::string& fontPath, int px, int w, int h) {
    Textures::node_type node;
    if (!spareText.empty()) {
      node = std::move(spareText.back());
      spareText.pop_back();
    }
    Texture fresh;
    Texture& t = node ? node.mapped() : fresh;
    t.isText = true;
    t.text.assign(text);
    t.fontPath.assign(fontPath);
    t.fontPx = px;
    t.w = w;
    t.h = h;
    if (!node) return keep(std::move(fresh));
    const TextureRef ref = nextRef(t);
    node.key() = ref.id;
    textures.insert(std::move(node));
    return ref;
  }

  SDL_Surface* rasterise(int W, int H);
  SDL_Texture* uploaded(int id);
  void dropTarget();

  Impl() {
    SDL_Init(0);
    ttfOk = TTF_Init() == 0;
    if (ttfOk)
      fonts = std::make_unique<FontFaces>();
    else
      logWarning("backend.ttf", "headless: TTF_Init failed: %s", TTF_GetError());
    spareText.reserve(kSpareText);
  }

  ~Impl() {
    dropTarget();
    for (auto& [id, t] : textures)
      if (t.surface) SDL_FreeSurface(t.surface);
    fonts.reset();
    if (ttfOk) TTF_Quit();
  }

  // Null without SDL_ttf; font null in it when the file cannot be opened.
  FontFaces::Sized* open(const std::string& path, int px) { return fonts ? fonts->open(path, px) : nullptr; }
  TTF_Font* font(const std::string& path, int px) {
    FontFaces::Sized* f = open(path, px);
    return f ? f->font() : nullptr;
  }
  // Pixel size of (possibly multi-line) text; false when it cannot be sized.
  bool textSize(const std::string& path, int px, const std::string& text, int& w, int& h) {
    FontFaces::Sized* f = open(path, px);
    return f && f->measure && f->measure->textSize(text, w, h);
  }

  SDL_Surface* surfaceOf(Texture& t) {
    if (t.surface || t.failed) return t.surface;
    SDL_Surface* raw = nullptr;
    if (t.isText) {
      TTF_Font* f = font(t.fontPath, t.fontPx);
      if (f) {
        const SDL_Color white{255, 255, 255, 255};
        raw = t.text.find('\n') != std::string::npos
                  ? TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), white, 0)
                  : TTF_RenderUTF8_Blended(f, t.text.c_str(), white);
      }
      if (!raw) logWarning("text.render", "cannot render text \"%s\": %s", t.text.c_str(), TTF_GetError());
    } else {
      raw = IMG_Load(t.path.c_str());
      if (!raw)
        logWarning("asset.unreadable", "cannot decode picture %s: %s", t.path.c_str(), IMG_GetError());
    }
    if (raw) {
      t.surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
    if (!t.surface) t.failed = true;
    return t.surface;
  }
};

HeadlessBackend::HeadlessBackend(std::string writableDir, LanguageType lang)
    : impl_(new Impl()), writableDir_(std::move(writableDir)), language_(lang) {}

HeadlessBackend::~HeadlessBackend() { delete impl_; }

bool HeadlessBackend::createWindow(const std::string& /*title*/, int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) {
    logWarning("backend.window_size", "headless: odd window size %dx%d, using 960x640", widthPx, heightPx);
    widthPx = 960;
    heightPx = 640;
  }
  frame_ = Size(float(widthPx), float(heightPx));
  open_ = true;
  return true;
}

void HeadlessBackend::setWindowIcon(const std::string& path) { filesOpened.insert(path); }

void HeadlessBackend::pollEvents(std::vector<InputEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

TextureRef HeadlessBackend::loadTexture(const std::string& path) {
  filesOpened.insert(path);
  Impl::Texture t;
  t.path = path;
  if (!readPngSize(path, t.w, t.h)) {
    // Not a PNG header we know: let SDL_image decide, now.
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
      logWarning("asset.unreadable", "cannot load picture %s: %s", path.c_str(), IMG_GetError());
      return {};
    }
    t.surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!t.surface) {
      logWarning("asset.unreadable", "cannot convert picture %s: %s", path.c_str(), SDL_GetError());
      return {};
    }
    t.w = t.surface->w;
    t.h = t.surface->h;
  }
  return impl_->keep(std::move(t));
}

TextureRef HeadlessBackend::makeTextTexture(const std::string& text, const std::string& fontPath,
                                            float pointSize, float pixelScale) {
  filesOpened.insert(fontPath);
  if (text.empty()) return {};
  const int px = std::max(1, int(std::lround(pointSize * pixelScale)));
  int w = 0, h = 0;
  if (!impl_->textSize(fontPath, px, text, w, h) || w <= 0 || h <= 0) return {};
  return impl_->keepText(text, fontPath, px, w, h);
}

Size HeadlessBackend::measureText(const std::string& text, const std::string& fontPath, float pointSize) {
  filesOpened.insert(fontPath);
  const int px = std::max(1, int(std::lround(pointSize)));
  int w = 0, h = 0;
  if (!impl_->textSize(fontPath, px, text, w, h)) return Size();
  const float k = pointSize / float(px);
  return Size(float(w) * k, float(h) * k);
}

void HeadlessBackend::releaseTexture(int id) {
  if (auto g = impl_->gpu.find(id); g != impl_->gpu.end()) {
    if (g->second) SDL_DestroyTexture(g->second);
    impl_->gpu.erase(g);
  }
  auto it = impl_->textures.find(id);
  if (it == impl_->textures.end()) return;
  Impl::Texture& t = it->second;
  if (t.surface) SDL_FreeSurface(t.surface);
  t.surface = nullptr;
  t.failed = false;
  if (t.isText && impl_->spareText.size() < Impl::kSpareText)
    impl_->spareText.push_back(impl_->textures.extract(it));
  else
    impl_->textures.erase(it);
}

void HeadlessBackend::render(const DrawList& list, float pointsToPixels, Size viewSizePts) {
  impl_->last = &list;
  impl_->lastScale = pointsToPixels > 0 ? pointsToPixels : 1.0f;
  impl_->lastViewPts = viewSizePts;
  for (const auto& fn : list.customs)
    if (fn) fn();
  ++framesRendered;
}

namespace {
constexpr size_t kSoundRoom = 8192;  // plays recorded before the record grows
constexpr size_t kDistinctSounds = 64;
}  // namespace

SoundRecord::SoundRecord() {
  paths_.reserve(kDistinctSounds);
  order_.reserve(kSoundRoom);
}

void SoundRecord::add(const std::string& path) {
  size_t i = 0;
  while (i < paths_.size() && paths_[i] != path) ++i;
  if (i == paths_.size()) paths_.push_back(path);
  order_.push_back(uint32_t(i));
}

void HeadlessBackend::preloadEffect(const std::string& path) {
  effectsPreloaded.push_back(path);
  filesOpened.insert(path);
}

int HeadlessBackend::playEffect(const std::string& path, bool /*loop*/, float /*pitch*/, float /*pan*/,
                                float /*gain*/) {
  effectsPlayed.add(path);
  filesOpened.insert(path);
  return impl_->nextEffectId++;
}

void HeadlessBackend::playMusic(const std::string& path, bool loop) {
  filesOpened.insert(path);
  music = path;
  musicLooping = loop;
  musicPaused = false;
}

void HeadlessBackend::stopMusic() {
  music.clear();
  musicLooping = false;
  musicPaused = false;
}

// Draws the last draw list into the impl's offscreen surface. The surface,
// its software renderer and the uploaded textures are kept between calls, so
// saving many frames (or measuring the rasteriser) pays for uploads once.
SDL_Surface* HeadlessBackend::Impl::rasterise(int W, int H) {
  if (target && (target->w != W || target->h != H)) dropTarget();
  if (!target) {
    target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) {
      logError("backend.render", "headless: cannot make a %dx%d surface: %s", W, H, SDL_GetError());
      return nullptr;
    }
    sw = SDL_CreateSoftwareRenderer(target);
    if (!sw) {
      logError("backend.render", "headless: no software renderer: %s", SDL_GetError());
      dropTarget();
      return nullptr;
    }
  }
  SDL_Renderer* r = sw;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_RenderClear(r);

  const float k = lastScale;
  const float viewH = lastViewPts.height;
  static const int indices[6] = {0, 1, 2, 0, 2, 3};
  static const DrawList kNothing;
  for (const DrawCommand& c : (last ? *last : kNothing).commands) {
    if (c.kind == DrawCommand::Kind::Custom) continue;
    SDL_Vertex v[4];
    // bl, br, tr, tl; texture v runs down from the top of the picture.
    const float us[4] = {c.u0, c.u1, c.u1, c.u0};
    const float vs[4] = {c.v1, c.v1, c.v0, c.v0};
    for (int i = 0; i < 4; ++i) {
      v[i].position.x = c.verts[i].x * k;
      v[i].position.y = (viewH - c.verts[i].y) * k;
      v[i].color = SDL_Color{c.color.r, c.color.g, c.color.b, c.color.a};
      v[i].tex_coord.x = us[i];
      v[i].tex_coord.y = vs[i];
    }
    bool finite = true;
    for (const SDL_Vertex& x : v)
      finite = finite && std::isfinite(x.position.x) && std::isfinite(x.position.y);
    if (!finite) continue;
    SDL_Texture* tex = nullptr;
    if (c.kind == DrawCommand::Kind::Quad && c.textureId != 0) {
      tex = uploaded(c.textureId);
      if (!tex) continue;  // released or undecodable: nothing to show
      SDL_SetTextureBlendMode(tex, toSdlBlend(c.blend));
      if (copyRect(r, tex, c, v)) continue;
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
    } else {
      SDL_SetRenderDrawBlendMode(
          r, c.kind == DrawCommand::Kind::Fill ? SDL_BLENDMODE_BLEND : toSdlBlend(c.blend));
    }
    SDL_RenderGeometry(r, tex, v, 4, indices, 6);
  }
  SDL_RenderFlush(r);
  return target;
}

SDL_Texture* HeadlessBackend::Impl::uploaded(int id) {
  if (auto it = gpu.find(id); it != gpu.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (auto it = textures.find(id); it != textures.end()) {
    if (SDL_Surface* s = surfaceOf(it->second)) tex = SDL_CreateTextureFromSurface(sw, s);
  }
  gpu.emplace(id, tex);
  return tex;
}

void HeadlessBackend::Impl::dropTarget() {
  for (auto& [id, tex] : gpu)
    if (tex) SDL_DestroyTexture(tex);
  gpu.clear();
  if (sw) SDL_DestroyRenderer(sw);
  sw = nullptr;
  if (target) SDL_FreeSurface(target);
  target = nullptr;
}

// The window's pixels: a resize reaches us through setFrameSize, as it would
// reach a real backend from its window system.
static void framePixels(Size frame, int& W, int& H) {
  W = std::max(1, int(std::lround(frame.width)));
  H = std::max(1, int(std::lround(frame.height)));
}

bool HeadlessBackend::savePNG(const std::string& path) const {
  std::string why;
  return savePNG(path, why);
}

bool HeadlessBackend::savePNG(const std::string& path, std::string& why) const {
  int W = 0, H = 0;
  framePixels(frame_, W, H);
  SDL_Surface* target = impl_->rasterise(W, H);
  if (!target) {
    why = "cannot draw the frame";
    return false;
  }
  const bool ok = writePngFile(target, path, why);
  if (!ok) logWarning("png.write", "savePNG: %s: %s", path.c_str(), why.c_str());
  return ok;
}

bool HeadlessBackend::renderToPixels(int& w, int& h, std::vector<Color4B>& pixels) const {
  framePixels(frame_, w, h);
  SDL_Surface* target = impl_->rasterise(w, h);
  if (!target) return false;
  pixels.resize(size_t(w) * size_t(h));
  SDL_LockSurface(target);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) +
                                                        size_t(y) * size_t(target->pitch));
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];  // ARGB8888
      pixels[size_t(y) * size_t(w) + size_t(x)] =
          Color4B(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
    }
  }
  SDL_UnlockSurface(target);
  return true;
}

}  // namespace engine

namespace engine {

bool HeadlessBackend::writePNG(const std::string& path, int w, int h, const std::vector<Color4B>& pixels) {
  if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h)) {
    logWarning("png.write", "writePNG: %dx%d does not match %zu pixels", w, h, pixels.size());
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
    for (int x = 0; x < w; ++x) {
      const Color4B& c = pixels[size_t(y) * size_t(w) + size_t(x)];
      row[4 * x + 0] = c.r;
      row[4 * x + 1] = c.g;
      row[4 * x + 2] = c.b;
      row[4 * x + 3] = c.a;
    }
  }
  SDL_UnlockSurface(s);
  std::string why;
  const bool ok = writePngFile(s, path, why);
  if (!ok) logWarning("png.write", "writePNG: %s: %s", path.c_str(), why.c_str());
  SDL_FreeSurface(s);
  return ok;
}

bool HeadlessBackend::readPNG(const std::string& path, int& w, int& h, std::vector<Color4B>& pixels) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    logWarning("png.read", "readPNG: cannot read %s: %s", path.c_str(), IMG_GetError());
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  w = s->w;
  h = s->h;
  pixels.resize(size_t(w) * size_t(h));
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
    for (int x = 0; x < w; ++x)
      pixels[size_t(y) * size_t(w) + size_t(x)] =
          Color4B(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

}  // namespace engine

namespace engine {
size_t HeadlessBackend::textureCount() const { return impl_->textures.size(); }
}  // namespace engine
