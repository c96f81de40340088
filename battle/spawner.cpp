#include "battle/spawner.h"

#include <cmath>
#include <cstdlib>

#include "battle/layout.h"
#include "engine/game_random.h"

Spawner::Plan Spawner::next(const Band& band) {
  Plan plan;
  const float H = band.win.height;
  const int r = engine::gameRand() % 8;
  const int minY = band.bottom;
  const int maxY = band.top;
  const int x = static_cast<int>(band.win.width * -layout::kHelicopterWidth * 0.5);
  if (r == 3) {
    const int top = static_cast<int>(maxY - 0.26 * H);
    // A window too short for the band gives no room to draw from: the
    // formation then starts at the band's bottom.
    const int y0 = top - minY >= 1 ? engine::gameRand() % (top - minY) + minY : minY;
    plan.count = kFormation;
    plan.at[0] = engine::Vec2(float(x), float(y0));
    plan.at[1] = engine::Vec2(float(x + 16), float(y0 + 0.13 * H));
    plan.at[2] = engine::Vec2(float(x), float(y0 + 0.26 * H));
  } else {
    const int half = (maxY - minY) / 2;
    int y = half >= 1 ? engine::gameRand() % half + minY : minY;
    // An upside-down band (its top below its bottom) has no upper half to
    // move to; the helicopter stays at the bottom rather than go lower.
    if (half > 0 && std::fabs(band.barrelRotation) > 50.0f) y += half;
    plan.count = 1;
    plan.at[0] = engine::Vec2(float(x), float(y));
  }
  return plan;
}
