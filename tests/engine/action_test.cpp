// Actions: durations, start values read at start, composition (sequence,
// spawn, repeat), easing, tags, stopping, and call-backs that change the
// tree while an action runs.
#include "engine/action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class ActionTest : public flaktest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    node = Node::create();
    scene->addChild(node);
  }
  void step(float dt, int n = 1) {
    for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(dt);
  }
  Scene* scene = nullptr;
  Node* node = nullptr;
};

TEST_F(ActionTest, ToActionsReachTheirTargetInTheirDurationAndStopThere) {
  node->setPosition(10, 10);
  node->runAction(MoveTo::create(0.5f, Vec2(110, 60)));
  step(1.0f / 60, 15);
  EXPECT_NEAR(node->getPositionX(), 60, 0.01f);
  EXPECT_NEAR(node->getPositionY(), 35, 0.01f);
  step(1.0f / 60, 15);  // thirty frames of 1/60 s make the half second
  EXPECT_EQ(node->getPosition(), Vec2(110, 60));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  struct Case {
    const char* name;
    RefPtr<FiniteTimeAction> action;  // kept past the frames that drain the pool
    std::function<bool()> arrived;
  } cases[] = {
      {"scale-to", ScaleTo::create(0.2f, 2, 3),
       [&] { return node->getScaleX() == 2 && node->getScaleY() == 3; }},
      {"scale-by", ScaleBy::create(0.2f, 2),
       [&] { return node->getScaleX() == 4 && node->getScaleY() == 6; }},
      {"fade-to", FadeTo::create(0.2f, 100), [&] { return node->getOpacity() == 100; }},
      {"fade-out", FadeOut::create(0.2f), [&] { return node->getOpacity() == 0; }},
      {"fade-in", FadeIn::create(0.2f), [&] { return node->getOpacity() == 255; }},
      {"tint-to", TintTo::create(0.2f, 10, 20, 30), [&] { return node->getColor() == Color3B(10, 20, 30); }},
      {"tint-by", TintBy::create(0.2f, 100, -50, 300),
       [&] { return node->getColor() == Color3B(110, 0, 255); }},
      {"rotate-to", RotateTo::create(0.2f, 90), [&] { return node->getRotation() == 90; }},
      {"rotate-by", RotateBy::create(0.2f, -30), [&] { return node->getRotation() == 60; }},
      {"move-by", MoveBy::create(0.2f, Vec2(-10, 5)), [&] { return node->getPosition() == Vec2(100, 65); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    node->runAction(c.action.get());
    step(0.1f);
    EXPECT_FALSE(c.arrived());
    step(0.1f);
    EXPECT_TRUE(c.arrived());
  }
}

TEST_F(ActionTest, RotateToTakesTheShortWayRound) {
  node->setRotation(350);
  node->runAction(RotateTo::create(1.0f, 10));
  step(0.5f);
  EXPECT_NEAR(std::fmod(node->getRotation() + 360, 360.0f), 0, 1e-3f);
  step(0.5f);
  EXPECT_NEAR(node->getRotation(), 10, 1e-3f);
}

TEST_F(ActionTest, SequenceStepsReadTheirStartWhenTheyStartAndInstantsRunOnce) {
  std::vector<std::string> log;
  node->setPosition(0, 0);
  auto* seq = Sequence::create({
      MoveTo::create(0.2f, Vec2(100, 0)),
      CallFunc::create([&] { log.push_back("half at " + std::to_string(int(node->getPositionX()))); }),
      // A move-by that starts from wherever the first move left the node.
      MoveBy::create(0.2f, Vec2(0, 50)),
      CallFuncN::create([&](Node* n) { log.push_back(n == node ? "end with node" : "wrong node"); }),
  });
  EXPECT_FLOAT_EQ(seq->getDuration(), 0.4f);
  node->runAction(seq);
  step(0.1f);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);
  step(0.15f);  // crosses the call-back: it runs, the next step begins
  EXPECT_EQ(log, (std::vector<std::string>{"half at 100"}));
  EXPECT_NEAR(node->getPositionX(), 100, 1e-3f);
  EXPECT_NEAR(node->getPositionY(), 12.5f, 1e-3f);
  step(0.1f, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"half at 100", "end with node"}));
  EXPECT_EQ(node->getPosition(), Vec2(100, 50));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  // One long frame runs every remaining step, each instant exactly once.
  int calls = 0;
  node->runAction(Sequence::create({CallFunc::create([&] { ++calls; }), DelayTime::create(0.1f),
                                    CallFunc::create([&] { ++calls; }), CallFunc::create([&] { ++calls; })}));
  step(5.0f);
  step(1.0f);
  EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestMember) {
  node->setPosition(0, 0);
  int done = 0;
  auto* spawn = Spawn::create(
      {MoveTo::create(0.2f, Vec2(20, 0)), FadeTo::create(0.6f, 0), CallFunc::create([&] { ++done; })});
  EXPECT_FLOAT_EQ(spawn->getDuration(), 0.6f);
  node->runAction(Sequence::create({spawn, CallFunc::create([&] { done += 10; })}));
  step(0.1f);
  EXPECT_EQ(done, 1);  // the instant member runs at the start, once
  step(0.2f);
  EXPECT_EQ(node->getPosition(), Vec2(20, 0));  // the short member is finished
  EXPECT_EQ(done, 1);
  step(0.2f);
  EXPECT_EQ(done, 1);
  step(0.1f);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(done, 11);
}

TEST_F(ActionTest, EaseInBendsTimeAndKeepsTheEnds) {
  node->setPosition(0, 0);
  node->runAction(EaseIn::create(MoveTo::create(1.0f, Vec2(100, 0)), 2.0f));
  step(0.5f);
  EXPECT_NEAR(node->getPositionX(), 25, 1e-3f);
  step(0.5f);
  EXPECT_EQ(node->getPositionX(), 100);

  node->runAction(EaseOut::create(MoveTo::create(1.0f, Vec2(200, 0)), 2.0f));
  step(0.25f);
  EXPECT_NEAR(node->getPositionX(), 150, 1e-3f);  // sqrt(0.25) of the way
}

TEST_F(ActionTest, StoppingLeavesTheNodeWhereItWasAndTagsSelect) {
  node->setPosition(0, 0);
  Action* move = MoveTo::create(1.0f, Vec2(100, 0));
  move->setTag(1);
  Action* fade = FadeOut::create(1.0f);
  fade->setTag(2);
  node->runAction(move);
  node->runAction(fade);
  EXPECT_EQ(node->getActionByTag(1), move);
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  step(0.5f);
  node->stopActionByTag(1);
  EXPECT_EQ(node->getActionByTag(1), nullptr);
  step(0.25f);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);  // stayed where the move left it
  EXPECT_NEAR(node->getOpacity(), 64, 1);        // the fade goes on

  node->stopAction(fade);
  const uint8_t op = node->getOpacity();
  step(0.5f);
  EXPECT_EQ(node->getOpacity(), op);

  node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  node->runAction(RotateBy::create(1.0f, 10));
  node->stopAllActions();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  step(1.0f);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);
  EXPECT_EQ(node->getRotation(), 0);

  // An action object runs on one node at a time.
  Action* shared = DelayTime::create(1.0f);
  node->runAction(shared);
  Node* other = Node::create();
  scene->addChild(other);
  EXPECT_EQ(other->runAction(shared), nullptr);
  EXPECT_TRUE(logged("action.refused"));
  EXPECT_NE(other->runAction(shared->clone()), nullptr);
}

TEST_F(ActionTest, PausedOrOffSceneNodesHoldTheirActions) {
  node->setPosition(0, 0);
  node->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
  node->pause();
  step(0.5f);
  EXPECT_EQ(node->getPositionX(), 0);
  node->resume();
  step(0.5f);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);

  // A node not yet in the scene reads its start value when the action is
  // run, and only moves once it is in the running scene.
  RefPtr<Node> later(Node::create());
  later->setPosition(10, 0);
  later->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  step(0.5f);
  EXPECT_EQ(later->getPositionX(), 10);
  scene->addChild(later.get());
  step(0.5f);
  EXPECT_NEAR(later->getPositionX(), 15, 1e-3f);
}

TEST_F(ActionTest, RepeatsCountRoundsAndRepeatForeverKeepsTheOvershoot) {
  int rounds = 0;
  node->runAction(
      Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; })}), 3));
  step(0.05f, 5);  // 0.25 s
  EXPECT_EQ(rounds, 2);
  step(1.0f);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  node->setRotation(0);
  node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
  step(0.75f);
  step(0.5f);  // 1.25 s: one round done, a quarter into the next
  EXPECT_NEAR(node->getRotation(), 112.5f, 1e-2f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, CallbacksMayStopActionsOrRemoveTheNode) {
  // A call-back that stops every action of its node: the sequence ends
  // there and its later steps never run.
  int after = 0;
  node->runAction(Sequence::create(
      {CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
  step(0.1f);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  // RemoveSelf in the middle of a sequence: the node leaves and is freed,
  // the rest of the sequence is dropped with it.
  struct Counted : Node {
    int* deaths = nullptr;
    ~Counted() override { ++*deaths; }
  };
  int deaths = 0;
  auto* n = new Counted();
  EXPECT_TRUE(n->init());
  n->deaths = &deaths;
  n->autorelease();
  scene->addChild(n);
  step(0.1f);  // the pool lets go; the scene holds it alone
  n->runAction(
      Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
  step(0.2f);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionTest, ClonesAreIndependentCopies) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  b->setPosition(100, 0);
  auto* seq = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), Hide::create()});
  a->runAction(seq);
  b->runAction(seq->clone());
  step(0.5f);
  EXPECT_EQ(a->getPosition(), Vec2(10, 0));
  EXPECT_EQ(b->getPosition(), Vec2(110, 0));
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
}

}  // namespace

namespace {

// Tints round each channel half away from zero and clamp it to a byte, as
// std::lround would, including a value just under a half.
TEST_F(ActionTest, TintsRoundLikeLroundAndClampToAByte) {
  auto want = [](float from, float to, float t) {
    const float v = from + (to - from) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  const float justUnderHalf = std::nextafter(0.5f, 0.0f);
  const std::vector<float> times = {0.0f, justUnderHalf, 0.5f, 0.25f, 0.75f, 0.3f, 1.0f / 3, 0.999f, 1.0f};
  // Channels all their own, grey to grey (a channel that goes the way of
  // the one before it shares its sum), and pairs of the two.
  const std::pair<Color3B, Color3B> tints[] = {{{0, 255, 100}, {1, 0, 201}},
                                               {{255, 255, 255}, {0, 0, 0}},
                                               {{40, 40, 200}, {220, 220, 10}},
                                               {{7, 90, 90}, {250, 3, 3}},
                                               {{60, 60, 60}, {60, 61, 60}}};
  for (const auto& [from, to] : tints)
    for (float t : times) {
      node->setColor(from);
      TintTo* tint = TintTo::create(1, to.r, to.g, to.b);
      tint->startWithTarget(node);
      tint->update(t);
      EXPECT_EQ(node->getColor(),
                Color3B(want(from.r, to.r, t), want(from.g, to.g, t), want(from.b, to.b, t)))
          << "t " << t << " to " << int(to.r) << "," << int(to.g) << "," << int(to.b);
      tint->stop();
    }
  for (float t : times) {
    for (int step = 0; step <= 255; step += 15) {
      node->setColor(Color3B(uint8_t(step), 0, 0));
      TintTo* tint = TintTo::create(1, uint8_t(255 - step), 0, 0);
      tint->startWithTarget(node);
      tint->update(t);
      EXPECT_EQ(node->getColor().r, want(float(step), float(255 - step), t)) << "t " << t << " from " << step;
      tint->stop();
    }
  }
  // Below 0 and above 255 clamp.
  node->setColor(Color3B(10, 250, 0));
  TintBy* by = TintBy::create(1, -20, 20, -5);
  by->startWithTarget(node);
  by->update(1);
  EXPECT_EQ(node->getColor(), Color3B(0, 255, 0));
  by->update(0.25f);
  EXPECT_EQ(node->getColor(), Color3B(5, 255, 0));
  by->stop();
}

}  // namespace
