#include "engine/backend/sdl/shelf_packer.h"

namespace engine {

ShelfPacker::ShelfPacker(int width, int height) : width_(width), height_(height) {}

bool ShelfPacker::insert(int w, int h, int& x, int& y) {
  if (w <= 0 || h <= 0 || w > width_ || h > height_) return false;

  // A freed box first: the smallest one it fits in wastes least.
  int best = -1;
  long bestArea = 0;
  for (int i = 0; i < int(freed_.size()); ++i) {
    const Box& b = freed_[i];
    if (b.w < w || b.h < h) continue;
    long area = long(b.w) * b.h;
    if (best < 0 || area < bestArea) {
      best = i;
      bestArea = area;
    }
  }
  if (best >= 0) {
    const Box b = freed_[best];
    x = b.x;
    y = b.y;
    freed_.erase(freed_.begin() + best);
    // What the box does not cover stays free: the caller gives back only
    // w x h, so a box taken whole would lose the rest of the page for good,
    // and text that changes all the time would fill the page up that way.
    if (b.w > w) freed_.push_back({b.x + w, b.y, b.w - w, h});
    if (b.h > h) freed_.push_back({b.x, b.y + h, b.w, b.h - h});
    ++live_;
    return true;
  }

  // Then the shelf that wastes least height and still has room.
  int shelf = -1;
  for (int i = 0; i < int(shelves_.size()); ++i) {
    const Shelf& s = shelves_[i];
    if (s.height < h || width_ - s.used < w) continue;
    if (shelf < 0 || s.height < shelves_[shelf].height) shelf = i;
  }
  // A shelf much taller than the box would waste a band of the page; open a
  // fitting one instead while there is height left.
  if (shelf >= 0 && shelves_[shelf].height > h * 2 && height_ - nextY_ >= h) shelf = -1;
  if (shelf < 0) {
    if (height_ - nextY_ < h) return false;
    shelves_.push_back({nextY_, h, 0});
    nextY_ += h;
    shelf = int(shelves_.size()) - 1;
  }
  Shelf& s = shelves_[shelf];
  x = s.used;
  y = s.y;
  s.used += w;
  ++live_;
  return true;
}

void ShelfPacker::release(int x, int y, int w, int h) {
  if (live_ <= 0) return;
  if (--live_ == 0) {
    clear();
    return;
  }
  freed_.push_back({x, y, w, h});
}

void ShelfPacker::clear() {
  shelves_.clear();
  freed_.clear();
  nextY_ = 0;
  live_ = 0;
}

}  // namespace engine
