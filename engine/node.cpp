#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/exact_math.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/scheduler.h"

namespace engine {

namespace {
unsigned g_arrival = 0;  // global so equal z-orders keep the order nodes came in

void cleanupSubtree(Node* n) {
  n->cleanup();
  for (Node* c : n->getChildren()) cleanupSubtree(c);
}
}  // namespace

Node::Node() = default;

Node* Node::create() { return make(new Node()); }

bool Node::init() { return true; }

Node::~Node() {
  if (subtreePaused_) --pausedSubtrees_;
  if (scheduled_) {
    if (schedulerAlive()) Director::getInstance()->scheduler().forget(this);
    scheduled_ = false;
  }
  for (Node* c : children_) {
    c->parent_ = nullptr;
    c->release();
  }
  children_.clear();
}

// --- transform -----------------------------------------------------------

void Node::setAnchorPoint(Vec2 a) {
  anchor_ = a;
  dirty_ = true;
}

void Node::setContentSize(const Size& s) {
  contentSize_ = s;
  dirty_ = true;
}

namespace {

// The node-to-parent transform from the cosine and sine of its turn and its
// scale. Inline, so that a node that neither turns nor scales (most of a
// frame's) has its products by 1 folded away while those by 0 stay: the
// compiler folds only what gives the same bits, so both paths agree exactly.
inline Affine nodeTransform(float cs, float sn, float sx, float sy, Vec2 pos, Vec2 ap, bool ignoreAnchor) {
  // Clockwise in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
  Affine t;
  t.a = cs * sx;
  t.b = -sn * sx;
  t.c = sn * sy;
  t.d = cs * sy;
  if (ignoreAnchor) pos = pos + ap;  // the content's corner sits on the position
  t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
  t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
  return t;
}

}  // namespace

void Node::keepRotationTrig() const {
  const float rad = degToRad(rotation_);
  rotationCos_ = exact::cos(rad);
  rotationSin_ = exact::sin(rad);
  rotationTrig_ = true;
}

// Inline in the walk, which renews most of a frame's transforms; the sine
// of a new angle is worked out out of line.
[[gnu::always_inline]] inline void Node::renewTransform() const {
  if (!rotationTrig_ && rotation_ != 0) keepRotationTrig();
  const Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  if (!rotationTrig_ && scaleX_ == 1 && scaleY_ == 1) {
    transform_ = nodeTransform(1, 0, 1, 1, position_, ap, ignoreAnchor_);  // most nodes never turn
  } else {
    const float cs = rotationTrig_ ? rotationCos_ : 1, sn = rotationTrig_ ? rotationSin_ : 0;
    transform_ = nodeTransform(cs, sn, scaleX_, scaleY_, position_, ap, ignoreAnchor_);
  }
  dirty_ = false;
}

void Node::updateTransform() const { renewTransform(); }

Affine Node::getNodeToWorldTransform() const {
  Affine t = nodeToParent();
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParent() * t;
  return t;
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getNodeToWorldTransform().inverse().apply(world); }

Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
  const Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  return convertToWorldSpace(local + ap);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 world) const {
  const Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  return convertToNodeSpace(world) - ap;
}

Rect Node::getBoundingBox() const {
  const Affine t = getNodeToParentTransform();
  const Vec2 pts[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                       t.apply({contentSize_.width, contentSize_.height}), t.apply({0, contentSize_.height})};
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Vec2& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- look ----------------------------------------------------------------

// Under a parent that hands down nothing, the displayed value is the
// node's own (x * 255 / 255 is x), and a leaf has no one to tell: most
// fades and tints of a frame are such leaves.
void Node::setOpacity(uint8_t o) {
  opacity_ = o;
  const bool handedDown = parent_ && parent_->cascadeOpacity_;
  if (!handedDown && children_.empty()) {
    displayed_.a = o;
    return;
  }
  updateDisplayedOpacity(handedDown ? parent_->displayed_.a : 255);
}

void Node::setColor(const Color3B& c) {
  color_ = c;
  const bool handedDown = parent_ && parent_->cascadeColor_;
  if (!handedDown && children_.empty()) {
    displayed_.r = c.r;
    displayed_.g = c.g;
    displayed_.b = c.b;
    return;
  }
  updateDisplayedColor(handedDown ? parent_->getDisplayedColor() : Color3B::WHITE);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  displayed_.a = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
  const uint8_t down = cascadeOpacity_ ? displayed_.a : 255;
  for (Node* c : children_) c->updateDisplayedOpacity(down);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  displayed_.r = static_cast<uint8_t>(color_.r * parentColor.r / 255);
  displayed_.g = static_cast<uint8_t>(color_.g * parentColor.g / 255);
  displayed_.b = static_cast<uint8_t>(color_.b * parentColor.b / 255);
  const Color3B down = cascadeColor_ ? getDisplayedColor() : Color3B::WHITE;
  for (Node* c : children_) c->updateDisplayedColor(down);
}

void Node::setCascadeOpacityEnabled(bool v) {
  if (cascadeOpacity_ == v) return;
  cascadeOpacity_ = v;
  const uint8_t down = v ? displayed_.a : 255;
  for (Node* c : children_) c->updateDisplayedOpacity(down);
}

void Node::setCascadeColorEnabled(bool v) {
  if (cascadeColor_ == v) return;
  cascadeColor_ = v;
  const Color3B down = v ? getDisplayedColor() : Color3B::WHITE;
  for (Node* c : children_) c->updateDisplayedColor(down);
}

// --- tree ----------------------------------------------------------------

void Node::addChild(Node* child) {
  if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
  if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) {
    logWarning("node.add_refused", "addChild: null child ignored");
    return;
  }
  if (child == this || child->parent_) {
    logWarning("node.add_refused", "addChild: node already has a parent; ignored");
    return;
  }
  for (const Node* p = this; p; p = p->parent_) {
    if (p == child) {
      logWarning("node.add_refused", "addChild: a node cannot become its own descendant; ignored");
      return;
    }
  }
  child->retain();
  child->parent_ = this;
  child->tag_ = tag;
  child->localZOrder_ = localZOrder;
  child->orderOfArrival_ = ++g_arrival;
  // The newest arrival goes last among equals: a child whose z-order is not
  // below the last one's is already in drawing order (most additions).
  if (!reorderDirty_ && !children_.empty() && children_.back()->localZOrder_ > localZOrder) {
    reorderDirty_ = true;
    sortedPrefix_ = children_.size();
  }
  children_.push_back(child);
  child->updateDisplayedOpacity(cascadeOpacity_ ? displayed_.a : 255);
  child->updateDisplayedColor(cascadeColor_ ? getDisplayedColor() : Color3B::WHITE);
  if (running_) {
    child->onEnter();
    // A node added to a live scene has no transition to wait for.
    if (child->running_) child->onEnterTransitionDidFinish();
  }
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Detach first: whatever the child's onExit does (even removing itself
  // again) sees a node that is already out of the tree.
  if (reorderDirty_ && size_t(it - children_.begin()) < sortedPrefix_) --sortedPrefix_;
  children_.erase(it);
  child->parent_ = nullptr;
  if (child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) cleanupSubtree(child);
  child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Node*> old;
  old.swap(children_);
  reorderDirty_ = false;  // nothing left to put in order
  sortedPrefix_ = 0;
  for (Node* c : old) c->parent_ = nullptr;
  for (Node* c : old) {
    if (c->running_) {
      c->onExitTransitionDidStart();
      c->onExit();
    }
    if (cleanup) cleanupSubtree(c);
    c->release();
  }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  localZOrder_ = z;
  // A node moved to a new z-order arrives last among its new equals.
  orderOfArrival_ = ++g_arrival;
  if (parent_) {
    parent_->reorderDirty_ = true;
    parent_->sortedPrefix_ = 0;  // this child may now be out of place anywhere
  }
}

void Node::sortAllChildren() {
  if (!reorderDirty_) return;
  // Insertion sort: stable, allocation-free, and linear on the nearly
  // sorted lists a frame usually has.
  for (size_t i = std::max<size_t>(sortedPrefix_, 1); i < children_.size(); ++i) {
    Node* n = children_[i];
    size_t j = i;
    while (j > 0) {
      Node* p = children_[j - 1];
      if (p->localZOrder_ < n->localZOrder_ ||
          (p->localZOrder_ == n->localZOrder_ && p->orderOfArrival_ <= n->orderOfArrival_))
        break;
      children_[j] = p;
      --j;
    }
    children_[j] = n;
  }
  reorderDirty_ = false;
  sortedPrefix_ = 0;
}

// --- life ----------------------------------------------------------------

void Node::onEnter() {
  running_ = true;
  // Index loop: a child's onEnter may add siblings.
  for (size_t i = 0; i < children_.size(); ++i)
    if (!children_[i]->running_) children_[i]->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExitTransitionDidStart();
}

void Node::onExit() {
  running_ = false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->running_) children_[i]->onExit();
}

void Node::onFrameResize(const Size& visibleSize) {
  if (children_.empty()) return;
  // Held for the walk: a child's layout may remove or add its siblings.
  std::vector<Node*> walk(children_);
  for (Node* c : walk) c->retain();
  for (Node* c : walk) c->onFrameResize(visibleSize);
  for (Node* c : walk) c->release();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- timers --------------------------------------------------------------

void Node::schedule(TimerCallback cb, float interval, const std::string& key) {
  schedule(std::move(cb), interval, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key) {
  if (!cb) {
    logWarning("node.schedule_refused", "schedule '%s': empty callback ignored", key.c_str());
    return;
  }
  scheduled_ = true;
  Director::getInstance()->scheduler().schedule(this, std::move(cb), std::max(0.0f, interval), repeat,
                                                std::max(0.0f, delay), key);
}

void Node::scheduleOnce(TimerCallback cb, float delay, const std::string& key) {
  schedule(std::move(cb), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
  if (scheduled_) Director::getInstance()->scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
  return scheduled_ && Director::getInstance()->scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() {
  scheduled_ = true;
  Director::getInstance()->scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
  if (scheduled_) Director::getInstance()->scheduler().unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
  if (scheduled_) Director::getInstance()->scheduler().unscheduleAll(this);
}

void Node::update(float) {}

void Node::fitToWidth(float width) {
  if (!(width > 0.0f)) return;
  const float w = contentSize_.width;
  setScale(w > width ? width / w : 1.0f);
}

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::pauseSubtree() {
  if (subtreePaused_) return;
  subtreePaused_ = true;
  ++pausedSubtrees_;
}

void Node::resumeSubtree() {
  if (!subtreePaused_) return;
  subtreePaused_ = false;
  --pausedSubtrees_;
}

bool Node::frozenByTree() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (n->subtreePaused_) return true;
    if (n->runsWhileTreePaused_) return false;
  }
  return false;
}

// --- actions -------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) {
    logWarning("action.refused", "runAction: null action ignored");
    return nullptr;
  }
  if (action->getTarget()) {
    logWarning("action.refused", "runAction: the action is already running; run a clone instead");
    return nullptr;
  }
  scheduled_ = true;
  Director::getInstance()->scheduler().addAction(action, this);
  return action;
}

void Node::stopAction(Action* action) {
  if (scheduled_ && action) Director::getInstance()->scheduler().removeAction(action, this);
}

void Node::stopActionByTag(int tag) {
  if (scheduled_) Director::getInstance()->scheduler().removeActionByTag(tag, this);
}

void Node::stopAllActions() {
  if (scheduled_) Director::getInstance()->scheduler().removeAllActions(this);
}

Action* Node::getActionByTag(int tag) const {
  return scheduled_ ? Director::getInstance()->scheduler().actionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
  return scheduled_ ? Director::getInstance()->scheduler().actionCount(this) : 0;
}

// --- drawing -------------------------------------------------------------

namespace {

// A world that neither turns nor scales along x, nor shears into y (a
// exactly 1, c exactly +0, d exactly 1: most parents of a battle's sprites):
// the products by these constants give the bits of the general product
// with fewer sums, so the walk takes them as constants (plainWorld below).
bool plainWorld(const Affine& w) {
  uint32_t c;
  std::memcpy(&c, &w.c, sizeof c);
  return w.a == 1 && w.d == 1 && c == 0;
}

}  // namespace

// Inline in visit's loops: most of a frame's nodes are leaves drawn here.
// With kPlain the parent's world has a, c and d of plainWorld.
template <bool kPlain>
[[gnu::always_inline]] inline void Node::visitChild(Node& child, Renderer& renderer, const Affine& world) {
  if (!child.children_.empty() || child.overridesVisit_) {
    child.visit(renderer, world);
    return;
  }
  // A leaf is drawn here: the same as its own visit, without the call.
  if (!child.visible_) return;
  if (child.dirty_) child.renewTransform();
  const Affine& local = child.transform_;
  if (child.quad_) {
    Affine w = world;
    if constexpr (kPlain) {
      w.a = 1;
      w.c = 0.0f;
      w.d = 1;
    }
    renderer.straightQuad(&child, *child.quad_, w, local, child.contentSize_.width, child.contentSize_.height,
                          child.displayed_);
  } else {
    child.draw(renderer, world * local);
  }
}

template <bool kPlain>
void Node::visitChildren(Renderer& renderer, const Affine& world) {
  size_t i = 0;
  const size_t n = children_.size();
  for (; i < n && children_[i]->localZOrder_ < 0; ++i) visitChild<kPlain>(*children_[i], renderer, world);
  draw(renderer, world);
  for (; i < n; ++i) visitChild<kPlain>(*children_[i], renderer, world);
}

void Node::visit(Renderer& renderer, const Affine& parentTransform) {
  if (!visible_) return;
  const Affine world = parentTransform * nodeToParent();
  if (children_.empty()) {
    draw(renderer, world);
    return;
  }
  sortAllChildren();
  if (plainWorld(world))
    visitChildren<true>(renderer, world);
  else
    visitChildren<false>(renderer, world);
}

void Node::draw(Renderer&, const Affine&) {}

}  // namespace engine
