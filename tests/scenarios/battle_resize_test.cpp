// A window resized in the middle of a wave (a phone turned, a page gone
// fullscreen): the battle goes on where it was. Every body keeps its place
// and the barrel its angle, while what the battle derives from the width
// (the ground's edge, the cannon at the middle, the sweep's margins, the
// spawn point) follows the new width at once.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "autoplay/autoplay.h"
#include "battle/layout.h"
#include "engine/game_random.h"
#include "engine/view.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"
#include "tests/support/layout_probe.h"

namespace {

struct Resize {
  int fromW, fromH, toW, toH;
};
void PrintTo(const Resize& r, std::ostream* os) {
  *os << r.fromW << "x" << r.fromH << " to " << r.toW << "x" << r.toH;
}

class BattleResizeTest : public flaktest::BattleScenario, public ::testing::WithParamInterface<Resize> {
 protected:
  void SetUp() override {
    flaktest::BattleScenario::SetUp();
    const Resize r = GetParam();
    backend().setFrameSize(r.fromW, r.fromH);
    engine::Director::getInstance()->setOpenGLView(
        engine::View::createWithFrameSize("flak", float(r.fromW), float(r.fromH)));
  }

  // Where the ground's edge ends (points).
  float groundEnd() const {
    float x = 0;
    for (b2Fixture* f = BattleAccess::physics(*layer).ground()->GetFixtureList(); f; f = f->GetNext()) {
      const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
      x = std::max({x, edge->m_vertex1.x, edge->m_vertex2.x});
    }
    return x * PTM_RATIO;
  }
};

TEST_P(BattleResizeTest, MidWaveTheBodiesStayTheCannonKeepsItsAimAndTheEdgesFollow) {
  engine::seedGameRand(19);
  toWave(3);
  ASSERT_NE(start(), nullptr);
  Autoplay player;  // fires, aims and uses props as a player would
  auto moving = [this] {
    int n = 0;
    for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody;
    return n;
  };
  for (int f = 0; f < 60 * 20 && (f < 60 * 6 || count(tagHelicopter) < 1 || moving() < 4); ++f) {
    player.update();
    runFrames(1);
  }
  ASSERT_GE(count(tagHelicopter), 1) << "no wave to resize in";
  ASSERT_GE(moving(), 4) << "no wave to resize in";
  const float aim = layer->snapshot().barrelRotation;
  struct Place {
    b2Vec2 at;
    float angle;
  };
  std::map<b2Body*, Place> before;
  for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext())
    if (physics::spriteOf(b)) before[b] = Place{b->GetPosition(), b->GetAngle()};

  const Resize r = GetParam();
  flaktest::resizeWindow(backend(), r.toW, r.toH);
  const float w = engine::Director::getInstance()->getWinSize().width;
  ASSERT_NE(w, float(r.fromW) / (float(r.fromH) / 640.0f)) << "the test needs another width";

  // The bodies stay where they were; the cannon and its shield go to the
  // new middle, its barrel keeping its angle.
  for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext()) {
    engine::Node* sprite = physics::spriteOf(b);
    if (!sprite) continue;
    const int tag = physics::tagOf(b);
    if (tag == tagCannon || tag == tagShield) {
      EXPECT_NEAR(b->GetPosition().x * PTM_RATIO, 0.5f * w, 0.01f) << "tag " << tag;
      continue;
    }
    ASSERT_EQ(before.count(b), 1u);
    EXPECT_EQ(b->GetPosition(), before[b].at) << "tag " << tag;
    EXPECT_EQ(b->GetAngle(), before[b].angle) << "tag " << tag;
  }
  EXPECT_EQ(layer->snapshot().barrelRotation, aim);
  EXPECT_NEAR(layer->snapshot().cannonBase.x, 0.5f * w, 0.01f);
  EXPECT_NEAR(layer->snapshot().barrel.x, 0.5f * w - 1, 0.01f);
  EXPECT_NEAR(groundEnd(), w, 0.01f);
  EXPECT_EQ(layer->winSize().width, w);
  EXPECT_EQ(BattleAccess::physics(*layer).winSize().width, w);

  // After the next frame step nothing but a pilot (who is never swept) lies
  // past the new side margins, and the wave plays on.
  std::set<engine::Node*> seen;
  for (engine::Node* n : withTag(tagHelicopter)) seen.insert(n);
  runFrames(1);
  const float margin = float(static_cast<int>(w * layout::kHelicopterWidth * 0.5 + 10));
  for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext()) {
    const int tag = physics::tagOf(b);
    if (tag < 0 || isPilotTag(tag)) continue;
    EXPECT_LE(b->GetPosition().x * PTM_RATIO, w + margin) << "tag " << tag;
    EXPECT_GE(b->GetPosition().x * PTM_RATIO, -margin) << "tag " << tag;
  }
  // The next helicopters come in just off the left edge, as far out as
  // the new width puts them.
  const float spawnX = float(static_cast<int>(w * -layout::kHelicopterWidth * 0.5));
  int arrivals = 0;
  for (int f = 0; f < 60 * 8 && arrivals < 2; ++f) {
    runFrames(1);
    for (engine::Node* n : withTag(tagHelicopter)) {
      if (!seen.insert(n).second) continue;
      ++arrivals;
      // Seen after the step of the frame it came in: one frame of flight.
      float vx = 0;
      for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext())
        if (physics::spriteOf(b) == n) vx = b->GetLinearVelocity().x;
      // A formation's middle one starts 16 points further in.
      const float flown = n->getPositionX() - vx * PTM_RATIO / 60.0f;
      EXPECT_LT(std::min(std::fabs(flown - spawnX), std::fabs(flown - spawnX - 16)), 1.0f)
          << "came in at " << flown << " for a spawn point at " << spawnX;
    }
  }
  EXPECT_GE(arrivals, 1);
  EXPECT_GE(layer->snapshot().cannonLife, 1) << "the battle should still be running";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BattleResizeTest,
                         ::testing::Values(Resize{2560, 1080, 1024, 768},  // 21:9 to 4:3: narrower
                                           Resize{1024, 768, 2560, 1080},  // and back
                                           Resize{412, 915, 915, 412}),    // portrait turned
                         [](const auto& info) {
                           const Resize& r = info.param;
                           return std::to_string(r.fromW) + "x" + std::to_string(r.fromH) + "_to_" +
                                  std::to_string(r.toW) + "x" + std::to_string(r.toH);
                         });

}  // namespace
