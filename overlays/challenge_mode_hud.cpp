#include "overlays/challenge_mode_hud.h"

#include "battle/challenge_mode_layer.h"

// The battle names no HUD, so its scene (layer and HUD) is built here.
engine::Scene* challengeModeLayer::scene() { return scene(sharedGameContext()); }
engine::Scene* challengeModeLayer::scene(const GameContext& context) {
  return makeScene<challengeModeLayer, challengeModeHud>(context);
}

challengeModeHud* challengeModeHud::create(const GameContext& context) {
  return engine::make(new challengeModeHud(context));
}

const BattleHud::Style& challengeModeHud::style() const {
  // Later money updates use the shared "%7d"; the clock starts as the
  // shared "%2d" would show 0.
  static constexpr Style kStyle{"%d", 28, 28, 1.6f, true, " 0"};
  return kStyle;
}
