#pragma once
// A battle on the headless backend: the run prepared (GameState/GameManager
// for a main-mode wave), the mode's scene started, frames fed at 1/60 s,
// and helpers that look at what the player would see on the battle layer.
// BattleScenario is the main mode's; BattleScenarioOf<challengeModeLayer>
// the challenge's.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_layer.h"
#include "battle/helicopter.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "host/host_bridge.h"
#include "menus/zoom_button.h"
#include "overlays/battle_hud.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace flaktest {

template <class ModeLayer>
class BattleScenarioOf : public HostedGameFixture {
 protected:
  BattleScenarioOf() : HostedGameFixture(1) {}

  // Sets up main-mode wave n (a new run for 1) before the battle starts.
  void toWave(int n) { gm().toLevel(n); }

  // Starts the battle scene and runs its first frame.
  ModeLayer* start() {
    engine::Scene* scene = ModeLayer::scene();
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    engine::Director::getInstance()->runWithScene(scene);
    layer = layerOf<ModeLayer>(scene);
    hud = BattleHud::of(layer);
    runFrames(1);
    return layer;
  }

  // Children of the battle layer with this tag.
  std::vector<engine::Node*> withTag(int tag) const {
    std::vector<engine::Node*> out;
    if (!layer) return out;
    for (engine::Node* n : layer->getChildren())
      if (n->getTag() == tag) out.push_back(n);
    return out;
  }
  int count(int tag) const { return static_cast<int>(withTag(tag).size()); }

  // Bodies of the world whose sprite has this tag, oldest first (the
  // world lists the newest first).
  std::vector<b2Body*> bodies(int tag) const {
    std::vector<b2Body*> out;
    for (b2Body* b = layer->world()->GetBodyList(); b; b = b->GetNext())
      if (physics::tagOf(b) == tag) out.insert(out.begin(), b);
    return out;
  }

  // The barrel's pivot: aiming is measured from here.
  engine::Vec2 barrel() const { return layer->snapshot().barrel; }

  // Stops the spawner so a test can place its own helicopters.
  void stopSpawner() { layer->unschedule("gameLogic"); }

  ModeLayer* layer = nullptr;
  BattleHud* hud = nullptr;
};

using BattleScenario = BattleScenarioOf<mainModeLayer>;

}  // namespace flaktest
