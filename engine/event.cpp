#include "engine/event.h"

#include <algorithm>
#include <deque>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return make(new EventListenerTouchOneByOne());
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  return make(new EventListenerTouchAllAtOnce());
}

EventListenerKeyboard* EventListenerKeyboard::create() { return make(new EventListenerKeyboard()); }

// The dispatcher's access to a listener's bookkeeping.
struct ListenerBook {
  static bool& registered(EventListener* l) { return l->registered_; }
  static bool registered(const EventListener* l) { return l->registered_; }
  static Node*& sceneNode(EventListener* l) { return l->sceneNode_; }
  static Node* sceneNode(const EventListener* l) { return l->sceneNode_; }
  static std::vector<int>& claimed(EventListener* l) { return l->claimed_; }
  static const std::vector<int>& claimed(const EventListener* l) { return l->claimed_; }
  static void setPriority(EventListener* l, int p) { l->priority_ = p; }
};

namespace {

// Per-nesting-depth buffers, so a dispatch allocates nothing once warm and
// a callback that dispatches again gets buffers of its own.
struct Scratch {
  std::vector<EventListener*> listeners;
  std::vector<Touch*> input;    // a copy of the caller's set: it may reuse its buffer meanwhile
  std::vector<Touch*> touches;  // the unswallowed ones
};
std::deque<Scratch> g_scratch;
size_t g_depth = 0;

struct DepthGuard {
  Scratch& s;
  DepthGuard() : s(acquire()) {}
  ~DepthGuard() {
    for (EventListener* l : s.listeners) l->release();
    s.listeners.clear();
    s.input.clear();
    s.touches.clear();
    --g_depth;
  }
  static Scratch& acquire() {
    if (g_depth == g_scratch.size()) g_scratch.emplace_back();
    return g_scratch[g_depth++];
  }
};

// A menu is live when it and every ancestor are visible and it is in the
// running scene.
bool nodeLive(const Node* n) {
  if (!n->isRunning()) return false;
  for (const Node* p = n; p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}

bool usable(const EventListener* l) {
  const Node* node = ListenerBook::sceneNode(l);
  return ListenerBook::registered(l) && l->isEnabled() && (!node || nodeLive(node));
}

size_t indexIn(const Node* parent, const Node* child) {
  const auto& cs = parent->getChildren();
  return static_cast<size_t>(std::find(cs.begin(), cs.end(), child) - cs.begin());
}

// True when a is drawn before b (so b lies on top of a).
bool drawnBefore(const Node* a, const Node* b) {
  const Node* chainA[64];
  const Node* chainB[64];
  size_t na = 0, nb = 0;
  for (const Node* p = a; p && na < 64; p = p->getParent()) chainA[na++] = p;
  for (const Node* p = b; p && nb < 64; p = p->getParent()) chainB[nb++] = p;
  if (na == 0 || nb == 0 || chainA[na - 1] != chainB[nb - 1]) return false;
  // Walk down from the common root.
  size_t i = 1;
  while (i < na && i < nb && chainA[na - 1 - i] == chainB[nb - 1 - i]) ++i;
  if (i == na && i == nb) return false;  // same node
  if (i == na) {
    // a is an ancestor of b: b's branch is drawn before a if its z < 0.
    return chainB[nb - 1 - i]->getLocalZOrder() >= 0;
  }
  if (i == nb) return chainA[na - 1 - i]->getLocalZOrder() < 0;
  Node* parent = const_cast<Node*>(chainA[na - i]);
  parent->sortAllChildren();
  return indexIn(parent, chainA[na - 1 - i]) < indexIn(parent, chainB[nb - 1 - i]);
}

// Whether l must be asked before m.
bool before(const EventListener* l, const EventListener* m) {
  if (l->getFixedPriority() != m->getFixedPriority()) return l->getFixedPriority() < m->getFixedPriority();
  const Node* ln = ListenerBook::sceneNode(l);
  const Node* mn = ListenerBook::sceneNode(m);
  if (ln && mn) return drawnBefore(mn, ln);  // top first
  if (ln != mn) return ln != nullptr;        // menus first
  return false;                              // arrival order
}

// A listener leaving the dispatcher: unmarked, its claims dropped, and the
// dispatcher's hold let go.
void detach(EventListener* l) {
  ListenerBook::registered(l) = false;
  ListenerBook::sceneNode(l) = nullptr;
  if (l->getType() == EventListener::Type::TouchOneByOne) ListenerBook::claimed(l).clear();
  l->release();
}

void snapshot(const std::vector<EventListener*>& from, std::vector<EventListener*>& out) {
  out.assign(from.begin(), from.end());
  for (EventListener* l : out) l->retain();  // a callback may remove (release) any of them
  // Insertion sort: stable, no allocation, a handful of listeners.
  for (size_t i = 1; i < out.size(); ++i) {
    EventListener* l = out[i];
    size_t j = i;
    while (j > 0 && before(l, out[j - 1])) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = l;
  }
}

bool hasClaim(const EventListenerTouchOneByOne* l, int id) {
  const std::vector<int>& claimed = ListenerBook::claimed(l);
  return std::find(claimed.begin(), claimed.end(), id) != claimed.end();
}

void dropClaim(EventListenerTouchOneByOne* l, int id) {
  std::vector<int>& claimed = ListenerBook::claimed(l);
  auto it = std::find(claimed.begin(), claimed.end(), id);
  if (it != claimed.end()) claimed.erase(it);
}

enum class Phase { Moved, Ended, Cancelled };

}  // namespace

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int fixedPriority) {
  if (!l) {
    logWarning("event.listener_refused", "addEventListener: null listener ignored");
    return;
  }
  if (ListenerBook::registered(l)) {
    logWarning("event.listener_refused", "addEventListener: listener already registered; ignored");
    return;
  }
  l->retain();
  ListenerBook::registered(l) = true;
  ListenerBook::setPriority(l, fixedPriority);
  listeners_.push_back(l);
}

void EventDispatcher::addEventListenerForMenu(EventListener* l, Node* node) {
  if (!l || !node) {
    logWarning("event.listener_refused", "addEventListenerForMenu: null listener or node ignored");
    return;
  }
  addEventListenerWithFixedPriority(l, MENU_PRIORITY);
  ListenerBook::sceneNode(l) = node;
}

void EventDispatcher::removeEventListener(EventListener* l) {
  if (!l) return;
  auto it = std::find(listeners_.begin(), listeners_.end(), l);
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  detach(l);
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<EventListener*> old;
  old.swap(listeners_);
  for (EventListener* l : old) detach(l);
}

void EventDispatcher::dispatchTouchesBegan(const std::vector<Touch*>& touches) {
  if (touches.empty() || listeners_.empty()) return;
  DepthGuard g;
  snapshot(listeners_, g.s.listeners);
  g.s.input.assign(touches.begin(), touches.end());
  for (Touch* t : g.s.input) {
    bool swallowed = false;
    for (EventListener* base : g.s.listeners) {
      if (base->getType() != EventListener::Type::TouchOneByOne || !usable(base)) continue;
      auto* l = static_cast<EventListenerTouchOneByOne*>(base);
      if (!l->onTouchBegan || hasClaim(l, t->getId())) continue;
      if (!l->onTouchBegan(t)) continue;
      if (ListenerBook::registered(l)) ListenerBook::claimed(l).push_back(t->getId());
      if (l->isSwallowTouches()) {
        swallowed = true;
        break;
      }
    }
    if (!swallowed) g.s.touches.push_back(t);
  }
  if (g.s.touches.empty()) return;
  for (EventListener* base : g.s.listeners) {
    if (base->getType() != EventListener::Type::TouchAllAtOnce || !usable(base)) continue;
    auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
    if (l->onTouchesBegan) l->onTouchesBegan(g.s.touches);
  }
}

namespace {
// Moves, ends and cancels: each touch goes to the one-by-one listeners that
// claimed it, then the unswallowed ones to the all-at-once listeners.
void dispatchLater(const std::vector<EventListener*>& from, const std::vector<Touch*>& input, Phase phase) {
  if (input.empty() || from.empty()) return;
  DepthGuard g;
  snapshot(from, g.s.listeners);
  g.s.input.assign(input.begin(), input.end());
  const std::vector<EventListener*>& listeners = g.s.listeners;
  std::vector<Touch*>& unswallowed = g.s.touches;
  for (Touch* t : g.s.input) {
    const int id = t->getId();
    bool swallowed = false;
    for (EventListener* base : listeners) {
      if (base->getType() != EventListener::Type::TouchOneByOne || !ListenerBook::registered(base)) continue;
      auto* l = static_cast<EventListenerTouchOneByOne*>(base);
      if (!hasClaim(l, id)) continue;
      // A claimer keeps its touch to the end even if it was hidden or
      // disabled meanwhile, so it never waits for an end that never comes.
      if (l->isSwallowTouches()) swallowed = true;
      switch (phase) {
        case Phase::Moved:
          if (l->isEnabled() && l->onTouchMoved) l->onTouchMoved(t);
          break;
        case Phase::Ended:
          dropClaim(l, id);
          if (l->onTouchEnded) l->onTouchEnded(t);
          break;
        case Phase::Cancelled:
          dropClaim(l, id);
          if (l->onTouchCancelled) l->onTouchCancelled(t);
          break;
      }
    }
    if (!swallowed) unswallowed.push_back(t);
  }
  if (unswallowed.empty()) return;
  for (EventListener* base : listeners) {
    if (base->getType() != EventListener::Type::TouchAllAtOnce || !usable(base)) continue;
    auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
    switch (phase) {
      case Phase::Moved:
        if (l->onTouchesMoved) l->onTouchesMoved(unswallowed);
        break;
      case Phase::Ended:
        if (l->onTouchesEnded) l->onTouchesEnded(unswallowed);
        break;
      case Phase::Cancelled:
        if (l->onTouchesCancelled) l->onTouchesCancelled(unswallowed);
        break;
    }
  }
}
}  // namespace

void EventDispatcher::dispatchTouchesMoved(const std::vector<Touch*>& touches) {
  dispatchLater(listeners_, touches, Phase::Moved);
}

void EventDispatcher::dispatchTouchesEnded(const std::vector<Touch*>& touches) {
  dispatchLater(listeners_, touches, Phase::Ended);
}

void EventDispatcher::dispatchTouchesCancelled(const std::vector<Touch*>& touches) {
  dispatchLater(listeners_, touches, Phase::Cancelled);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
  if (listeners_.empty()) return;
  DepthGuard g;
  snapshot(listeners_, g.s.listeners);
  for (EventListener* base : g.s.listeners) {
    if (base->getType() != EventListener::Type::Keyboard || !usable(base)) continue;
    auto* l = static_cast<EventListenerKeyboard*>(base);
    if (pressed && l->onKeyPressed) l->onKeyPressed(key);
    if (!pressed && l->onKeyReleased) l->onKeyReleased(key);
  }
}

}  // namespace engine
