#pragma once
// Touch and key listeners with fixed priorities (lower numbers first).
// Menus register at MENU_PRIORITY, before every fixed-priority listener of
// the game, so a touch that lands on a menu item is taken by the menu.
// A swallowing single-touch listener that claims a touch (began returns
// true) keeps its moves and its end, and no later listener sees that touch.
// Multi-touch listeners see the touches no swallowing listener claimed.
// Keyboard listeners all see every key. Listeners may be added and removed
// inside a callback; a removed listener gets no further calls.
#include <functional>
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
  // Engine internals.
  void setFixedPriority(int p) { priority_ = p; }
  bool registered = false;
  Node* sceneNode = nullptr;  // set for scene-graph listeners (menus)

 protected:
  explicit EventListener(Type t) : type_(t) {}
  Type type_;
  bool enabled_ = true;
  int priority_ = 0;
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
  // Engine internals: ids of the touches this listener claimed.
  std::vector<int> claimed;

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

class EventDispatcher {
 public:
  static constexpr int MENU_PRIORITY = -128;

  // Retains the listener until it is removed.
  void addEventListenerWithFixedPriority(EventListener* l, int fixedPriority);
  // For menus: priority MENU_PRIORITY, and only while `node` is running and
  // visible (with all its ancestors).
  void addEventListenerForMenu(EventListener* l, Node* node);
  void removeEventListener(EventListener* l);
  // For a listener that a layer registered and also holds itself (retained
  // in its pointer): unregisters it, drops the layer's hold and clears the
  // pointer. Safe on null; a destructor calls it for each of its listeners.
  template <class L>
  void removeHeldListener(L*& listener) {
    if (!listener) return;
    removeEventListener(listener);
    listener->release();
    listener = nullptr;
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
  unsigned long arrival_ = 0;
};

}  // namespace engine
