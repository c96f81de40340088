#include "overlays/main_mode_hud.h"

#include "battle/main_mode_layer.h"

// The battle names no HUD, so its scene (layer and HUD) is built here.
engine::Scene* mainModeLayer::scene() { return makeScene<mainModeLayer, mainModeHud>(); }

mainModeHud* mainModeHud::create() { return engine::make(new mainModeHud()); }

const BattleHud::Style& mainModeHud::style() const {
  static constexpr Style kStyle{"%7d", 24, 24, 1.4f, false};
  return kStyle;
}
