// A paused battle is frozen as a whole: the shield and its fade, falling
// stones, blackening wrecks, pilots, particles and pop-ups stay exactly where
// they were under the overlay, whichever way the pause came, and the battle
// carries on from the same point when it resumes.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/particle.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "tests/scenarios/battle_scenario.h"

namespace flaktest {
namespace {

// What the player sees of one node, and of a particle system its particles.
struct Look {
  const engine::Node* node;
  engine::Vec2 position;
  float rotation, scaleX, scaleY;
  int opacity;
  engine::Color3B color;
  bool visible;
  std::vector<float> particles;  // x, y, life of each
  bool operator==(const Look& o) const {
    return node == o.node && position.x == o.position.x && position.y == o.position.y &&
           rotation == o.rotation && scaleX == o.scaleX && scaleY == o.scaleY && opacity == o.opacity &&
           color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && visible == o.visible &&
           particles == o.particles;
  }
};

// Every node of the subtree but the overlays, which keep running.
void lookAt(const engine::Node* n, std::vector<Look>& out) {
  if (n->runsWhileTreePaused()) return;
  Look look{n,
            n->getPosition(),
            n->getRotation(),
            n->getScaleX(),
            n->getScaleY(),
            n->getOpacity(),
            n->getDisplayedColor(),
            n->isVisible(),
            {}};
  if (auto* ps = dynamic_cast<const engine::ParticleSystem*>(n)) {
    for (const auto& p : ps->particles())
      look.particles.insert(look.particles.end(), {p.pos.x, p.pos.y, p.timeToLive});
  }
  out.push_back(look);
  for (const engine::Node* c : n->getChildren()) lookAt(c, out);
}

class BattlePause : public BattleScenario {
 protected:
  std::vector<Look> battleLook() const {
    std::vector<Look> out;
    lookAt(layer, out);
    lookAt(hud, out);
    return out;
  }
  // A battle with something of every kind in motion: the shield fading in,
  // stones falling, wrecks blackening, pilots falling, explosions and smoke,
  // a pop-up growing.
  void busyBattle() {
    toWave(1);
    ASSERT_NE(start(), nullptr);
    stopSpawner();
    layer->addWreck(engine::Vec2(600, 450), 10);
    layer->addPilotAtPosition(engine::Vec2(300, 500));
    layer->playEmitter(engine::Vec2(500, 400));
    layer->smokeAt(engine::Vec2(450, 300));
    layer->fallStones();
    layer->shieldProtect();
    hud->ChangeScore(engine::Vec2(400, 400), 0, 100);
    runFrames(6);
  }
};

TEST_F(BattlePause, EveryWayOfPausingFreezesTheWholeBattleAndResumingCarriesOn) {
  struct Route {
    const char* name;
    std::function<void()> pause;
    std::function<void()> resume;
  };
  const Route routes[] = {
      {"pause button", [this] { hud->actionPause(nullptr); },
       [this] { hud->pauseOverlay->actionResume(nullptr); }},
      {"back key", [this] { pressBack(); }, [this] { pressBack(); }},
      {"return from the background",
       [this] {
         gm().resumedFromBackground = true;
         runFrames(1);
       },
       [this] { hud->removePause(); }},
      {"game-over overlay", [this] { layer->openGameOver(0, 0, layer); },
       [this] {
         layer->continueGame();
         hud->removePause();
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    busyBattle();
    if (HasFatalFailure()) return;
    const float shieldOpacity = layer->snapshot().shieldOpacity;
    route.pause();
    runFrames(1);
    const std::vector<Look> paused = battleLook();
    runSeconds(6.0f);  // longer than the shield lasts
    EXPECT_TRUE(battleLook() == paused) << "something of the battle moved under the overlay";
    EXPECT_TRUE(layer->snapshot().shieldShown);

    route.resume();
    ASSERT_FALSE(gm().paused);
    runFrames(1);
    EXPECT_FALSE(battleLook() == paused);
    // The shield fades in from where it stopped and lasts its five seconds
    // of battle time in all.
    EXPECT_GT(layer->snapshot().shieldOpacity, shieldOpacity);
    runSeconds(4.7f);
    EXPECT_TRUE(layer->snapshot().shieldShown);
    runSeconds(0.3f);
    EXPECT_FALSE(layer->snapshot().shieldShown);
  }
}

}  // namespace
}  // namespace flaktest
