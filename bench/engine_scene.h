#pragma once
// The engine benchmark's scene: 500 sprites of the game's own battle
// pictures (every one moving, a share rotating, fading or ticking a timer),
// 30 TrueType labels and 6 particle systems of 75 particles each, in the
// shapes the battle uses (fire, smoke, sparks). Random placement through
// engine::gameRand() after engine::seedGameRand(seed), so every run draws the same frame.
namespace engine {
class Scene;
}

namespace flakbench {

struct EngineSceneCounts {
  int sprites = 500;
  int labels = 30;
  int particleSystems = 6;
  int particlesEach = 75;
};

// An autoreleased scene; nullptr if a picture or the font is missing.
engine::Scene* buildEngineScene(const EngineSceneCounts& counts = {}, unsigned seed = 7);

// Timer callbacks that ran since the scene was built (shows timers run).
long engineSceneTimerTicks();

}  // namespace flakbench
