#pragma once
// The scene-graph node. Position, anchor, scale, rotation (degrees,
// clockwise positive), opacity, colour, visibility, z-order with stable
// arrival order, tag, user data, content size, children; timers and actions.
//
// Ownership: a parent retains its children. Timers and actions run only
// while the node is part of the running scene (between onEnter and onExit)
// and is not paused. Pausing a node stops its own timers and actions, not
// its children's; pausing a subtree stops them for the node and every node
// below it (added before or after), except below a node that keeps running
// when its tree is paused (an overlay over a paused screen). Unscheduling (itself or another timer) and
// removing nodes inside a timer, action or touch callback are safe.
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Action;
class Renderer;
struct QuadLook;
class Scene;

using TimerCallback = std::function<void(float dt)>;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  [[nodiscard]] virtual bool init();
  ~Node() override;

  // --- transform -------------------------------------------------------
  // Not virtual, and inline: no node gives a new place another meaning, and
  // the battle moves a few hundred sprites to their bodies every frame.
  void setPosition(Vec2 p) {
    // A body at rest sets the same place every frame: keep the transform.
    if (p.x == position_.x && p.y == position_.y) return;
    position_ = p;
    dirty_ = true;
  }
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

  // Anchor in fractions of the content size; (0.5, 0.5) by default for
  // sprites, labels, menu items, layers and scenes (the last two ignore it
  // for positioning, so it only sets their scale and rotation pivot),
  // (0, 0) for plain nodes.
  virtual void setAnchorPoint(Vec2 a);
  const Vec2& getAnchorPoint() const { return anchor_; }
  // When set (layers, scenes), the anchor does not move the content.
  void setIgnoreAnchorPointForPosition(bool v) {
    ignoreAnchor_ = v;
    dirty_ = true;
  }

  void setScale(float s) {
    scaleX_ = scaleY_ = s;
    dirty_ = true;
  }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    dirty_ = true;
  }
  void setScaleX(float s) {
    scaleX_ = s;
    dirty_ = true;
  }
  void setScaleY(float s) {
    scaleY_ = s;
    dirty_ = true;
  }
  float getScale() const { return scaleX_; }  // meaningful when uniform
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }

  void setRotation(float degreesClockwise) {
    if (degreesClockwise == rotation_) return;  // unchanged: the transform stands
    rotation_ = degreesClockwise;
    rotationTrig_ = false;
    dirty_ = true;
  }
  // The same with the cosine and sine of the angle in radians already at
  // hand (a physics body's rotation), so the transform needs no sine of
  // its own. cosine and sine must be those of degToRad(degreesClockwise).
  void setRotation(float degreesClockwise, float cosine, float sine) {
    if (degreesClockwise == rotation_) return;
    rotation_ = degreesClockwise;
    rotationCos_ = cosine;
    rotationSin_ = sine;
    rotationTrig_ = true;
    dirty_ = true;
  }
  float getRotation() const { return rotation_; }

  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return contentSize_; }
  // Axis-aligned box of the node in its parent's space.
  Rect getBoundingBox() const;
  // Scales the node to at most `width` points wide by its content size (1
  // when it fits; it never grows). A width of 0 or less changes nothing.
  void fitToWidth(float width);

  // Local (this node's space, origin at the bottom-left of the content box)
  // to world (the scene's space) and back.
  Affine getNodeToParentTransform() const { return nodeToParent(); }
  Affine getNodeToWorldTransform() const;
  Vec2 convertToWorldSpace(Vec2 local) const;
  Vec2 convertToNodeSpace(Vec2 world) const;
  // Same, relative to the anchor point.
  Vec2 convertToWorldSpaceAR(Vec2 local) const;
  Vec2 convertToNodeSpaceAR(Vec2 world) const;

  // --- look --------------------------------------------------------------
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const { return displayed_.a; }
  virtual void setColor(const Color3B& c);
  const Color3B& getColor() const { return color_; }
  Color3B getDisplayedColor() const { return Color3B(displayed_.r, displayed_.g, displayed_.b); }
  // Cascading multiplies the children's displayed colour/opacity by this
  // node's. Off by default; menus and menu items switch it on.
  void setCascadeOpacityEnabled(bool v);
  void setCascadeColorEnabled(bool v);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  void updateDisplayedOpacity(uint8_t parentOpacity);
  void updateDisplayedColor(const Color3B& parentColor);

  // --- identity ----------------------------------------------------------
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& getName() const { return name_; }
  void setUserData(void* p) { userData_ = p; }
  void* getUserData() const { return userData_; }

  // --- tree --------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  // cleanup = stop the child's timers and actions as well.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren();
  void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent();
  void removeFromParentAndCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  const std::vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  // Children in drawing order: by z-order, equal z-orders by arrival.
  void sortAllChildren();

  // --- life in the running scene -----------------------------------------
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  bool isRunning() const { return running_; }
  // Stops timers and actions of this node (not children) for good.
  virtual void cleanup();

  // --- window size -------------------------------------------------------
  // The window's size in points changed (a phone turned, a window dragged,
  // fullscreen): the director calls this on its scene, in the frame of the
  // change, before anything is drawn at the new size. The default walks the
  // children (a copy of the list: a child may rebuild its siblings);
  // layers and scenes first take the new size as their content size. A node
  // that places things from the window's size overrides it, calls its base
  // first, then lays itself out again from visibleSize keeping its state:
  // one layout routine for the build and the resize, so they cannot differ.
  virtual void onFrameResize(const Size& visibleSize);

  // --- timers ------------------------------------------------------------
  // An interval timer fires when its accumulated time reaches the interval
  // and keeps the remainder; it may fire more than once in a long frame.
  // interval 0 = every frame. repeat = how many extra times after the first
  // (REPEAT_FOREVER for no end); delay = time before the first firing.
  static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;
  void schedule(TimerCallback cb, float interval, const std::string& key);
  void schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key);
  void scheduleOnce(TimerCallback cb, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // Per-frame virtual update(dt).
  void scheduleUpdate();
  void unscheduleUpdate();
  void unscheduleAllCallbacks();
  virtual void update(float dt);

  // Pause/resume this node's timers and actions (not its children's).
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return paused_; }
  // Pause/resume the node and everything below it; resuming carries every
  // timer and action on from where it stopped. Independent of pause().
  void pauseSubtree();
  void resumeSubtree();
  bool isSubtreePaused() const { return subtreePaused_; }
  // A node that keeps running (with its own children) while a subtree above
  // it is paused.
  void setRunsWhileTreePaused(bool v) { runsWhileTreePaused_ = v; }
  bool runsWhileTreePaused() const { return runsWhileTreePaused_; }
  // Whether the node's timers and actions are held: its own pause, or a
  // paused subtree above it that no running-while-paused node cuts off.
  // Inline: the scheduler asks for every action and timer of every frame.
  bool isFrozen() const { return paused_ || (pausedSubtrees_ != 0 && frozenByTree()); }

  // --- actions -----------------------------------------------------------
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- drawing -----------------------------------------------------------
  // visit() sorts, culls invisible subtrees, draws children with negative
  // z-order, then this node (draw), then the rest. A subclass that
  // overrides visit must set overridesVisit_ in its constructor: a parent
  // draws a child without children and without that flag itself, with no
  // call to the child's visit (most nodes of a frame are such leaves).
  virtual void visit(Renderer& renderer, const Affine& parentTransform);
  virtual void draw(Renderer& renderer, const Affine& transform);

  Scene* getScene() const;

 protected:
  Node();
  void markTransformDirty() { dirty_ = true; }
  // The node-to-parent transform, worked out again only after a change.
  const Affine& nodeToParent() const {
    if (dirty_) updateTransform();
    return transform_;
  }

  Vec2 position_;
  Vec2 anchor_;
  bool ignoreAnchor_ = false;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  Size contentSize_;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  // The displayed colour (r, g, b) and opacity (a) in one: a quad takes
  // them so, in one copy.
  Color4B displayed_;
  bool cascadeOpacity_ = false, cascadeColor_ = false;
  int tag_ = INVALID_TAG;
  std::string name_;
  void* userData_ = nullptr;
  int localZOrder_ = 0;
  unsigned orderOfArrival_ = 0;
  bool reorderDirty_ = false;
  // While reorderDirty_: how many leading children are known to be in
  // drawing order (children added out of order since the last sort follow
  // them), so that the sort inserts only the newcomers.
  size_t sortedPrefix_ = 0;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  bool running_ = false;
  bool paused_ = false;
  // Paused subtrees anywhere: while there are none, isFrozen is the node's
  // own flag and no walk up the tree.
  static inline int pausedSubtrees_ = 0;
  bool frozenByTree() const;
  bool subtreePaused_ = false;
  bool runsWhileTreePaused_ = false;
  bool overridesVisit_ = false;  // see visit()
  // Set by a node whose draw is exactly one Renderer::straightQuad of its
  // content box in displayed_ with this look (a sprite), and kept up to
  // date by it (null while it draws otherwise, or nothing): the walk writes
  // that quad itself, with no call to draw. Points into the node.
  const QuadLook* quad_ = nullptr;
  mutable bool dirty_ = true;
  // rotationCos_/Sin_ hold the angle's cosine and sine: given with it, or
  // worked out by updateTransform and kept until the angle changes (a node
  // that moves but does not turn needs no sine again).
  mutable bool rotationTrig_ = false;
  mutable float rotationCos_ = 1, rotationSin_ = 0;
  mutable Affine transform_;
  void updateTransform() const;
  void renewTransform() const;    // updateTransform's body, inline in node.cpp
  void keepRotationTrig() const;  // the cosine and sine of rotation_, kept
  template <bool kPlain>
  static void visitChild(Node& child, Renderer& renderer, const Affine& world);
  template <bool kPlain>
  void visitChildren(Renderer& renderer, const Affine& world);  // visit's loops
  // Set once the node has had a timer or an action, so that only such
  // nodes search the scheduler's lists when they die.
  bool scheduled_ = false;
};

// The first direct child of `parent` that is a T, or null (also when
// `parent` is null). Not owned: the child belongs to its parent.
template <class T>
T* firstChildOfType(Node* parent) {
  if (!parent) return nullptr;
  for (Node* n : parent->getChildren())
    if (auto* t = dynamic_cast<T*>(n)) return t;
  return nullptr;
}

}  // namespace engine
