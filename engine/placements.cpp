#include "engine/placements.h"

#include "engine/director.h"

namespace engine {

void Placements::add(Node* node, Place place) {
  if (!node || !place) return;
  place(*node, Director::getInstance()->getWinSize());
  entries_.push_back(Entry{RefPtr<Node>(node), std::move(place)});
}

void Placements::apply(const Size& win) {
  std::erase_if(entries_, [](const Entry& e) { return e.node->getParent() == nullptr; });
  // By index: a placement may add another (a part built on demand).
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry e = entries_[i];  // a copy: adding may move the list
    e.place(*e.node.get(), win);
  }
}

}  // namespace engine
