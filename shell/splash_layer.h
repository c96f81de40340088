#pragma once
// The first screen of every launch: a light-grey card with the start
// picture, the privacy link and the version. It applies the saved sound
// setting at once, then asks the host every 3 s whether it may go on to the
// main menu (HostQuery::SplashMayGoOn); the host can hold it for as long as it likes.
// Ten taps arm a hidden developer mode that takes effect when it leaves:
// frame statistics, 5000 coins and battles without a background picture.
#include "engine/event.h"
#include "engine/layer.h"
#include "engine/placements.h"

class splashLayer : public engine::LayerColor {
 public:
  static constexpr float kLeaveInterval = 3.0f;
  static constexpr float kSecondClockDelay = 1.0f;
  static constexpr int kHiddenModeTaps = 10;
  static constexpr int kHiddenModeCoins = 5000;

  // A scene holding one splash layer; what start-up runs first.
  static engine::Scene* scene();
  static splashLayer* create();
  [[nodiscard]] bool init() override;
  ~splashLayer() override;  // removes the touch listener
  // Lays the picture, link and version out again for the new window.
  void onFrameResize(const engine::Size& win) override;

  // Every 3 s: leave for the main menu once the host says yes.
  void clockIt(float dt);
  // Once, after 1 s: tells the host the splash is up (HostQuery::SplashShown).
  void clockIt2(float dt);
  // The "Privacy Policy" link: the page for the device language.
  void actionPrivacy(engine::Node* sender);

  // Taps on the splash screens of this process so far (not saved).
  static int tapCount();
  // Tests only: the counter as a fresh process has it.
  static void resetTapCount();

  bool hiddenModeArmed = false;

 protected:
  splashLayer() = default;

 private:
  void onTapEnded();
  engine::Placements placements;
  engine::ListenerHandle<engine::EventListenerTouchOneByOne> touchListener;
};
