/*
 * Slides a container inside a moving parent and checks where its children land in world space.
 * Each child is added with a ratio and an offset, and its expected world position is the parent's
 * shift times the ratio, plus the offset.
 */
#include "engine/parallax.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "engine/layer.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {
namespace {

using engine::Vec2;

::testing::AssertionResult near(Vec2 got, Vec2 want) {
  // A NaN coordinate fails both comparisons, so it is reported as a mismatch.
  if (std::fabs(got.x - want.x) < 1e-3f && std::fabs(got.y - want.y) < 1e-3f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.x << ", " << got.y << ") want (" << want.x << ", " << want.y << ")";
}

TEST_F(EngineFixture, ParallaxChildrenMoveByTheirRatioOfTheContainersWorldMove) {
  engine::Scene* scene = engine::Scene::create();
  engine::Layer* strip = engine::Layer::create();  // moved like a paged shop strip
  scene->addChild(strip);
  engine::ParallaxNode* overlay = engine::ParallaxNode::create();
  strip->addChild(overlay);
  engine::Node* fixed = engine::Node::create();
  engine::Node* half = engine::Node::create();
  engine::Node* full = engine::Node::create();
  overlay->addChild(fixed, 0, Vec2(0, 0), Vec2(50, 60));
  overlay->addChild(half, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
  overlay->addChild(full, 1, Vec2(1, 1), Vec2(10, 0));
  engine::Director::getInstance()->runWithScene(scene);

  // At x = -360 the children belong at 50, -180 and -350. The jump from -720 to 125 also catches
  // errors that build up between moves.
  for (float x : {0.0f, -360.0f, -720.0f, 125.0f}) {
    strip->setPosition(x, 0);
    runFrames(1);
    EXPECT_TRUE(near(fixed->convertToWorldSpace(Vec2()), Vec2(50, 60))) << x;
    EXPECT_TRUE(near(half->convertToWorldSpace(Vec2()), Vec2(x / 2, 0))) << x;
    EXPECT_TRUE(near(full->convertToWorldSpace(Vec2()), Vec2(x + 10, 0))) << x;
  }

  // Removing a child drops it from the container's bookkeeping too.
  overlay->removeChild(half);
  // Removal starting from the child must work as well as removal through the container, with
  // another frame run afterwards.
  full->removeFromParent();
  strip->setPosition(-100, 0);
  runFrames(1);
  EXPECT_EQ(overlay->getChildrenCount(), 1u);
  EXPECT_TRUE(near(fixed->convertToWorldSpace(Vec2()), Vec2(50, 60)));
}

}  // namespace
}  // namespace flaktest
