#pragma once
// The translucent overlay a battle HUD puts over a paused battle: the
// "paused" picture with the wave number, a row of five buttons (resume,
// main menu, restart, shop, share) and the sound switch. Every button but
// share ends the pause, by resuming the battle or by leaving it, and clears
// GameManager::paused. The wave, the pause flag and the ad request at opening
// are the paused battle's context's.
//
// The HUD creates it, sets gameLayer, the challenge mode and onResume and adds
// it as its child; the HUD owns it through the node tree.
#include <functional>

#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/placements.h"
#include "rules/game_context.h"

class BattleLayer;

class PauseLayer : public engine::LayerColor {
 public:
  // `context`: the paused battle's (kept as a copy).
  static PauseLayer* create(const GameContext& context);
  [[nodiscard]] bool init() override;
  ~PauseLayer() override;
  // The window changed size: the overlay stays open, laid out again.
  void onFrameResize(const engine::Size& win) override;

  // The picture, the wave label and the five buttons.
  void setupAll();
  // The sound on/off toggle in the bottom-left corner.
  void showMusicButton();

  // --- button actions -------------------------------------------------------
  void actionResume(engine::Node* sender);
  void actionMenu(engine::Node* sender);
  void actionRestart(engine::Node* sender);
  void actionShop(engine::Node* sender);
  void actionShare(engine::Node* sender);
  void musicButtonTapped(engine::Node* sender);
  void actionNod(engine::Node* sender);

  // --- fields ------------------------------------------------------------------
  // The paused battle (not owned); set by the HUD right after creation.
  BattleLayer* gameLayer = nullptr;
  // Restart starts a challenge battle. Set through setChallengeMode.
  bool challengeMode = false;
  // A challenge's overlay: restart starts a challenge, and no wave number
  // shows (the saved main run's wave is not this battle's).
  void setChallengeMode(bool on);
  // Called when resume has woken the battle, just before the overlay goes;
  // the HUD sets it to turn its buttons back on. Empty: nobody is told.
  std::function<void()> onResume;

  // --- parts (read by tests; children of the overlay) ---------------------------
  engine::Label* waveLabel = nullptr;
  engine::Menu* buttonMenu = nullptr;
  engine::MenuItemToggle* musicToggle = nullptr;

 protected:
  explicit PauseLayer(const GameContext& context) : context_(context) {}

 private:
  // Leaves the battle for `next` through a 0.5 s fade (nothing when null).
  void leaveFor(engine::Scene* next);
  engine::Placements placements;
  const GameContext context_;
};
