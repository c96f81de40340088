#pragma once
// The scenes the benchmarks draw, by name, so that the render and
// allocation programs can run each of them: "engine" (bench/engine_scene.h)
// and "battle" (the battle at 1x peak load, bench/battle_load.h).
#include <string>
#include <vector>

namespace flakbench {

std::vector<std::string> sceneNames();
// Builds the scene and runs it on the director, then runs the warm-up
// frames (pools, lists and textures warm; the battle at its load). False for
// an unknown name or a scene that cannot be built (pictures missing).
bool startScene(const std::string& name, class BenchEngine& engine);
// What a scene needs between two frames (the battle's keeper); nothing for
// the others.
void betweenFrames(const std::string& name);

}  // namespace flakbench
