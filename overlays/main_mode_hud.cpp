#include "overlays/main_mode_hud.h"

#include "battle/main_mode_layer.h"

// The battle names no HUD, so its scene (layer and HUD) is built here.
engine::Scene* mainModeLayer::scene() { return scene(sharedGameContext()); }
engine::Scene* mainModeLayer::scene(const GameContext& context) {
  return makeScene<mainModeLayer, mainModeHud>(context);
}

mainModeHud* mainModeHud::create(const GameContext& context) {
  return engine::make(new mainModeHud(context));
}

const BattleHud::Style& mainModeHud::style() const {
  static constexpr Style kStyle{"%7d", 24, 24, 1.4f, false};
  return kStyle;
}
