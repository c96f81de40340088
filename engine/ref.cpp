#include "engine/ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
  if (refCount_ == 0) return;  // already gone; a double release is a bug elsewhere
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::instance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::clear() {
  // Releasing may run destructors that autorelease new objects; those land
  // in objects_ again and wait for the next drain. Two buffers swap so that
  // neither is reallocated once warm.
  static std::vector<Ref*> draining;
  if (!draining.empty()) return;  // re-entered from a destructor: the outer drain finishes
  draining.swap(objects_);
  for (size_t i = 0; i < draining.size(); ++i) draining[i]->release();
  draining.clear();
}

bool AutoreleasePool::contains(const Ref* r) const {
  return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace engine
