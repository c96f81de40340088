#include "bench/bench_scenes.h"

#include "bench/battle_load.h"
#include "bench/bench_engine.h"
#include "bench/engine_scene.h"
#include "engine/director.h"
#include "engine/layer.h"

namespace flakbench {

std::vector<std::string> sceneNames() { return {"engine", "battle"}; }

bool startScene(const std::string& name, BenchEngine& eng) {
  if (name == "engine") {
    engine::Scene* scene = buildEngineScene();
    if (!scene) return false;
    engine::Director::getInstance()->runWithScene(scene);
    eng.frames(240);
    return true;
  }
  if (name == "battle") {
    if (!buildBattleScene(1.0)) return false;
    // Two simulated seconds at the load: every kind of body has been made
    // and destroyed, the effects have run.
    for (int i = 0; i < 120; ++i) {
      topUpBattleScene();
      eng.frame();
    }
    return true;
  }
  return false;
}

void betweenFrames(const std::string& name) {
  if (name == "battle") topUpBattleScene();
}

}  // namespace flakbench
