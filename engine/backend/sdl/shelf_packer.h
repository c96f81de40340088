#pragma once
// A shelf packer for atlas pages: boxes go left to right on horizontal
// shelves, a new shelf opens below the last one. Freed boxes are kept and
// handed to a later box that fits in them; when every box of a page is gone
// the page starts empty again. Pure arithmetic, no SDL, so it is easy to test.
#include <vector>

namespace engine {

class ShelfPacker {
 public:
  ShelfPacker(int width, int height);

  // Finds room for a w x h box (pixels); false when the page is too full.
  bool insert(int w, int h, int& x, int& y);
  // Gives back a box that insert() placed at (x, y) with the same size.
  void release(int x, int y, int w, int h);
  void clear();
  int width() const { return width_; }
  int height() const { return height_; }
  int liveBoxes() const { return live_; }

 private:
  struct Shelf {
    int y, height, used;
  };
  struct Box {
    int x, y, w, h;
  };
  int width_, height_;
  int nextY_ = 0;
  int live_ = 0;
  std::vector<Shelf> shelves_;
  std::vector<Box> freed_;
};

}  // namespace engine
