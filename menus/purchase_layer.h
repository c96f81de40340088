#pragma once
// The shop. Eight product boards sit side by side on a strip (the layer
// itself moves); the middle one is full size and its neighbours shrink.
// The player drags the strip or slides along the dot row. Fixed on screen,
// in an overlay that cancels the layer's movement: the frame, the coin
// balance, the page dots, the button back to the menu, the read-only prop
// panel and, when the host offers it, the free-coins button.
#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/parallax.h"
#include "engine/placements.h"
#include "engine/sprite.h"

class PurchaseBoardLayer;
class ZoomButton;

class PurchaseLayer : public engine::Layer {
 public:
  static constexpr int kPages = 8;
  static constexpr float kPageWidth = 360.0f;
  static constexpr int kProps = 4;
  static constexpr int kFreeCoins = 500;
  static constexpr int kBoardZ = 100;

  // A scene holding a new shop; callers fade to it in 0.5 s.
  static engine::Scene* scene();
  static PurchaseLayer* create();
  [[nodiscard]] bool init() override;
  ~PurchaseLayer() override;  // "PurchaseLayer dealloc"
  // The window changed size: the fixed parts and the boards are laid out
  // again; the strip stays on its page.
  void onFrameResize(const engine::Size& win) override;

  // --- building ------------------------------------------------------------
  void showMenu();
  void showCoins();
  void showDots();
  void addAllProducts();
  void showPropMenu();
  // Offers the free-coins button when the host has a reward for it.
  void showMoreCoins();

  // --- refreshing ----------------------------------------------------------
  void updateAllBoards();  // coin balance and prop counts
  void updatePropMenu();   // the four prop counts

  // --- actions -------------------------------------------------------------
  void actionMenu(engine::Node* sender);
  void actionChapter(engine::Node* sender);  // a page dot; page = its tag
  void actionMoreCoins(engine::Node* sender);

  void update(float dt) override;

  // Touch handlers (the listener calls these).
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onTouchCancelled(engine::Touch* touch);

  // The page whose marker is lit (the highest, 0 when none).
  int currentPage() const;

  // --- state (read by tests) -------------------------------------------------
  engine::Vec2 lastTouch{-1, -1};
  float pagePositions[kPages] = {};
  engine::ParallaxNode* overlay = nullptr;
  engine::Vec2 targetPosition;
  engine::Sprite* pageMarkers[kPages] = {};
  ZoomButton* dotButtons[kPages] = {};
  engine::Rect dotStrip;
  bool scrubbing = false;
  int scrubTarget = 0;
  int scrubStart = 0;
  // The dot a strip touch came down on (-1: between dots), and whether that
  // touch has moved since. The dots take no touches themselves, so that a
  // slide may start on one; a touch that comes down on a dot and lifts
  // without moving is that dot's tap.
  int pressedDot = -1;
  bool scrubMoved = false;
  PurchaseBoardLayer* boards[kPages] = {};
  engine::Label* coinsLabel = nullptr;
  // The shop's frame: the window's width, or its height on a window wider
  // than the frame's shape; the coin board reads its corner.
  engine::Sprite* frame = nullptr;
  int touchId = -1;
  engine::Label* propCountLabels[kProps] = {};

 protected:
  PurchaseLayer() = default;

 private:
  void showMarker(int page);
  void moveToPage(int page, float duration);
  void backToMenu();
  float dotWidth() const;
  int dotUnder(engine::Vec2 screenPoint) const;  // -1 when on no dot
  void releasePressedDot();
  // Adds a part fixed on screen; `at` gives its place for a window, at the
  // build and after every resize.
  void addFixed(engine::Node* node, int z, std::function<engine::Vec2(const engine::Size&)> at);
  engine::Placements placements;

  engine::ListenerHandle<engine::EventListenerTouchOneByOne> touchListener;
  engine::ListenerHandle<engine::EventListenerKeyboard> keyListener;
};
