#pragma once
// The deal screen between two main-mode waves: the run's dollars buy a
// higher maximum life, a life refill and a chain of four cannon upgrades.
// It also shows the dollar balance, may offer to double the last wave's
// earnings for watching an ad, and leads on to the next wave, the main
// menu, the shop or sharing. Every purchase is saved at once.
#include <array>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/placements.h"

class weaponDealLayer : public engine::LayerColor {
 public:
  static constexpr int kDeals = 6;

  // A scene holding one deal screen (the main-mode wave clock opens it).
  static engine::Scene* scene();
  static weaponDealLayer* create();
  [[nodiscard]] bool init() override;
  ~weaponDealLayer() override;  // "weaponDealLayer dealloc"
  // The window changed size: every part goes where a fresh screen puts it.
  void onFrameResize(const engine::Size& win) override;

  // --- building ------------------------------------------------------------
  void setupAll();
  void initDeals();
  void initPrices();
  void initLabels();
  void showDollars();

  // --- deals -----------------------------------------------------------------
  // The price of deal n now, in dollars.
  static int dealPrice(int n);
  // Whether deal n may be bought now; lifeRatio is the threshold of deal 0
  // (0.6 at opening, 0.5 after a purchase).
  static bool dealOffered(int n, double lifeRatio);
  // Whether the upgrade of deal n (2..5) is owned.
  static bool dealOwned(int n);
  // Buys the deal whose index is the sender's tag.
  void handleDeal(engine::Node* sender);
  // Re-evaluates the deals after a purchase (disables only).
  void checkDeals();
  void updateDollars();

  // --- double earnings ---------------------------------------------------------
  void showDoubleCoins();
  void actionDoubleCoins(engine::Node* sender);

  // --- buttons and keys ----------------------------------------------------------
  void actionContinue(engine::Node* sender);
  void actionMenu(engine::Node* sender);
  void actionShop(engine::Node* sender);
  void actionShare(engine::Node* sender);
  void actionNod(engine::Node* sender);
  void onKeyPressed(engine::KeyCode key);
  void onKeyReleased(engine::KeyCode key);

  // --- members ---------------------------------------------------------------------
  engine::ListenerHandle<engine::EventListenerKeyboard> keyListener;
  std::array<engine::MenuItemToggle*, kDeals> dealItems{};
  std::array<engine::MenuItemLabel*, kDeals> priceItems{};
  engine::Menu* dealMenu = nullptr;
  engine::Label* dollarsLabel = nullptr;
  int doubleCoinMenus = 0;  // double-earnings menus added so far

 protected:
  weaponDealLayer() = default;

 private:
  void leaveFor(engine::Scene* next);
  engine::Placements placements;
};
