#pragma once
// A screen's layout as a list of placements: each says where one node goes
// for a window size (points). A placement runs once when it is added, with
// the director's window size, and again, in the order added, at every
// apply(new size) (a screen's onFrameResize), so that a screen built at one
// size and one resized to it are placed by the same code.
//
// Ownership: holds each placed node (a node removed from its parent is
// dropped at the next apply). Never place the screen that owns the list: it
// would hold itself.
#include <functional>
#include <vector>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Placements {
 public:
  using Place = std::function<void(Node& node, const Size& win)>;
  // Null nodes are ignored (a picture that failed to load).
  void add(Node* node, Place place);
  void apply(const Size& win);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    RefPtr<Node> node;
    Place place;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
