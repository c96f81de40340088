#pragma once
// Intrusive reference counting with a deferred-release pool.
// A factory returns an object already handed to the pool (autorelease): the
// pool drops its hold at the end of the current frame, so a node that nobody
// retained (added to a parent, stored by retain()) is freed then.
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++refCount_; }
  void release();  // deletes at zero
  Ref* autorelease();
  unsigned getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;

 private:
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
