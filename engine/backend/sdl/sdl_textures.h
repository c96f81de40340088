#pragma once
// Every texture the SDL backend hands out. Pictures and text share atlas
// pages (texture switches are what a frame costs on the GPU renderers);
// pictures and text too big for a page's fair share get textures of their
// own. Each
// entry remembers where its pixels came from so that all of them can be
// rebuilt when the renderer loses its textures (a phone's GL context reset).
#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/backend/sdl/shelf_packer.h"
#include "engine/render.h"

namespace engine {

class SdlTextures {
 public:
  // Modulation and blend state last set on an SDL texture; set only on
  // change.
  struct State {
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  };
  // Where a texture's pixels are: an SDL texture and the rectangle in it.
  struct Source {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{0, 0, 0, 0};
    int textureWidth = 0, textureHeight = 0;
    State* state = nullptr;
  };

  // Pages are at most 2048 px and never larger than the renderer allows.
  static constexpr int kMaxPageSize = 2048;
  // Padding around each atlas entry so that filtering never pulls in a
  // neighbour: a picture's edge pixels repeated, transparent for text.
  static constexpr int kPadding = 2;

  explicit SdlTextures(SdlFonts& fonts);
  ~SdlTextures();
  SdlTextures(const SdlTextures&) = delete;
  SdlTextures& operator=(const SdlTextures&) = delete;

  // Drops every SDL texture and, with a renderer, makes them all again from
  // their sources. Call with nullptr before the renderer is destroyed.
  void attach(SDL_Renderer* renderer);

  // A file already loaded gives its texture again, counted: each load is
  // matched by one release(). The engine's picture cache forgets its
  // textures on a reset without releasing them; loading them anew must not
  // upload a second copy, which fills the page and splits one scene's
  // pictures over two pages (a texture switch between sprites, every frame).
  TextureRef loadFile(const std::string& path);
  TextureRef makeText(const std::string& text, const std::string& fontPath, int pixelSize);
  void release(int id);
  // Texture lost with the device: rebuild everything from the sources.
  void reload() { attach(renderer_); }

  // nullptr texture for id 0 or an unknown id.
  Source lookup(int id);
  int pageCount() const { return int(pages_.size()); }
  int pageSize() const { return pageSize_; }
  // -1 when the texture has one of its own (or is unknown).
  int pageOf(int id) const;

 private:
  struct Page {
    SDL_Texture* texture = nullptr;
    ShelfPacker packer;
    State state;
    explicit Page(int size) : packer(size, size) {}
  };
  struct Entry {
    bool isText = false;
    std::string path;  // picture file, or font file for text
    std::string text;
    int pixelSize = 0;  // text
    int width = 0, height = 0;
    int page = -1;              // atlas page, or -1 for an own texture
    SDL_Rect slot{0, 0, 0, 0};  // padded box in the page
    SDL_Texture* own = nullptr;
    State state;
    int loads = 1;  // a picture: loadFile calls not yet released
  };

  // Where an upload's pixels come from: an ARGB8888 surface, or a line of
  // text the font's glyph table draws (no surface, nothing allocated).
  struct Pixels {
    SDL_Surface* surface = nullptr;
    TtfMeasure* glyphs = nullptr;
    std::string_view line;
  };

  SDL_Surface* loadSurface(const std::string& path) const;
  SDL_Surface* textSurface(const Entry& e) const;
  bool wantsOwnTexture(int w, int h) const;
  bool placeInAtlas(Entry& e, const Pixels& src);
  bool upload(Entry& e, SDL_Surface* argb);
  bool uploadToPage(Page& page, const SDL_Rect& slot, const Pixels& src, bool clearPadding);
  bool updatePage(Page& page, const SDL_Rect& slot);  // padded_ into the slot
  SDL_Texture* makeOwnTexture(SDL_Surface* argb);
  SDL_Texture* makePageTexture();
  void dropTextures();

  SdlFonts& fonts_;
  SDL_Renderer* renderer_ = nullptr;
  int pageSize_ = kMaxPageSize;
  int nextId_ = 1;
  using Entries = std::unordered_map<int, Entry>;
  Entries entries_;
  std::unordered_map<std::string, int> pictureIds_;  // file path -> entry id
  // Released text entries, map node and strings kept: the next text (a
  // counter's new value) is filed without an allocation of ours.
  static constexpr size_t kSpareText = 64;
  std::vector<Entries::node_type> spareText_;
  std::vector<Uint32> padded_;  // uploadToPage's rows, kept at its largest
  std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace engine
