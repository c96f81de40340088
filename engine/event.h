#pragma once
// Touch and key listeners with fixed priorities (lower numbers first).
// Menus register at MENU_PRIORITY, before every fixed-priority listener of
// the game, so a touch that lands on a menu item is taken by the menu.
// A swallowing single-touch listener that claims a touch (began returns
// true) keeps its moves and its end, and no later listener sees that touch.
// Multi-touch listeners see the touches no swallowing listener claimed.
// Keyboard listeners all see every key. Listeners may be added and removed
// inside a callback; a removed listener gets no further calls.
// The game holds each registration in a ListenerHandle: the listener's
// callbacks capture their owner, and the handle unregisters them when the
// owner goes.
#include <functional>
#include <utility>
#include <vector>

#include "engine/backend.h"
#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Node;

class Touch {
 public:
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }          // points
  Vec2 getPreviousLocation() const { return previous_; }  // points
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }
  // Engine internals.
  void setTouchInfo(int id, Vec2 loc) {
    id_ = id;
    previous_ = started_ ? location_ : loc;
    if (!started_) start_ = loc;
    started_ = true;
    location_ = loc;
  }

 private:
  int id_ = 0;
  Vec2 location_, previous_, start_;
  bool started_ = false;
};

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };
  Type getType() const { return type_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  int getFixedPriority() const { return priority_; }
  bool isRegistered() const { return registered_; }

 protected:
  explicit EventListener(Type t) : type_(t) {}
  Type type_;
  bool enabled_ = true;
  int priority_ = 0;

 private:
  // The dispatcher's own bookkeeping, written only by it (event.cpp).
  friend struct ListenerBook;
  bool registered_ = false;
  Node* sceneNode_ = nullptr;  // set for scene-graph listeners (menus)
  std::vector<int> claimed_;   // ids of the touches a single-touch listener claimed
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }
  std::function<bool(Touch*)> onTouchBegan;
  std::function<void(Touch*)> onTouchMoved;
  std::function<void(Touch*)> onTouchEnded;
  std::function<void(Touch*)> onTouchCancelled;

 protected:
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
  bool swallow_ = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();
  std::function<void(const std::vector<Touch*>&)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&)> onTouchesCancelled;

 protected:
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode)> onKeyPressed;
  std::function<void(KeyCode)> onKeyReleased;

 protected:
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventDispatcher;

// Owns one registration of a listener: holds the listener, and unregisters
// and lets it go when reset, reassigned or destroyed. Move-only; empty when
// default-made or when the registration was refused.
template <class L>
class ListenerHandle {
 public:
  ListenerHandle() = default;
  ListenerHandle(const ListenerHandle&) = delete;
  ListenerHandle& operator=(const ListenerHandle&) = delete;
  ListenerHandle(ListenerHandle&& o) noexcept
      : dispatcher_(std::exchange(o.dispatcher_, nullptr)), listener_(std::exchange(o.listener_, nullptr)) {}
  ListenerHandle& operator=(ListenerHandle&& o) noexcept {
    if (this != &o) {
      reset();
      dispatcher_ = std::exchange(o.dispatcher_, nullptr);
      listener_ = std::exchange(o.listener_, nullptr);
    }
    return *this;
  }
  ~ListenerHandle() { reset(); }

  void reset();
  L* get() const { return listener_; }
  L* operator->() const { return listener_; }
  explicit operator bool() const { return listener_ != nullptr; }

 private:
  friend class EventDispatcher;
  ListenerHandle(EventDispatcher* d, L* l) : dispatcher_(d), listener_(l) { l->retain(); }
  EventDispatcher* dispatcher_ = nullptr;
  L* listener_ = nullptr;
};

class EventDispatcher {
 public:
  static constexpr int MENU_PRIORITY = -128;

  // Retains the listener until it is removed.
  void addEventListenerWithFixedPriority(EventListener* l, int fixedPriority);
  // For menus: priority MENU_PRIORITY, and only while `node` is running and
  // visible (with all its ancestors).
  void addEventListenerForMenu(EventListener* l, Node* node);
  void removeEventListener(EventListener* l);
  // Registers at fixedPriority (as addEventListenerWithFixedPriority) and
  // answers the handle that owns the registration; a null or already
  // registered listener is refused (logged) with an empty handle.
  template <class L>
  [[nodiscard]] ListenerHandle<L> listen(L* l, int fixedPriority) {
    const bool fresh = l && !l->isRegistered();
    addEventListenerWithFixedPriority(l, fixedPriority);
    return fresh ? ListenerHandle<L>(this, l) : ListenerHandle<L>();
  }
  // The same for a menu's listener (addEventListenerForMenu).
  template <class L>
  [[nodiscard]] ListenerHandle<L> listenForMenu(L* l, Node* node) {
    const bool fresh = l && node && !l->isRegistered();
    addEventListenerForMenu(l, node);
    return fresh ? ListenerHandle<L>(this, l) : ListenerHandle<L>();
  }
  void removeAllEventListeners();
  size_t listenerCount() const { return listeners_.size(); }

  // Input from the director, in points.
  void dispatchTouchesBegan(const std::vector<Touch*>& touches);
  void dispatchTouchesMoved(const std::vector<Touch*>& touches);
  void dispatchTouchesEnded(const std::vector<Touch*>& touches);
  void dispatchTouchesCancelled(const std::vector<Touch*>& touches);
  void dispatchKey(KeyCode key, bool pressed);

 private:
  std::vector<EventListener*> listeners_;  // retained, by arrival
};

template <class L>
void ListenerHandle<L>::reset() {
  if (!listener_) return;
  dispatcher_->removeEventListener(listener_);  // a no-op once it was removed otherwise
  std::exchange(listener_, nullptr)->release();
  dispatcher_ = nullptr;
}

}  // namespace engine
