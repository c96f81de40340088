#pragma once
// Intrusive reference counting with a deferred-release pool.
// A factory returns an object already handed to the pool (autorelease): the
// pool drops its hold at the end of the current frame, so a node that nobody
// retained (added to a parent, stored by retain()) is freed then.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++refCount_; }
  // Deletes at zero. Inline while others still hold it (the scheduler's
  // guard around every action's step, a frame's many hand-overs).
  void release() {
    if (refCount_ > 1) {
      --refCount_;
      return;
    }
    releaseLast();
  }
  Ref* autorelease();
  unsigned getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;

 private:
  void releaseLast();  // the last hold (or a double release: ignored)
  unsigned refCount_ = 1;
};

// The pool drained once per frame by the director (and by tests).
class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* r) { objects_.push_back(r); }
  void clear();  // releases every pooled object once
  bool contains(const Ref* r) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
  // The batch being released; a member (not a function static) so that it
  // lives exactly as long as the pool, even when the director drains the
  // pool from its own static destructor at exit.
  std::vector<Ref*> draining_;
};

// The second phase of every node class's factory. The class's own create()
// constructs (its constructor stays protected) and hands the fresh object
// straight here, which owns it from then on: `init` runs on it (a member
// pointer or a callable, with `args`); on success the object goes to the
// pool and is returned, on failure it is freed and nullptr returned. With no
// init, T::init() runs where T has one; a class without one (listeners,
// actions) is only handed to the pool.
template <class T, class Init, class... Args>
[[nodiscard]] T* make(T* fresh, Init&& init, Args&&... args) {
  std::unique_ptr<T> object(fresh);
  if (!std::invoke(std::forward<Init>(init), *object, std::forward<Args>(args)...)) return nullptr;
  object->autorelease();
  return object.release();
}
template <class T>
[[nodiscard]] T* make(T* fresh) {
  if constexpr (requires { fresh->init(); }) {
    return make(fresh, [](T& object) { return object.init(); });
  } else {
    fresh->autorelease();
    return fresh;
  }
}

// Keeps an object alive for as long as the handle lives.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {
    if (p_) p_->retain();
  }  // NOLINT: implicit on purpose
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr& operator=(const RefPtr& o) {
    reset(o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->release();
  }
  void reset(T* p = nullptr) {
    if (p) p->retain();
    if (p_) p_->release();
    p_ = p;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine
