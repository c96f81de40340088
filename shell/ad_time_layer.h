#pragma once
// The black notice card shown for about a second before the host puts up a
// full-screen interstitial. Made only by GameManager::showITWrapper, which
// adds it to the calling screen at z-order 100; from then on it runs itself:
// hidden at first, at 0.1 s it asks the host whether an interstitial is
// ready (AdCode::InterstitialReady) and either shows itself or goes away; at
// 1.1 s it removes itself and asks the host to show the advertisement
// (AdCode::ShowInterstitial). If its parent leaves the screen first, its
// timers go with it and nothing is asked.
#include "engine/layer.h"
#include "engine/placements.h"

class adTimeLayer : public engine::LayerColor {
 public:
  static adTimeLayer* create();
  [[nodiscard]] bool init() override;
  ~adTimeLayer() override;
  void onFrameResize(const engine::Size& win) override;  // the card stays centred

  // The visibility decision, run once at 0.1 s.
  void showMe(float dt);
  // The hand-over to the advertisement, run once at 1.1 s; the layer is gone
  // afterwards.
  void clockIt(float dt);

 protected:
  adTimeLayer() = default;

 private:
  engine::Placements placements;
};
