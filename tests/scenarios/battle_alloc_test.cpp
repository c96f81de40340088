// Steady battle frames (bodies flying, falling and syncing, nothing created
// or removed, no label changing) allocate nothing: the sweep and collision
// lists are reused, and the HUD formats text only when a value changes.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "battle/particle_effect.h"
#include "battle/pilot.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/game_random.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "physics/game_world.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"
#include "tests/support/counting_new.h"

namespace flaktest {
namespace {

class BattleAlloc : public BattleScenario {
 protected:
  // Wave n under way with the spawner off.
  void startQuiet(int wave) {
    toWave(wave);
    ASSERT_NE(start(), nullptr);
    stopSpawner();
    runFrames(2);
  }
  // Every wreck picture loaded, whichever pieces the kills draw.
  static void loadWreckPictures() {
    for (const char* picture : {"wreck1.png", "wreck2.png", "wreck3.png", "wreck4.png", "wreck5.png"})
      ASSERT_TRUE(engine::TextureCache::instance().addImage(picture));
  }
  // Everything of a helicopter's look and state that a battle changes, and
  // its body's record, as text to compare.
  static std::string stateOf(Helicopter* h, b2Body* body) {
    std::ostringstream o;
    auto look = [&o](const engine::Node* n) {
      o << n->getRotation() << ' ' << n->getScaleX() << ' ' << n->getScaleY() << ' ' << int(n->getOpacity())
        << ' ' << int(n->getColor().r) << int(n->getColor().g) << int(n->getColor().b) << ' '
        << n->isVisible() << ' ' << n->getNumberOfRunningActions() << ' ' << n->getPositionX() << ','
        << n->getPositionY() << ';';
    };
    o << h->getTag() << ' ' << h->getAnchorPoint().x << ',' << h->getAnchorPoint().y << ' '
      << (h->getUserData() != nullptr) << ' ' << h->getFireTick() << ' ' << h->getLastFireTick() << ' '
      << h->getGunRotation() << ' ' << h->getRotation() << ' ' << h->getScaleX() << ' '
      << int(h->getOpacity()) << ' ' << h->isVisible() << ' ' << h->getNumberOfRunningActions()
      << " children " << h->getChildren().size() << ": ";
    for (engine::Node* c : h->getChildren()) look(c);
    const Entity* e = physics::entityOf(body);
    o << " entity " << (e ? e->kind : -99) << ' ' << (e && e->flies) << ' ' << (e && e->node == h);
    o << " velocity " << body->GetLinearVelocity().x << ',' << body->GetLinearVelocity().y << ' '
      << body->GetAngle();
    return o.str();
  }
  b2Body* bodyOf(const engine::Node* n) const {
    for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext())
      if (physics::spriteOf(b) == n) return b;
    return nullptr;
  }
};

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
  EXPECT_EQ(layer->snapshot().clock, 59);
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
      for (engine::Sprite* s : {BattleAccess::cannonBase(*layer), BattleAccess::cannonBarrel(*layer)})
        darkest = engine::Color3B(std::min(darkest.r, s->getColor().r), 0, 0);
    }
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GE(darkest.r, 225) << "the flash compounded";
  EXPECT_EQ(BattleAccess::cannonBase(*layer)->getNumberOfRunningActions(), 1u);
  runSeconds(0.5f);
  EXPECT_EQ(BattleAccess::cannonBase(*layer)->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(BattleAccess::cannonBarrel(*layer)->getColor(), engine::Color3B(255, 255, 255));
}

TEST_F(BattleAlloc, WreckPiecesPilotsAndSoundsOfAKillAreReusedAndAllocateNothing) {
  startQuiet(1);
  loadWreckPictures();
  // The first wreck and pilot make their sprites; the pieces blacken, fall
  // and are cleared, the pilot leaves after its six seconds.
  layer->addWreck(engine::Vec2(600, 450), 10);
  layer->addPilotAtPosition(engine::Vec2(300, 500));
  runSeconds(7.0f);
  ASSERT_EQ(count(tagWreck), 0);
  ASSERT_EQ(count(tagPilot), 0);

  // The next pilot is the same sprites on new bodies, whole and jointed.
  EXPECT_EQ(newCallsDuring([this] { layer->addPilotAtPosition(engine::Vec2(400, 500)); }), 0);
  ASSERT_EQ(layer->snapshot().pilotCount, 2);
  const Pilot* pilot = BattleAccess::pilot(*layer, 1);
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

// At the peak load kills cascade and a pile of falling pieces builds up
// far past what a wave has alive: up to the pool's size, every piece of it
// comes from the spares made at the start.
TEST_F(BattleAlloc, APeakLoadsPileOfWreckPiecesComesFromTheSparesAndAllocatesNothing) {
  startQuiet(8);
  loadWreckPictures();
  const int wrecks = 60;  // 180 pieces at once
  // The layer has held that many children running an action each before,
  // as a busy battle's has: the growth of its child list and of the
  // scheduler's action list is not what is counted.
  {
    std::vector<engine::RefPtr<engine::Node>> held;
    for (int i = 0; i < 3 * wrecks; ++i) {
      held.emplace_back(engine::Node::create());
      layer->addChild(held.back().get());
      held.back()->runAction(engine::DelayTime::create(1.0f));
    }
    for (auto& n : held) layer->removeChild(n.get(), true);
  }
  EXPECT_EQ(newCallsDuring([&] {
              for (int i = 0; i < wrecks; ++i)
                layer->addWreck(engine::Vec2(100.0f + float(i % 12) * 60, 300.0f + float(i / 12) * 50), 0);
            }),
            0);
  EXPECT_EQ(count(tagWreck), 3 * wrecks);
  EXPECT_EQ(bodies(tagWreck).size(), size_t(3 * wrecks));
}

TEST_F(BattleAlloc, AHelicopterComesBackFromThePoolAsANewOneAndItsArrivalAllocatesNothing) {
  startQuiet(4);  // three rank stars
  const engine::Vec2 at(300, 400);
  // A new helicopter, as the battle makes one, to compare with.
  Helicopter* fresh = nullptr;
  ASSERT_EQ(newCallsDuring([&] { fresh = layer->addTargetInBox2d(at); }), 0)
      << "the spares made at the start";
  ASSERT_NE(fresh, nullptr);
  const std::string asNew = stateOf(fresh, bodyOf(fresh));
  EXPECT_NE(asNew.find("entity 1 1 1"), std::string::npos) << asNew;

  // It flies, aims, fires, turns its rotor and is knocked over: shot down.
  runFrames(40);
  EXPECT_NE(stateOf(fresh, bodyOf(fresh)), asNew);
  bodyOf(fresh)->SetTransform(bodyOf(fresh)->GetPosition(), 1.3f);
  runFrames(2);
  ASSERT_EQ(count(tagHelicopter), 0);
  EXPECT_EQ(layer->snapshot().kills, 1);

  // The next arrival is that helicopter again, exactly as a new one.
  Helicopter* again = nullptr;
  EXPECT_EQ(newCallsDuring([&] { again = layer->addTargetInBox2d(at); }), 0);
  ASSERT_EQ(again, fresh);
  EXPECT_EQ(stateOf(again, bodyOf(again)), asNew);
  EXPECT_EQ(again->getParent(), layer);
}

TEST_F(BattleAlloc, ARocketTakesAKeptTrailMadeNewAndAllocatesNothing) {
  gs().rocketLauncher = 1;
  startQuiet(2);
  auto fire = [this] {
    BattleAccess::reload(*layer, 1000);
    layer->cannonAutoFireRocket();
  };
  fire();
  ASSERT_EQ(count(tagRocket), 1);
  auto* first = static_cast<tailSmoke*>(withTag(tagRocket)[0]->getUserData());
  ASSERT_NE(first, nullptr);
  for (int f = 0; f < 600 && count(tagRocket); ++f) runFrames(1);
  ASSERT_EQ(count(tagRocket), 0) << "the rocket never left";
  EXPECT_EQ(first->getParent(), nullptr);

  // The next rocket wears the same trail, restarted from nothing, and it
  // draws its seed from engine::gameRand() as a new trail does: once.
  engine::seedGameRand(7);
  EXPECT_EQ(newCallsDuring(fire), 0);
  const int next = engine::gameRand();
  engine::seedGameRand(7);
  (void)engine::gameRand();
  EXPECT_EQ(next, engine::gameRand());
  ASSERT_EQ(count(tagRocket), 1);
  EXPECT_EQ(withTag(tagRocket)[0]->getUserData(), first);
  EXPECT_EQ(first->getParent(), layer);
  EXPECT_TRUE(first->isActive());
  EXPECT_EQ(first->getParticleCount(), 0);
  runFrames(10);
  EXPECT_GT(first->getParticleCount(), 0);
}

TEST_F(BattleAlloc, TheFirstKillsRemainsComeFromSparesAndStonesAreUsedAgain) {
  startQuiet(1);
  loadWreckPictures();
  // The room a battle's child list and the scheduler's action list have
  // after its first seconds (the engine's lists grow to their busiest).
  {
    std::vector<engine::Node*> extra;
    for (int i = 0; i < 40; ++i) {
      extra.push_back(engine::Node::create());
      layer->addChild(extra.back());
      extra.back()->runAction(engine::DelayTime::create(1.0f));
    }
    for (engine::Node* n : extra) layer->removeChild(n, true);
    runFrames(1);
  }
  // The battle's first pilot and wreck come from what it made before it began.
  EXPECT_EQ(newCallsDuring([this] {
              layer->addPilotAtPosition(engine::Vec2(300, 500));
              layer->addWreck(engine::Vec2(600, 450), 10);
            }),
            0);
  ASSERT_EQ(layer->snapshot().pilotCount, 1);
  EXPECT_TRUE(BattleAccess::pilot(*layer, 0)->isJointed());
  EXPECT_EQ(count(tagWreck), 3);

  // Stones fall, come to rest and go; the next three are the same sprites
  // turning again. (The prop's count on the HUD is new text each time.)
  *layer->run().perRunProp(0) = 2;
  layer->fallStones();
  std::vector<engine::Node*> first = withTag(tagStone);
  ASSERT_EQ(first.size(), 3u);
  for (int f = 0; f < 900 && count(tagStone); ++f) runFrames(1);
  ASSERT_EQ(count(tagStone), 0) << "the stones never came to rest";
  layer->fallStones();
  std::vector<engine::Node*> again = withTag(tagStone);
  ASSERT_EQ(again.size(), 3u);
  std::sort(first.begin(), first.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, first);
  for (engine::Node* s : again) {
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);  // the turn to 90 degrees, again
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_EQ(bodyOf(s) != nullptr, true);
  }
}

}  // namespace
}  // namespace flaktest
