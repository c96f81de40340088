#include "overlays/main_mode_hud.h"

mainModeHud* mainModeHud::create() { return engine::make(new mainModeHud()); }

const BattleHud::Style& mainModeHud::style() const {
  static constexpr Style kStyle{"%7d", 24, 24, 1.4f, false};
  return kStyle;
}
