#include "bench/bench_scenes.h"

#include "bench/engine_scene.h"

namespace flakbench {

std::vector<std::string> sceneNames() { return {"engine"}; }

engine::Scene* buildScene(const std::string& name) {
  if (name == "engine") return buildEngineScene();
  return nullptr;
}

int warmFrames(const std::string& name) { return name == "engine" ? 240 : 240; }

}  // namespace flakbench
