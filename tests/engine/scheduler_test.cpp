// Timers and per-frame updates: time kept across uneven frames, catch-up in
// long frames, repeat and delay, unscheduling from inside callbacks, pause
// of one node, and the order of scheduling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "tests/support/engine_fixture.h"

using engine::Node;

namespace {

class SchedulerTest : public flaktest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
  }
  Node* live() {
    Node* n = Node::create();
    scene->addChild(n);
    return n;
  }
  void frames(const std::vector<float>& dts) {
    for (float dt : dts) engine::Director::getInstance()->mainLoop(dt);
  }
  engine::Scene* scene = nullptr;
};

TEST_F(SchedulerTest, IntervalTimerKeepsTimeAtAnyFrameRate) {
  struct Case {
    const char* name;
    std::vector<float> dts;  // one simulated second
  } cases[] = {
      {"60 fps", std::vector<float>(60, 1.0f / 60)},
      {"30 fps", std::vector<float>(30, 1.0f / 30)},
      {"144 fps", std::vector<float>(144, 1.0f / 144)},
      {"uneven", {0.07f, 0.01f, 0.33f, 0.02f, 0.25f, 0.0f, 0.12f, 0.2f}},
      {"one long frame", {1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = live();
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0.1f, "tick");
    frames(c.dts);
    EXPECT_EQ(fired, 10);
    n->removeFromParent();
  }
}

TEST_F(SchedulerTest, RemainderCarriesOverAndCallbacksGetTheInterval) {
  Node* n = live();
  std::vector<float> got;
  n->schedule([&](float dt) { got.push_back(dt); }, 0.25f, "t");
  frames({0.2f});
  EXPECT_TRUE(got.empty());
  frames({0.2f});  // 0.4: one firing, 0.15 kept
  EXPECT_EQ(got.size(), 1u);
  frames({0.1f});  // 0.25 again
  EXPECT_EQ(got.size(), 2u);
  frames({0.6f});  // 0.6 more: two firings, 0.1 kept
  EXPECT_EQ(got.size(), 4u);
  for (float dt : got) EXPECT_FLOAT_EQ(dt, 0.25f);
}

TEST_F(SchedulerTest, IntervalZeroRunsEveryFrameAndUpdateGetsTheFrameTime) {
  struct Stepper : Node {
    std::vector<float> steps;
    void update(float dt) override { steps.push_back(dt); }
  };
  auto* s = new Stepper();
  s->autorelease();
  scene->addChild(s);
  s->scheduleUpdate();
  s->scheduleUpdate();  // twice is still one update per frame
  int zero = 0;
  float seen = 0;
  s->schedule(
      [&](float dt) {
        ++zero;
        seen += dt;
      },
      0, "every");
  frames({0.01f, 0.5f, 0.02f});
  EXPECT_EQ(zero, 3);
  EXPECT_FLOAT_EQ(seen, 0.53f);
  EXPECT_EQ(s->steps, (std::vector<float>{0.01f, 0.5f, 0.02f}));
  s->unscheduleUpdate();
  frames({0.1f});
  EXPECT_EQ(s->steps.size(), 3u);
  EXPECT_EQ(zero, 4);
}

TEST_F(SchedulerTest, RepeatAndDelay) {
  Node* n = live();
  std::vector<double> at;
  double clock = 0;
  // First firing after 0.5 s, then every 0.2 s, three times in all.
  n->schedule([&](float) { at.push_back(clock); }, 0.2f, 2, 0.5f, "r");
  for (int i = 0; i < 20; ++i) {
    clock += 0.1;
    frames({0.1f});
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.5, 1e-6);
  EXPECT_NEAR(at[1], 0.7, 1e-6);
  EXPECT_NEAR(at[2], 0.9, 1e-6);
  EXPECT_FALSE(n->isScheduled("r"));

  int once = 0;
  n->scheduleOnce([&](float) { ++once; }, 0.3f, "once");
  frames({0.2f});
  EXPECT_EQ(once, 0);
  frames({0.2f, 0.2f, 1.0f});
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(SchedulerTest, UnschedulingAndReschedulingInsideCallbacksIsSafe) {
  Node* a = live();
  Node* b = live();
  std::vector<std::string> calls;
  // a's timer stops itself after two firings and also stops b's timer.
  int aCount = 0;
  a->schedule(
      [&](float) {
        calls.push_back("a");
        if (++aCount == 2) {
          a->unschedule("a");
          b->unschedule("b");
        }
      },
      0.1f, "a");
  b->schedule([&](float) { calls.push_back("b"); }, 0.1f, "b");
  frames({0.1f, 0.35f});  // the long frame would fire a three times
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_FALSE(a->isScheduled("a"));
  EXPECT_FALSE(b->isScheduled("b"));

  // A callback that schedules its own key again: the new timer starts next
  // frame, the old one never fires again.
  calls.clear();
  Node* c = live();
  c->schedule(
      [&](float) {
        calls.push_back("old");
        c->schedule([&](float) { calls.push_back("new"); }, 0.1f, "k");
      },
      0.1f, "k");
  frames({0.1f, 0.1f, 0.1f});
  EXPECT_EQ(calls, (std::vector<std::string>{"old", "new", "new"}));

  // A callback that removes its own node from the tree.
  Node* d = live();
  int dCount = 0;
  d->schedule(
      [&](float) {
        ++dCount;
        d->removeFromParent();
      },
      0, "bye");
  frames({0.1f, 0.1f});
  EXPECT_EQ(dCount, 1);
}

TEST_F(SchedulerTest, PauseStopsOnlyThatNodeAndTimersRunOnlyInTheRunningScene) {
  Node* parent = live();
  Node* child = Node::create();
  parent->addChild(child);
  int p = 0, c = 0;
  parent->schedule([&](float) { ++p; }, 0, "p");
  child->schedule([&](float) { ++c; }, 0, "c");
  parent->pause();
  frames({0.1f, 0.1f});
  EXPECT_EQ(p, 0);
  EXPECT_EQ(c, 2);
  parent->resume();
  frames({0.1f});
  EXPECT_EQ(p, 1);

  // A paused interval timer does not gather time meanwhile.
  int t = 0;
  parent->schedule([&](float) { ++t; }, 0.3f, "t");
  frames({0.2f});
  parent->pause();
  frames({5.0f});
  parent->resume();
  EXPECT_EQ(t, 0);
  frames({0.1f});
  EXPECT_EQ(t, 1);

  // Out of the scene: no firing; back in: firing again.
  int off = 0;
  Node* loose = Node::create();
  loose->retain();
  loose->schedule([&](float) { ++off; }, 0, "off");
  frames({0.1f});
  EXPECT_EQ(off, 0);
  scene->addChild(loose);
  frames({0.1f});
  EXPECT_EQ(off, 1);
  loose->removeFromParentAndCleanup(false);
  frames({0.1f});
  EXPECT_EQ(off, 1);
  EXPECT_TRUE(loose->isScheduled("off"));
  scene->addChild(loose);
  frames({0.1f});
  EXPECT_EQ(off, 2);
  loose->removeFromParent();  // with cleanup: the timer is gone for good
  EXPECT_FALSE(loose->isScheduled("off"));
  loose->release();
}

TEST_F(SchedulerTest, APausedSubtreeHoldsEveryNodeBelowItButTheOnesThatRunWhilePaused) {
  // root > a > b, root > overlay (runs while paused) > c, and d added to b
  // while the tree is paused. Each node counts its frames and moves.
  Node* root = live();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* overlay = Node::create();
  Node* c = Node::create();
  root->addChild(a);
  a->addChild(b);
  root->addChild(overlay);
  overlay->addChild(c);
  overlay->setRunsWhileTreePaused(true);
  std::vector<Node*> all = {root, a, b, overlay, c};
  std::vector<int> ticks(6, 0);
  auto count = [&](Node* n, size_t i) { n->schedule([&ticks, i](float) { ++ticks[i]; }, 0, "count"); };
  for (size_t i = 0; i < all.size(); ++i) {
    count(all[i], i);
    all[i]->runAction(engine::MoveBy::create(1.0f, engine::Vec2(100, 0)));
  }
  frames({0.25f});
  root->pauseSubtree();
  Node* d = Node::create();
  b->addChild(d);
  count(d, 5);
  d->runAction(engine::MoveBy::create(1.0f, engine::Vec2(100, 0)));
  frames({0.25f, 0.25f});
  EXPECT_EQ(ticks, (std::vector<int>{1, 1, 1, 3, 3, 0}));
  for (Node* n : {root, a, b}) EXPECT_FLOAT_EQ(n->getPositionX(), 25.0f);
  for (Node* n : {overlay, c}) EXPECT_FLOAT_EQ(n->getPositionX(), 75.0f);
  EXPECT_FLOAT_EQ(d->getPositionX(), 0.0f);

  // A node's own pause is its own business: resuming the subtree leaves it.
  a->pause();
  root->resumeSubtree();
  frames({0.25f});
  EXPECT_EQ(ticks, (std::vector<int>{2, 1, 2, 4, 4, 1}));
  EXPECT_FLOAT_EQ(root->getPositionX(), 50.0f);  // carried on from 25
  EXPECT_FLOAT_EQ(a->getPositionX(), 25.0f);
  EXPECT_FLOAT_EQ(d->getPositionX(), 25.0f);
  a->resume();

  // Moving a node out of a paused subtree frees it; a destroyed paused
  // subtree leaves nothing held.
  root->pauseSubtree();
  b->retain();
  b->removeFromParentAndCleanup(false);
  scene->addChild(b);
  b->release();
  frames({0.25f});
  EXPECT_EQ(ticks[2], 3);
  EXPECT_EQ(ticks[0], 2);
  root->removeFromParent();
  frames({0.25f});
  EXPECT_EQ(ticks[2], 4);
}

TEST_F(SchedulerTest, TimersFireInTheOrderTheyWereScheduled) {
  Node* a = live();
  Node* b = live();
  std::vector<std::string> order;
  b->schedule([&](float) { order.push_back("b1"); }, 0, "1");
  a->schedule([&](float) { order.push_back("a1"); }, 0, "1");
  b->schedule([&](float) { order.push_back("b2"); }, 0, "2");
  frames({0.1f, 0.1f});
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "b2", "b1", "a1", "b2"}));
}

TEST_F(SchedulerTest, ADestroyedNodeTakesItsTimersWithIt) {
  int fired = 0;
  {
    Node* n = Node::create();
    n->schedule([&](float) { ++fired; }, 0, "x");
    scene->addChild(n);
    frames({0.1f});
    n->removeFromParent();
  }
  frames({0.1f, 0.1f});
  EXPECT_EQ(fired, 1);
}

}  // namespace
