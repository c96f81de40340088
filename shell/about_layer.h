#pragma once
// The About screen: share, more games and back to the menu, the legal
// links, the logo and icon, and the version line with the one-letter
// channel code. Landscape and portrait windows get the same content with a
// different layout (showMenu / showMenuP); the layout is data, applied at
// the build and again whenever the window changes size (or turns).
#include <string>

#include "engine/event.h"
#include "engine/layer.h"
#include "engine/placements.h"
#include "rules/version.h"

class AboutLayer : public engine::Layer {
 public:
  static constexpr const char* kVersion = kGameVersion;

  // A scene holding one About layer (the main menu's About button).
  static engine::Scene* scene();
  static AboutLayer* create();
  // The same screen as a build of another version type would show it
  // (which buttons appear and the channel letter depend on it).
  static AboutLayer* createForVerType(int verType);
  [[nodiscard]] bool init() override;
  ~AboutLayer() override;  // removes both listeners
  void onFrameResize(const engine::Size& win) override;

  // The channel letter of this build's version type.
  static char getVendorCh();
  // Channel letter of any version type: "BTAOGHSQFMNV" for 1..12, 'X' else.
  static char channelLetter(int verType);
  // "Version 3.63-G" for type 5.
  static std::string versionLine(int verType);

  void actionShare(engine::Node* sender);
  void actionMore(engine::Node* sender);
  void actionMainMenu(engine::Node* sender);
  void actionUser(engine::Node* sender);
  void actionPrivacy(engine::Node* sender);
  void actionPolicy(engine::Node* sender);

  // The version type this screen was built for.
  int verType = 5;

 protected:
  AboutLayer() = default;

 private:
  // Where the parts go: the only differences between the two layouts.
  struct Layout {
    float columnSpacing;  // between the big buttons
    float menuY;
    float linkY;
    float logoY;
  };
  // Where the parts go on a landscape (W > H) and a portrait window.
  static Layout showMenu(const engine::Size& win);
  static Layout showMenuP(const engine::Size& win);
  static Layout layoutFor(const engine::Size& win);
  void showContent();
  engine::Placements placements;
  void backToMenu();

  engine::ListenerHandle<engine::EventListenerTouchOneByOne> touchListener;
  engine::ListenerHandle<engine::EventListenerKeyboard> keyListener;
};
