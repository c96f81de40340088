// Scene graph: transforms, conversions, draw order, cascading look, life
// cycle and the deferred-release pool.
#include "engine/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/math.h"
#include "tests/support/engine_fixture.h"

using engine::Affine;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

class NodeTest : public flaktest::EngineFixture {};

#define EXPECT_VEC_NEAR(a, b)             \
  do {                                    \
    const Vec2 _a = (a), _b = (b);        \
    EXPECT_NEAR(_a.x, _b.x, 1e-3f) << #a; \
    EXPECT_NEAR(_a.y, _b.y, 1e-3f) << #a; \
  } while (0)

// A node that records its life-cycle calls and counts its destructor.
struct Probe : Node {
  static Probe* make(std::vector<std::string>* journal, const std::string& name) {
    auto* p = new Probe();
    EXPECT_TRUE(p->init());
    p->journal = journal;
    p->setName(name);
    p->autorelease();
    return p;
  }
  ~Probe() override {
    if (journal) journal->push_back(getName() + " dealloc");
  }
  void onEnter() override {
    journal->push_back(getName() + " enter");
    Node::onEnter();
  }
  void onExit() override {
    journal->push_back(getName() + " exit");
    Node::onExit();
  }
  std::vector<std::string>* journal = nullptr;
};

TEST_F(NodeTest, TransformPlacesTheAnchorOnThePositionAndTurnsClockwise) {
  struct Case {
    const char* name;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Vec2 local, world;
  } cases[] = {
      // 100 x 50 content at (200, 300).
      {"corner anchor", {0, 0}, 1, 1, 0, {0, 0}, {200, 300}},
      {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, {50, 25}, {200, 300}},
      {"centre anchor, corner", {0.5f, 0.5f}, 1, 1, 0, {0, 0}, {150, 275}},
      {"scaled about the anchor", {0.5f, 0.5f}, 2, 3, 0, {100, 50}, {300, 375}},
      // Clockwise in a y-up space: the +x end turns to point down.
      {"turned 90 clockwise", {0, 0}, 1, 1, 90, {10, 0}, {200, 290}},
      {"turned 90 clockwise, up", {0, 0}, 1, 1, 90, {0, 10}, {210, 300}},
      {"turned 180 about the centre", {0.5f, 0.5f}, 1, 1, 180, {100, 50}, {150, 275}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    EXPECT_VEC_NEAR(n->convertToWorldSpace(c.local), c.world);
    EXPECT_VEC_NEAR(n->convertToNodeSpace(c.world), c.local);
  }
}

// A physics body hands its cosine and sine along with the angle: the same
// transform as from the angle alone, and a plain turn afterwards works it
// out again. Setting what is already set keeps the transform as it is.
TEST_F(NodeTest, RotationWithItsCosineAndSineGivesTheSameTransform) {
  for (float deg : {0.0f, 30.0f, -135.5f, 271.0f}) {
    Node* a = Node::create();
    Node* b = Node::create();
    for (Node* n : {a, b}) {
      n->setContentSize(Size(40, 20));
      n->setAnchorPoint(Vec2(0.5f, 0.5f));
      n->setPosition(Vec2(100, 50));
    }
    const float rad = engine::degToRad(deg);
    a->setRotation(deg);
    b->setRotation(deg, std::cos(rad), std::sin(rad));
    const Affine ta = a->getNodeToParentTransform(), tb = b->getNodeToParentTransform();
    for (float got : {ta.a - tb.a, ta.b - tb.b, ta.c - tb.c, ta.d - tb.d})
      EXPECT_NEAR(got, 0.0f, 1e-6f) << deg;
    EXPECT_NEAR(ta.tx, tb.tx, 1e-4f) << deg;
    EXPECT_NEAR(ta.ty, tb.ty, 1e-4f) << deg;
    EXPECT_FLOAT_EQ(b->getRotation(), deg);

    // A plain turn later: the cosine and sine given before no longer count.
    b->setRotation(deg + 90);
    a->setRotation(deg + 90);
    EXPECT_NEAR(b->getNodeToParentTransform().a, a->getNodeToParentTransform().a, 1e-6f) << deg;
    EXPECT_NEAR(b->getNodeToParentTransform().b, a->getNodeToParentTransform().b, 1e-6f) << deg;
  }
  // A wrong cosine shows that the one given is the one used.
  Node* n = Node::create();
  n->setRotation(90, 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(n->getNodeToParentTransform().a, 0.5f);
}

// A node that neither turns nor scales takes a shorter way to its
// transform; it must give the very bits of the general formula, and every
// setter must bring the transform up to date, whichever way it then takes.
TEST_F(NodeTest, EverySetterRenewsTheTransformToTheBitsOfTheGeneralFormula) {
  auto general = [](const Node& n, bool ignoreAnchor) {
    const Vec2 ap(n.getAnchorPoint().x * n.getContentSize().width,
                  n.getAnchorPoint().y * n.getContentSize().height);
    const float rad = engine::degToRad(n.getRotation());
    const float cs = n.getRotation() == 0 ? 1.0f : std::cos(rad),
                sn = n.getRotation() == 0 ? 0.0f : std::sin(rad);
    Affine t;
    t.a = cs * n.getScaleX();
    t.b = -sn * n.getScaleX();
    t.c = sn * n.getScaleY();
    t.d = cs * n.getScaleY();
    Vec2 pos = n.getPosition();
    if (ignoreAnchor) pos = pos + ap;
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
  };
  // The six floats' bits (a zero's sign included).
  auto bits = [](const Affine& t) {
    std::vector<uint32_t> out(6);
    const float f[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    std::memcpy(out.data(), f, sizeof f);
    return out;
  };
  const float turn = engine::degToRad(-37.5f);
  struct Step {
    const char* what;
    void (*apply)(Node&, float turn);
    bool ignoreAnchor;
  };
  // In turn, each from the state the one before left (a negative anchor
  // and content give zeros of both signs).
  const Step steps[] = {
      {"position", [](Node& n, float) { n.setPosition(12.5f, -7.25f); }, false},
      {"anchor", [](Node& n, float) { n.setAnchorPoint(Vec2(-0.5f, 0.25f)); }, false},
      {"content size", [](Node& n, float) { n.setContentSize(Size(30, -0.0f)); }, false},
      {"scale", [](Node& n, float) { n.setScale(2); }, false},
      {"scale back", [](Node& n, float) { n.setScale(1); }, false},
      {"scale x", [](Node& n, float) { n.setScaleX(0.5f); }, false},
      {"scale x back", [](Node& n, float) { n.setScaleX(1); }, false},
      {"scale y", [](Node& n, float) { n.setScaleY(-1); }, false},
      {"both scales", [](Node& n, float) { n.setScale(1, 1); }, false},
      {"turn", [](Node& n, float) { n.setRotation(30); }, false},
      // The turn's cosine and sine are kept while it stands, and dropped
      // when it changes.
      {"moved while turned", [](Node& n, float) { n.setPosition(4, 9); }, false},
      {"turned on", [](Node& n, float) { n.setRotation(45); }, false},
      {"moved again", [](Node& n, float) { n.setPositionY(-2); }, false},
      {"turn back", [](Node& n, float) { n.setRotation(0); }, false},
      {"turn with its sine", [](Node& n, float t) { n.setRotation(-37.5f, std::cos(t), std::sin(t)); },
       false},
      {"turn back again", [](Node& n, float) { n.setRotation(0); }, false},
      {"corner on the position", [](Node& n, float) { n.setIgnoreAnchorPointForPosition(true); }, true},
      {"moved", [](Node& n, float) { n.setPositionX(-3); }, true},
      {"anchor back", [](Node& n, float) { n.setIgnoreAnchorPointForPosition(false); }, false},
  };
  engine::RefPtr<Node> n(Node::create());
  for (const Step& step : steps) {
    (void)n->getNodeToParentTransform();  // worked out before the change
    step.apply(*n.get(), turn);
    EXPECT_EQ(bits(n->getNodeToParentTransform()), bits(general(*n.get(), step.ignoreAnchor))) << step.what;
  }
}

TEST_F(NodeTest, NestedNodesComposeAndConvertBothWays) {
  Node* outer = Node::create();
  outer->setPosition(100, 100);
  outer->setRotation(90);
  outer->setScale(2);
  Node* inner = Node::create();
  inner->setPosition(10, 0);
  inner->setContentSize(Size(20, 20));
  inner->setAnchorPoint(Vec2(0.5f, 0.5f));
  outer->addChild(inner);

  // inner's anchor sits at outer-local (10, 0): scaled to (20, 0), turned
  // clockwise to (0, -20), moved to (100, 80).
  EXPECT_VEC_NEAR(inner->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(100, 80));
  EXPECT_VEC_NEAR(inner->convertToNodeSpaceAR(Vec2(100, 80)), Vec2(0, 0));
  const Vec2 p(3, 7);
  EXPECT_VEC_NEAR(inner->convertToNodeSpace(inner->convertToWorldSpace(p)), p);

  // The transform is cached; moving the parent must still move the child.
  outer->setPosition(0, 0);
  EXPECT_VEC_NEAR(inner->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(0, -20));

  // Bounding box in the parent's space, axis-aligned around the turned box.
  Node* box = Node::create();
  box->setContentSize(Size(40, 10));
  box->setAnchorPoint(Vec2(0.5f, 0.5f));
  box->setPosition(50, 50);
  box->setRotation(90);
  const engine::Rect bb = box->getBoundingBox();
  EXPECT_NEAR(bb.size.width, 10, 1e-3f);
  EXPECT_NEAR(bb.size.height, 40, 1e-3f);
  EXPECT_NEAR(bb.getMidX(), 50, 1e-3f);
  EXPECT_NEAR(bb.getMidY(), 50, 1e-3f);
}

TEST_F(NodeTest, AffineInverseUndoesTheTransformAndZeroScaleStaysFinite) {
  Affine t{0.5f, -1.2f, 2.0f, 0.3f, 17, -4};
  const Vec2 p(3.5f, -8);
  EXPECT_VEC_NEAR(t.inverse().apply(t.apply(p)), p);
  Node* flat = Node::create();
  flat->setScale(0);
  const Vec2 q = flat->convertToNodeSpace(Vec2(5, 5));
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

TEST_F(NodeTest, LayersAndScenesAreLaidOutByTheirCornerAndCoverTheWindow) {
  engine::Layer* layer = engine::Layer::create();
  EXPECT_EQ(layer->getContentSize(), Size(960, 640));
  layer->setPosition(10, 20);
  EXPECT_VEC_NEAR(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
  // Scaling pivots on the centre but leaves the corner rule for position.
  layer->setPosition(0, 0);
  layer->setScale(0.5f);
  EXPECT_VEC_NEAR(layer->convertToWorldSpace(Vec2(480, 320)), Vec2(480, 320));
  EXPECT_VEC_NEAR(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(240, 160));
}

// A red 10 x 10 fill added to parent at z: one draw command of its own.
engine::LayerColor* fill(int z, Node* parent) {
  auto* l = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 10, 10);
  parent->addChild(l, z);
  return l;
}

TEST_F(NodeTest, DrawOrderIsZOrderThenArrivalAndParentBetweenNegativeAndPositive) {
  engine::Scene* scene = engine::Scene::create();
  engine::LayerColor* root = fill(0, scene);
  engine::LayerColor* a = fill(1, root);
  engine::LayerColor* b = fill(-1, root);
  engine::LayerColor* c = fill(1, root);  // same z as a: after a
  engine::LayerColor* d = fill(0, root);
  engine::LayerColor* e = fill(-1, root);  // same z as b: after b
  engine::Director::getInstance()->runWithScene(scene);
  runFrames(1);

  std::vector<const void*> order;
  for (const auto& cmd : engine::Director::getInstance()->lastDrawList().commands)
    if (cmd.node) order.push_back(cmd.node);
  const std::vector<const void*> want = {b, e, root, d, a, c};
  EXPECT_EQ(order, want);

  // Moving a node to a z-order puts it last among its new equals.
  b->setLocalZOrder(1);
  runFrames(1);
  order.clear();
  for (const auto& cmd : engine::Director::getInstance()->lastDrawList().commands)
    if (cmd.node) order.push_back(cmd.node);
  const std::vector<const void*> want2 = {e, root, d, a, c, b};
  EXPECT_EQ(order, want2);

  // Hidden subtrees are not drawn at all.
  root->setVisible(false);
  runFrames(1);
  EXPECT_TRUE(engine::Director::getInstance()->lastDrawList().commands.empty());
}

// A leaf that draws itself by overriding visit (as a menu item or parallax
// node does): its parent must still call that visit.
struct OwnVisit : Node {
  static OwnVisit* make() {
    auto* n = new OwnVisit();
    EXPECT_TRUE(n->init());
    n->autorelease();
    return n;
  }
  OwnVisit() { overridesVisit_ = true; }
  void visit(engine::Renderer& renderer, const Affine& parentTransform) override {
    ++visits;
    Node::visit(renderer, parentTransform);
  }
  int visits = 0;
};

TEST_F(NodeTest, LeavesDrawnByTheirParentKeepOrderVisibilityAndOwnVisits) {
  engine::Scene* scene = engine::Scene::create();
  Node* root = Node::create();
  scene->addChild(root);
  root->setPosition(Vec2(30, 40));
  engine::LayerColor* a = fill(0, root);
  engine::LayerColor* b = fill(2, root);
  OwnVisit* own = OwnVisit::make();
  root->addChild(own, 3);
  engine::Director::getInstance()->runWithScene(scene);
  runFrames(1);
  auto order = [] {
    std::vector<const void*> o;
    for (const auto& cmd : engine::Director::getInstance()->lastDrawList().commands) o.push_back(cmd.node);
    return o;
  };
  EXPECT_EQ(order(), (std::vector<const void*>{a, b}));
  EXPECT_EQ(own->visits, 1);
  // A leaf is placed by its parent's world transform as its own visit would.
  const engine::DrawCommand& first = engine::Director::getInstance()->lastDrawList().commands[0];
  EXPECT_VEC_NEAR(first.verts[0], Vec2(30, 40));

  // Added once the list is in order: below the last child it must be sorted
  // in, at or above it it simply goes last.
  engine::LayerColor* c = fill(1, root);
  engine::LayerColor* d = fill(5, root);
  engine::LayerColor* e = fill(5, root);
  runFrames(1);
  EXPECT_EQ(order(), (std::vector<const void*>{a, c, b, d, e}));
  EXPECT_EQ(own->visits, 2);

  // A hidden leaf is skipped, and shown again it draws again; a hidden
  // node with its own visit is not visited either.
  c->setVisible(false);
  own->setVisible(false);
  runFrames(1);
  EXPECT_EQ(order(), (std::vector<const void*>{a, b, d, e}));
  EXPECT_EQ(own->visits, 3);  // visited, and its own visit found it hidden
  c->setVisible(true);
  runFrames(1);
  EXPECT_EQ(order(), (std::vector<const void*>{a, c, b, d, e}));

  // Newcomers out of order are sorted in, also when children that were in
  // order leave before the sort, or when all of them leave.
  engine::LayerColor* f = fill(0, root);
  root->removeChild(c);
  engine::LayerColor* g = fill(4, root);
  root->removeChild(a);
  runFrames(1);
  EXPECT_EQ(order(), (std::vector<const void*>{f, b, g, d, e}));
  fill(0, root);
  root->removeAllChildren();
  engine::LayerColor* h = fill(9, root);
  engine::LayerColor* k = fill(-1, root);
  engine::LayerColor* m = fill(3, root);
  runFrames(1);
  EXPECT_EQ(order(), (std::vector<const void*>{k, m, h}));
  // A child moved to another z-order is put in place wherever it was.
  h->setLocalZOrder(-2);
  runFrames(1);
  EXPECT_EQ(order(), (std::vector<const void*>{h, k, m}));
}

TEST_F(NodeTest, CascadingMultipliesOnlyWhenSwitchedOn) {
  Node* parent = Node::create();
  Node* child = Node::create();
  Node* grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);
  parent->setOpacity(128);
  parent->setColor(engine::Color3B(255, 0, 128));
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
  EXPECT_EQ(child->getDisplayedColor(), engine::Color3B::WHITE);

  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(255, 0, 128));
  // The child does not cascade, so its own child keeps its own values.
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

  child->setOpacity(128);
  EXPECT_EQ(child->getOpacity(), 128);
  EXPECT_EQ(child->getDisplayedOpacity(), 64);

  // A child added later picks the cascade up at once.
  Node* late = Node::create();
  parent->addChild(late);
  EXPECT_EQ(late->getDisplayedOpacity(), 128);
  // A leaf's own change still takes its parent's share while it cascades,
  late->setOpacity(100);
  late->setColor(engine::Color3B(200, 255, 255));
  EXPECT_EQ(late->getDisplayedOpacity(), 50);
  EXPECT_EQ(late->getDisplayedColor(), engine::Color3B(200, 0, 128));
  // and is shown as it stands once the parent no longer does.
  parent->setCascadeOpacityEnabled(false);
  parent->setCascadeColorEnabled(false);
  EXPECT_EQ(late->getDisplayedOpacity(), 100);
  late->setOpacity(77);
  late->setColor(engine::Color3B(9, 8, 7));
  EXPECT_EQ(late->getDisplayedOpacity(), 77);
  EXPECT_EQ(late->getDisplayedColor(), engine::Color3B(9, 8, 7));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningSceneAndRemovalReleases) {
  std::vector<std::string> journal;
  engine::Scene* scene = engine::Scene::create();
  Probe* a = Probe::make(&journal, "a");
  Probe* b = Probe::make(&journal, "b");
  a->addChild(b);
  scene->addChild(a);
  EXPECT_FALSE(a->isRunning());
  engine::Director::getInstance()->runWithScene(scene);
  EXPECT_TRUE(a->isRunning());
  EXPECT_TRUE(b->isRunning());
  EXPECT_EQ(a->getScene(), scene);
  EXPECT_EQ(journal, (std::vector<std::string>{"a enter", "b enter"}));

  // Added to a live node: entered at once.
  Probe* c = Probe::make(&journal, "c");
  a->addChild(c, 0, 7);
  EXPECT_TRUE(c->isRunning());
  EXPECT_EQ(a->getChildByTag(7), c);
  EXPECT_EQ(a->getChildByName("b"), b);

  journal.clear();
  runFrames(1);  // the pool lets go of its hold; the parents keep theirs
  EXPECT_TRUE(journal.empty());

  a->removeChild(c);
  EXPECT_EQ(journal, (std::vector<std::string>{"c exit", "c dealloc"}));
  journal.clear();
  a->removeFromParent();
  EXPECT_EQ(journal, (std::vector<std::string>{"a exit", "b exit", "a dealloc", "b dealloc"}));
}

TEST_F(NodeTest, BadTreeEditsAreRefusedWithALogLine) {
  Node* a = Node::create();
  Node* b = Node::create();
  a->addChild(b);
  Node* other = Node::create();
  other->addChild(b);  // already has a parent
  EXPECT_EQ(b->getParent(), a);
  b->addChild(a);  // would make a cycle
  EXPECT_EQ(a->getParent(), nullptr);
  a->addChild(nullptr);
  a->removeChild(other);  // not a child: nothing happens
  EXPECT_EQ(a->getChildrenCount(), 1u);
  EXPECT_EQ(logCount("node.add_refused"), 2);
}

TEST_F(NodeTest, ThePoolFreesWhatNobodyKeptAtTheEndOfTheFrame) {
  std::vector<std::string> journal;
  Probe* loose = Probe::make(&journal, "loose");
  Probe* kept = Probe::make(&journal, "kept");
  kept->retain();
  EXPECT_TRUE(engine::AutoreleasePool::instance().contains(loose));
  runFrames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"loose dealloc"}));
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  EXPECT_EQ(engine::AutoreleasePool::instance().size(), 0u);

  // A destructor that makes new autoreleased objects: they wait for the
  // next drain instead of being lost or freed twice.
  struct Maker : Node {
    ~Maker() override { Node::create(); }
  };
  auto* m = new Maker();
  m->autorelease();
  engine::AutoreleasePool::instance().clear();
  EXPECT_EQ(engine::AutoreleasePool::instance().size(), 1u);
  engine::AutoreleasePool::instance().clear();
  EXPECT_EQ(engine::AutoreleasePool::instance().size(), 0u);

  kept->release();
  EXPECT_EQ(journal.back(), "kept dealloc");
}

}  // namespace
