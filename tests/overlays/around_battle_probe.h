#pragma once
// What the pause overlay, game-over overlay and deal-screen tests share: a
// game fixture with a scripted host (yes to everything until told
// otherwise), a main-mode battle started on the saved wave, and a finger
// that taps a part of the screen where the player would see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "host/host_bridge.h"
#include "overlays/battle_hud.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace flaktest {

class AroundBattleTest : public HostedGameFixture {
 protected:
  AroundBattleTest() : HostedGameFixture(3) {}

  void runScene(engine::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->runWithScene(scene);
    runFrames(1);
  }

  // Sets up main-mode wave n (n = 1 starts a new run) and starts its battle.
  mainModeLayer* startBattle(int wave) {
    gm().toLevel(wave);
    engine::Scene* scene = mainModeLayer::scene();
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    engine::Director::getInstance()->runWithScene(scene);
    runFrames(1);
    battle = layerOf<mainModeLayer>();
    hud = BattleHud::of(battle);
    return battle;
  }

  // The first child of the running scene of type T.
  template <class T>
  static T* layerOf() {
    return runningLayer<T>();
  }

  template <class T>
  static std::vector<T*> childrenOf(const engine::Node* parent) {
    std::vector<T*> out;
    if (!parent) return out;
    for (engine::Node* n : parent->getChildren())
      if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    return out;
  }

  // Runs frames until the fade is over and the running scene holds a T.
  template <class T>
  T* waitForScreen(float seconds = 1.5f) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (!engine::Director::getInstance()->isInTransition())
        if (T* l = layerOf<T>()) return l;
      runFrames(1);
    }
    return nullptr;
  }

  void key(engine::KeyCode k, bool pressed) { engine::Director::getInstance()->injectKey(k, pressed); }

  mainModeLayer* battle = nullptr;
  BattleHud* hud = nullptr;
};

}  // namespace flaktest
