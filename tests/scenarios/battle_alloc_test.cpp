// Steady battle frames (bodies flying, falling and syncing, nothing created
// or removed, no label changing) allocate nothing: the sweep and collision
// lists are reused, and the HUD formats text only when a value changes.
#include <algorithm>

#include "battle/pilot.h"
#include "engine/audio.h"
#include "engine/sprite.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/counting_new.h"

namespace flaktest {
namespace {

class BattleAlloc : public BattleScenario {};

TEST_F(BattleAlloc, SteadyFramesOfABusyBattleAllocateNothing) {
  toWave(1);  // helicopters that never fire
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  for (int i = 0; i < 12; ++i) layer->addTargetInBox2d(engine::Vec2(60.0f + 25 * i, 250.0f + 30 * (i % 6)));
  for (int i = 0; i < 6; ++i) layer->addPilotAtPosition(engine::Vec2(150.0f + 100 * i, 500));
  layer->addWreck(engine::Vec2(600, 450), 10);
  layer->addWreck(engine::Vec2(700, 500), -20);
  // Past the first clock second, so no label changes in the counted frames.
  runFrames(62);
  const size_t bodyCount = layer->world()->GetBodyCount();
  EXPECT_EQ(newCallsDuring([this] { runFrames(45); }), 0);
  EXPECT_EQ(layer->world()->GetBodyCount(), bodyCount)
      << "the frames were meant to create and remove nothing";
  EXPECT_EQ(layer->timeLeft, 59);
}

TEST_F(BattleAlloc, SustainedHitsFlashTheCannonFromItsOwnColourEachTimeAndAllocateNothing) {
  toWave(2);
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  runFrames(2);
  layer->flash();  // the flash actions are made once, at the first hit
  runFrames(1);
  engine::Color3B darkest(255, 255, 255);
  // A hit every 3 frames (faster than a flash lasts) for two seconds.
  // Counted over the hits themselves: the frames between them change the
  // clock label, which makes its text.
  long allocations = 0;
  for (int hit = 0; hit < 40; ++hit) {
    allocations += newCallsDuring([&] { layer->flash(); });
    for (int f = 0; f < 3; ++f) {
      runFrames(1);
      for (engine::Sprite* s : {layer->cannonBase.get(), layer->cannonBarrel.get()})
        darkest = engine::Color3B(std::min(darkest.r, s->getColor().r), 0, 0);
    }
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GE(darkest.r, 225) << "the flash compounded";
  EXPECT_EQ(layer->cannonBase->getNumberOfRunningActions(), 1u);
  runSeconds(0.5f);
  EXPECT_EQ(layer->cannonBase->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(layer->cannonBarrel->getColor(), engine::Color3B(255, 255, 255));
}

TEST_F(BattleAlloc, WreckPiecesPilotsAndSoundsOfAKillAreReusedAndAllocateNothing) {
  toWave(1);
  ASSERT_NE(start(), nullptr);
  stopSpawner();
  runFrames(2);
  // Every wreck picture loaded, whichever pieces the kills below draw.
  for (const char* picture : {"wreck1.png", "wreck2.png", "wreck3.png", "wreck4.png", "wreck5.png"})
    ASSERT_TRUE(engine::TextureCache::instance().addImage(picture));
  // The first wreck and pilot make their sprites; the pieces blacken, fall
  // and are cleared, the pilot leaves after its six seconds.
  layer->addWreck(engine::Vec2(600, 450), 10);
  layer->addPilotAtPosition(engine::Vec2(300, 500));
  runSeconds(7.0f);
  ASSERT_EQ(count(tagWreck), 0);
  ASSERT_EQ(count(tagPilot), 0);

  // The next pilot is the same sprites on new bodies, whole and jointed.
  EXPECT_EQ(newCallsDuring([this] { layer->addPilotAtPosition(engine::Vec2(400, 500)); }), 0);
  ASSERT_EQ(layer->pilotCount, 2);
  const Pilot* pilot = layer->pilotSlots[1];
  ASSERT_NE(pilot, nullptr);
  EXPECT_TRUE(pilot->isJointed());
  EXPECT_EQ(count(tagPilot), 1);
  EXPECT_EQ(count(tagRiderHead), 1);
  EXPECT_EQ(bodies(tagRiderLegRight).size(), 1u);
  for (Box2DSprite* part : pilot->getParts()) {
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->owner, pilot);
    EXPECT_TRUE(part->isVisible());
  }

  // A kill's wreck takes those pieces back, white again and blackening anew.
  EXPECT_EQ(newCallsDuring([this] { layer->addWreck(engine::Vec2(500, 450), -20); }), 0);
  const std::vector<engine::Node*> pieces = withTag(tagWreck);
  ASSERT_EQ(pieces.size(), 3u);
  for (engine::Node* p : pieces) EXPECT_EQ(p->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(bodies(tagWreck).size(), 3u);
  runSeconds(1.2f);
  for (engine::Node* p : pieces) EXPECT_EQ(p->getColor(), engine::Color3B(0, 0, 0));

  // Sounds by name, a long one among them, recorded as the backend heard them.
  engine::Audio* audio = engine::Audio::getInstance();
  audio->playEffect("audio/littleexpose.mp3");
  audio->playEffect("audio/gun.mp3");
  const int before = played("littleexpose.mp3");
  EXPECT_EQ(newCallsDuring([&] {
              for (int i = 0; i < 200; ++i)
                audio->playEffect(i % 2 ? "audio/littleexpose.mp3" : "audio/gun.mp3");
            }),
            0);
  EXPECT_EQ(played("littleexpose.mp3"), before + 100);
}

}  // namespace
}  // namespace flaktest
