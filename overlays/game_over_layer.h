#pragma once
// The full-screen overlay that ends a battle: when the cannon's life runs
// out in either mode, and when the last main-mode wave is cleared. It shows
// the result picture, the score, an animated headline and the button row
// (restart, main menu, shop, share); after a lost main-mode wave a key press
// may offer a revive, which continues the same battle with full life.
//
// The battle layer creates it, calls setParams once and adds it as its own
// child; it lives until the scene is replaced or a revive removes it. The
// saved run it reads, the music and its ad requests are the battle's
// context's.
#include <functional>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/placements.h"
#include "rules/game_context.h"

class BattleLayer;

class GameOverLayer : public engine::LayerColor {
 public:
  // `context`: the battle's (kept as a copy).
  static GameOverLayer* create(const GameContext& context);
  [[nodiscard]] bool init() override;
  ~GameOverLayer() override;  // "GameOverLayer dealloc"
  // The window changed size: the overlay stays up, laid out again.
  void onFrameResize(const engine::Size& win) override;

  // The score text, the mode (seconds >= 1: a challenge battle) and the
  // battle a revive continues (null: no revive).
  void setParams(int score, int seconds, BattleLayer* layer);

  // The result picture, score label, headline and button row of a complete
  // run (no restart) or of a lost battle.
  void showResult(bool complete);
  // The button row.
  void displayGameOverMenu(bool complete);
  // Offers the revive button when there is a battle to revive and the host
  // has a rewarded ad for it.
  void displayReviveMenu();

  // --- button actions -------------------------------------------------------
  void actionRestart(engine::Node* sender);
  void actionMenu(engine::Node* sender);
  void actionShop(engine::Node* sender);
  void actionShare(engine::Node* sender);
  void actionRevive(engine::Node* sender);

  // --- keys -------------------------------------------------------------------
  void onKeyPressed(engine::KeyCode key);
  void onKeyReleased(engine::KeyCode key);

  // --- fields ------------------------------------------------------------------
  BattleLayer* gameLayer = nullptr;  // not owned; null: no revive
  // Called when the player takes the revive (after the host's ad request),
  // just before the overlay goes; whoever builds the overlay for a battle
  // sets it to continue that battle. Empty: nobody is told.
  std::function<void()> onRevive;
  engine::Label* scoreLabel = nullptr;
  bool challengeMode = false;
  engine::ListenerHandle<engine::EventListenerKeyboard> keyListener;

  // --- parts (read by tests; children of the overlay) ---------------------------
  engine::Sprite* resultPicture = nullptr;
  engine::Label* headline = nullptr;
  engine::Menu* gameOverMenu = nullptr;
  int reviveMenus = 0;  // revive menus added so far

 protected:
  explicit GameOverLayer(const GameContext& context) : context_(context) {}

 private:
  void leaveFor(engine::Scene* next);
  bool shownComplete_ = false;
  engine::Placements placements;
  const GameContext context_;
};
