#pragma once
// The short black card that stands in for a rewarded video on a host that
// has none (the desktop and the web in the "rewards" ads mode): the
// advertisement notice and a bar that fills over kSeconds, over the whole
// screen; it takes every touch while it shows and then removes itself. A
// finger still down as it goes is handed to the screen below, as if it had
// landed then.
// Made by RewardStandIn, added to the running scene at kZOrder.
#include "engine/event.h"
#include "engine/layer.h"
#include "engine/placements.h"

class RewardCard : public engine::LayerColor {
 public:
  static constexpr float kSeconds = 1.5f;
  static constexpr int kZOrder = 1000;  // above every screen's own overlays

  static RewardCard* create();
  [[nodiscard]] bool init() override;
  ~RewardCard() override;  // its handle unregisters the touch listener
  // The notice stays centred and the bar spans the new width, still filling.
  void onFrameResize(const engine::Size& win) override;

 protected:
  RewardCard() = default;

 private:
  void finish();

  engine::ListenerHandle<engine::EventListenerTouchOneByOne> touchListener_;
  engine::Touch* held_ = nullptr;  // the director's, while that finger is down
  engine::Placements placements_;
};
