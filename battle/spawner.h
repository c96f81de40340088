#pragma once
// The spawner's plan for one run of its timer: where the next helicopters
// come in, one alone or (one draw in eight) a formation of three. The battle
// layer adds a helicopter at each point (addTargetInBox2d).
//
// Draws engine::gameRand() exactly as the battle always has: the formation roll first,
// then the height, so a seeded run meets the same helicopters.
#include <array>

#include "engine/types.h"

class Spawner {
 public:
  static constexpr int kFormation = 3;

  // The band the helicopters come in at, in points of the battle layer.
  struct Band {
    engine::Size win;             // the window
    int bottom = 0;               // 1.5 barrel heights above the barrel's pivot
    int top = 0;                  // the mode's spawnBandTop
    float barrelRotation = 0.0f;  // degrees; a barrel turned far moves a lone one up
  };

  struct Plan {
    int count = 0;  // 1 or kFormation
    std::array<engine::Vec2, kFormation> at{};
  };

  // The next spawn for `band`; every point is just left of the window.
  static Plan next(const Band& band);
};
