#include "shell/ad_time_layer.h"

#include "engine/director.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"

namespace {
constexpr const char* kShowMeKey = "adTimeLayer.showMe";
constexpr const char* kClockItKey = "adTimeLayer.clockIt";
// The host gets a moment to say whether it has an interstitial before the
// card shows, and the card stays about a second before handing over.
constexpr float kDecisionDelay = 0.1f;
constexpr float kHandOverDelay = 1.1f;
}  // namespace

adTimeLayer* adTimeLayer::create() { return engine::make(new adTimeLayer()); }

bool adTimeLayer::init() {
  if (!LayerColor::initWithColor(engine::Color4B(0, 0, 0, 255))) return false;

  engine::Sprite* notice = engine::Sprite::create(GameManager::localeImage("adtime.png"));
  placements.add(
      notice, [](engine::Node& n, const engine::Size& win) { n.setPosition(win.width / 2, win.height / 2); });
  addChild(notice);

  schedule([this](float dt) { showMe(dt); }, kDecisionDelay, kShowMeKey);
  schedule([this](float dt) { clockIt(dt); }, kHandOverDelay, kClockItKey);
  setVisible(false);
  return true;
}

adTimeLayer::~adTimeLayer() = default;

void adTimeLayer::onFrameResize(const engine::Size& win) {
  LayerColor::onFrameResize(win);
  placements.apply(win);
}

void adTimeLayer::showMe(float) {
  unschedule(kShowMeKey);
  if (geneADJNI(AdCode::InterstitialReady) != 0) {
    setVisible(true);
    return;
  }
  // No interstitial to show: go quietly, and ask for none.
  unschedule(kClockItKey);
  removeFromParentAndCleanup(true);  // may free this; nothing follows
}

void adTimeLayer::clockIt(float) {
  unschedule(kClockItKey);
  removeFromParentAndCleanup(true);  // may free this; only a free call follows
  geneADJNI(AdCode::ShowInterstitial);
}
