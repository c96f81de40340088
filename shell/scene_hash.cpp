#include "shell/scene_hash.h"

#include "engine/node.h"

namespace {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  template <class T>
  void add(T v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    for (unsigned i = 0; i < sizeof v; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};

void visit(const engine::Node* n, Fnv& f) {
  f.add(n->getTag());
  f.add(n->getPositionX());
  f.add(n->getPositionY());
  f.add(n->getRotation());
  f.add(n->getScaleX());
  f.add(n->getOpacity());
  f.add(n->isVisible());
  f.add(n->getLocalZOrder());
  // As 8 bytes everywhere: size_t has 4 in wasm, and the hash must not
  // depend on the machine.
  f.add(static_cast<uint64_t>(n->getChildrenCount()));
  for (const engine::Node* c : n->getChildren()) visit(c, f);
}

}  // namespace

uint64_t sceneHash(const engine::Node* root) {
  Fnv f;
  if (root) visit(root, f);
  return f.h;
}
