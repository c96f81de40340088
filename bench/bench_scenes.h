#pragma once
// The scenes the benchmarks draw, by name, so that the render and
// allocation programs can run each of them: "engine" (bench/engine_scene.h)
// and, where the battle is built, the battle at peak load.
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace flakbench {

std::vector<std::string> sceneNames();
// An autoreleased scene ready to run, or nullptr (unknown name, or its
// pictures are missing).
engine::Scene* buildScene(const std::string& name);
// Frames to run before measuring, so pools, lists and textures are warm.
int warmFrames(const std::string& name);

}  // namespace flakbench
