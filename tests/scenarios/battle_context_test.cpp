// A whole battle on a context of the test's own: the main battle's layer,
// world and HUD built on it, played through a kill and the frame's save,
// paused and resumed, then lost.
// The shared rule book and saved progress hold other values all along, so a
// part of the battle that still reached them would show (or spend, or save)
// the wrong ones; the host is a recording one that must hear nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/background_layer.h"
#include "battle/helicopter.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "host/host_codes.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/battle_access.h"
#include "tests/support/game_fixture.h"
#include "tests/support/own_context.h"
#include "tests/support/scripted_host.h"

namespace flaktest {
namespace {

constexpr size_t kCoinsOffset = 56;

class BattleOnItsOwnContext : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine::seedGameRand(1);
    GameState::setSaveObserver([this](const GameState& s) { saved.push_back(&s); });
  }
  void TearDown() override {
    GameState::setSaveObserver(nullptr);
    GameFixture::TearDown();
  }

  // The coins field of the profile in `dir` (-1 when there is none).
  static int profileCoins(const std::string& dir) {
    ProfileBytes p;
    std::ifstream in(dir + "/profiledata", std::ios::binary);
    p.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return p.bytes.size() == 188 ? p.get32(kCoinsOffset) : -1;
  }

  ScriptedHost host;
  ScopedHostOverride hostOverride{&host};
  std::vector<const GameState*> saved;  // every state a save wrote, in order
  // Outlives TearDown: the battle's last calls (leaving the scene) still
  // go through it.
  OwnContext own;
};

TEST_F(BattleOnItsOwnContext, PlaysAKillAndSavesItThroughTheContextAlone) {
  // The shared objects, holding what a battle that read them would show:
  // another wave, a pause, the bare debug sky, other coins.
  GameManager* sharedRules = GameManager::sharedGameManager();
  GameState* shared = GameState::sharedGameState();
  sharedRules->toLevel(1);
  sharedRules->toLevel(5);
  sharedRules->debugMode = true;
  sharedRules->paused = true;
  shared->coins = 4321;
  ASSERT_TRUE(shared->save());
  const std::vector<uint8_t> sharedProfile = readProfile();

  // The context's own saved progress lives in a folder of its own, which
  // it locks as a game does.
  const std::string ownDir = tempDir() + "/own";
  std::filesystem::create_directories(ownDir);
  backend().setWritableDir(ownDir);
  own.state().readData();
  backend().setWritableDir(tempDir());
  own.manager().toLevel(1);
  own.manager().toLevel(2);     // kill reward 2
  own.manager().paused = true;  // left over: a battle always starts unpaused
  own.state().coins = 10;
  saved.clear();

  engine::Scene* scene = mainModeLayer::scene(own.context());
  ASSERT_NE(scene, nullptr);
  engine::Director::getInstance()->runWithScene(scene);
  mainModeLayer* layer = layerOf<mainModeLayer>(scene);
  BattleHud* hud = BattleHud::of(layer);
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(hud, nullptr);
  runFrames(1);
  layer->unschedule("gameLogic");  // the test's own helicopter only

  EXPECT_FALSE(own.manager().paused);
  EXPECT_TRUE(sharedRules->paused);
  EXPECT_NE(BattleAccess::background(*layer)->backgroundPicture, nullptr)
      << "the debug sky is the shared rule book's";
  EXPECT_EQ(layer->snapshot().cannonLife, own.state().life);
  EXPECT_EQ(layer->run().killReward(), 2);
  EXPECT_EQ(own.adRequests, std::vector<int>{static_cast<int>(AdCode::BattleStarts)});
  EXPECT_EQ(hud->coinsLabel->getString(), "10");

  // One helicopter, followed with a finger (the cannon fires while held)
  // until it comes down.
  Helicopter* heli = layer->addTargetInBox2d(engine::Vec2(330, 330));
  ASSERT_NE(heli, nullptr);
  EXPECT_EQ(heli->wave(), 2);
  touchDown(0, heli->getPosition());
  for (int f = 0; f < 8 * 60 && layer->snapshot().kills == 0; ++f) {
    if (heli->getParent()) touchMove(0, heli->getPosition() + engine::Vec2(0, 10));
    runFrames(1);
  }
  touchUp(0, engine::Vec2(0, 0));
  ASSERT_EQ(layer->snapshot().kills, 1) << "no kill in 8 seconds";
  runFrames(3);

  // The kill was paid to the context's progress, saved to its folder and
  // shown from it.
  EXPECT_EQ(layer->snapshot().waveScore, 2);
  EXPECT_EQ(own.state().coins, 12);
  EXPECT_EQ(profileCoins(ownDir), 12);
  EXPECT_EQ(hud->coinsLabel->getString(), "12");
  ASSERT_FALSE(saved.empty()) << "the kill's frame saves";
  for (const GameState* s : saved) EXPECT_EQ(s, &own.state()) << "a save of another state";

  // A pause and its overlay's resume: the flag, the wave shown and the
  // overlay's ad request are the context's too.
  hud->actionPause(nullptr);
  EXPECT_TRUE(own.manager().paused);
  PauseLayer* pause = hud->pauseOverlay.get();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->waveLabel->getString(), "WAVE 2");
  EXPECT_EQ(own.adRequests.back(), static_cast<int>(AdCode::ScreenOpens));
  pause->actionResume(nullptr);
  EXPECT_FALSE(own.manager().paused);
  EXPECT_TRUE(sharedRules->paused);
  runFrames(1);

  // The battle lost: the game-over overlay reads the context's run, starts
  // the context's menu music and asks for its ads through the context.
  own.adRequests.clear();
  layer->loseBattle();
  runFrames(1);
  bool overlay = false;
  for (engine::Node* n : layer->getChildren()) overlay = overlay || dynamic_cast<GameOverLayer*>(n);
  EXPECT_TRUE(overlay);
  const std::vector<int> gameOverAsks = {static_cast<int>(AdCode::OfferScreenOpens),
                                         static_cast<int>(AdCode::InterstitialWanted),
                                         static_cast<int>(AdCode::ScreenOpens)};
  ASSERT_GE(own.adRequests.size(), gameOverAsks.size());
  EXPECT_EQ(std::vector<int>(own.adRequests.begin(), own.adRequests.begin() + 3), gameOverAsks);
  EXPECT_TRUE(own.manager().menuMusicPlaying);
  EXPECT_FALSE(sharedRules->menuMusicPlaying);

  // The shared objects are as they were, and nothing asked the host.
  EXPECT_EQ(shared->coins, 4321);
  EXPECT_EQ(shared->level, 5);
  EXPECT_TRUE(sharedRules->debugMode);
  EXPECT_EQ(readProfile(), sharedProfile);
  EXPECT_TRUE(host.calls.empty()) << host.calls.size() << " calls, the first " << host.calls[0].method;
}

// The debug sky follows the context's rule book both ways, whatever the
// shared one says: bare sky and no darkening with it on, the picture with it off.
TEST_F(BattleOnItsOwnContext, TheDebugSkyIsTheContextsRuleBooks) {
  for (const bool debug : {true, false}) {
    GameManager::sharedGameManager()->debugMode = !debug;
    own.manager().toLevel(1);
    own.manager().debugMode = debug;
    engine::Scene* scene = mainModeLayer::scene(own.context());
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->runWithScene(scene);
    runFrames(1);
    BackgroundLayer* sky = BattleAccess::background(*layerOf<mainModeLayer>(scene));
    EXPECT_EQ(sky->getChildren().empty(), debug) << "debug " << debug;
    sky->blackIt();  // a kill's darkening
    if (debug) {
      EXPECT_EQ(sky->backgroundPicture, nullptr);
    } else {
      ASSERT_NE(sky->backgroundPicture, nullptr);
      EXPECT_GT(sky->backgroundPicture->getNumberOfRunningActions(), 0u);
    }
  }
}

}  // namespace
}  // namespace flaktest
