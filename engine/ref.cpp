#include "engine/ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

void Ref::releaseLast() {
  if (refCount_ == 0) return;  // already gone; a double release is a bug elsewhere
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::instance() {
  // Never destroyed: nodes released by other singletons' destructors at exit
  // still find a live pool.
  static AutoreleasePool* const pool = new AutoreleasePool;
  return *pool;
}

void AutoreleasePool::clear() {
  // Releasing may run destructors that autorelease new objects; those land
  // in objects_ again and wait for the next drain. Two buffers swap so that
  // neither is reallocated once warm.
  if (!draining_.empty()) return;  // re-entered from a destructor: the outer drain finishes
  draining_.swap(objects_);
  for (size_t i = 0; i < draining_.size(); ++i) draining_[i]->release();
  draining_.clear();
}

bool AutoreleasePool::contains(const Ref* r) const {
  return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace engine
