#include "menus/purchase_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "host/host_bridge.h"
#include "menus/fit_to_plate.h"
#include "menus/purchase_board_layer.h"
#include "menus/zoom_button.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/screen_exit.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr int kListenerPriority = 10;
constexpr float kCoinsFontSize = 24;
constexpr int kDotFontSize = 20;
constexpr int kPropFontSize = 28;
constexpr float kSnapDuration = 0.5f;
constexpr float kSecondsPerPage = 0.5f;
constexpr float kLongestPaging = 2.0f;
// Boards shrink with their distance from the page position, to this least.
constexpr float kSmallestBoard = 0.8f;
constexpr uint8_t kPropBoardOpacity = 172;
// The Menu button's centre, in its own heights above the bottom edge, and
// the room between it and the free-coins offer above it.
constexpr float kMenuButtonY = 0.6f;
constexpr float kOfferGap = 4.0f;
// The prop panel's centre is 0.525 of its width from the window's right
// edge, so its left edge is this many of its widths from it.
constexpr float kPanelRightShare = 1.05f;
constexpr float kDotPanelGap = 6.0f;
// The frame's picture (tools/assets/ui.py, in its own points): the outer
// border, the corner brackets' reach from the picture's edges, and the top
// bar above the well.
constexpr float kFrameBorder = 14.0f;
constexpr float kFrameBracketReach = 74.0f;
constexpr float kFrameTopBar = 76.0f;
// Room between the coin board and a bracket when it sits in the top bar.
constexpr float kCoinsBracketGap = 6.0f;

// The frame fills the width where that leaves it whole, and shrinks to the
// height on a window wider than its own shape.
float frameScale(const engine::Size& picture, const engine::Size& win) {
  if (picture.width <= 0 || picture.height <= 0) return 1.0f;
  return std::min(win.width / picture.width, win.height / picture.height);
}

// The width of the prop panel's picture, for the rows laid out before it.
float propPanelWidth() {
  engine::Sprite* panel = engine::Sprite::create("prop_board.png");
  return panel ? panel->getContentSize().width : 0.0f;
}

}  // namespace

engine::Scene* PurchaseLayer::scene() { return engine::sceneWith<PurchaseLayer>("PurchaseLayer: the shop"); }

PurchaseLayer* PurchaseLayer::create() { return engine::make(new PurchaseLayer()); }

bool PurchaseLayer::init() {
  if (!Layer::init()) return false;
  GameManager::sharedGameManager()->playBgAudio(true);

  lastTouch = engine::Vec2(-1, -1);
  overlay = engine::ParallaxNode::create();
  addChild(overlay, 0);

  engine::Sprite* background = engine::Sprite::create("background_menu.png");
  background->setAnchorPoint(engine::Vec2(0, 0));
  addFixed(background, 0, [](const engine::Size&) { return engine::Vec2(0, 0); });
  frame = engine::Sprite::create("shop_board.png");
  addFixed(frame, 0, [this](const engine::Size& win) {
    frame->setScale(frameScale(frame->getContentSize(), win));
    return engine::Vec2(0.5f * win.width, 0.5f * win.height);
  });

  showMenu();
  showCoins();
  showDots();
  addAllProducts();

  setPosition(0, getPositionY());
  targetPosition = getPosition();
  showMarker(0);

  showPropMenu();
  updateAllBoards();

  targetPosition = getPosition();
  scheduleUpdate();

  geneADJNI(AdCode::OfferScreenOpens);
  geneADJNI(AdCode::ScreenOpens);

  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  auto* touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
  touch->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
  touch->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
  touch->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
  touchListener = dispatcher->listen(touch, kListenerPriority);

  auto* keys = engine::EventListenerKeyboard::create();
  // Only the host's own key brings the offer up; the player's keys move
  // the focus and press buttons.
  keys->onKeyPressed = [this](engine::KeyCode key) {
    if (key == engine::KeyCode::MENU) showMoreCoins();
  };
  keys->onKeyReleased = [this](engine::KeyCode key) {
    if (key == engine::KeyCode::BACK) backToMenu();
  };
  keyListener = dispatcher->listen(keys, kListenerPriority);
  return true;
}

PurchaseLayer::~PurchaseLayer() {
  engine::logDebug("dealloc", "PurchaseLayer dealloc");
  for (PurchaseBoardLayer*& board : boards) {
    if (board) board->release();
    board = nullptr;
  }
}

void PurchaseLayer::addFixed(engine::Node* node, int z, std::function<engine::Vec2(const engine::Size&)> at) {
  if (!node) return;
  overlay->addChild(node, z, engine::Vec2(0, 0), at(engine::Director::getInstance()->getWinSize()));
  placements.add(node,
                 [this, at](engine::Node& n, const engine::Size& win) { overlay->setOffset(&n, at(win)); });
}

void PurchaseLayer::onFrameResize(const engine::Size& win) {
  Layer::onFrameResize(win);  // the boards too
  placements.apply(win);
}

// --- building --------------------------------------------------------------------

void PurchaseLayer::showMenu() {
  ZoomButton* back = ZoomButton::initFromNormalImage3("mainNormal.png", "", GameManager::getMenuFontSize(),
                                                      [this](engine::Node* sender) { actionMenu(sender); });
  engine::Menu* menu = engine::Menu::create({back});
  menu->setName("menu");
  const engine::Size size = back ? back->getContentSize() : engine::Size();
  addFixed(menu, 0, [size](const engine::Size& win) {
    return engine::Vec2(0.01f * win.width + 0.5f * size.width, kMenuButtonY * size.height);
  });
}

void PurchaseLayer::showCoins() {
  engine::Sprite* coins = engine::Sprite::create("shop_coins.png");
  const engine::Size size = coins->getContentSize();
  // In the top-right corner; where the frame reaches the top of the window
  // the corner is its bracket's, and the board moves into the frame's top
  // bar, left of the bracket.
  auto plateAt = [this, size](const engine::Size& win) {
    const engine::Vec2 corner(win.width - 0.5f * size.width, win.height - 0.5f * size.height);
    if (!frame) return corner;
    const float k = frame->getScale();
    const float right = 0.5f * win.width + 0.5f * k * frame->getContentSize().width;
    const float top = 0.5f * win.height + 0.5f * k * frame->getContentSize().height;
    const float bracketBottom = top - k * kFrameBracketReach;
    const float bracketLeft = right - k * kFrameBracketReach;
    const engine::Rect bracket(bracketLeft, bracketBottom, k * (kFrameBracketReach - kFrameBorder),
                               k * (kFrameBracketReach - kFrameBorder));
    const bool onBracket = win.width - size.width < bracket.getMaxX() && win.width > bracket.getMinX() &&
                           win.height - size.height < bracket.getMaxY() && win.height > bracket.getMinY();
    if (!onBracket) return corner;
    return engine::Vec2(bracketLeft - kCoinsBracketGap - 0.5f * size.width,
                        top - 0.5f * k * (kFrameBorder + kFrameTopBar));
  };
  addFixed(coins, 0, plateAt);
  coinsLabel = engine::Label::createWithTTF("", kFont, kCoinsFontSize);
  coinsLabel->setColor(GameManager::getMenuFontColor());
  addFixed(coinsLabel, 0, [plateAt, size](const engine::Size& win) {
    return plateAt(win) + engine::Vec2(0.1f * size.width, 0);
  });
}

void PurchaseLayer::showDots() {
  for (int i = 0; i < kPages; ++i) {
    dotButtons[i] = ZoomButton::initFromNormalImage3("big_dot.png", "", kDotFontSize,
                                                     [this](engine::Node* sender) { actionChapter(sender); });
    if (dotButtons[i]) dotButtons[i]->setTag(i);
  }
  // The row is measured in dots, so it is laid out once they exist.
  const float dw = dotWidth();
  const float dh = dotButtons[0] ? dotButtons[0]->getContentSize().height : 0.0f;
  const float panelWidth = propPanelWidth();
  // Where the row starts (its first dot's centre) and its height.
  auto rowAt = [dw, panelWidth](const engine::Size& win) {
    float x0 = 0.5f * win.width - 5.25f * dw;
    // A narrow window moves the row left until its last dot ends short of
    // the prop panel in the bottom-right corner.
    if (GameManager::isNarrowWindow()) {
      const float panelLeft = win.width - kPanelRightShare * panelWidth;
      x0 = std::min(x0, panelLeft - kDotPanelGap - 0.5f * dw - 10.5f * dw);
    }
    return engine::Vec2(x0, 0.12f * win.height);
  };
  for (int i = 0; i < kPages; ++i) {
    auto at = [rowAt, dw, i](const engine::Size& win) {
      return rowAt(win) + engine::Vec2(1.5f * dw * static_cast<float>(i), 0);
    };
    // The dot row's own touch handling (a slide along it, or a tap on a
    // dot) is the shop's: a dot button that took the touch would keep a
    // slide that starts on it from ever reaching the strip.
    engine::Menu* dotMenu = engine::Menu::create({dotButtons[i]});
    dotMenu->setEnabled(false);
    addFixed(dotMenu, 8, at);
    pageMarkers[i] = engine::Sprite::create("small_dot.png");
    pageMarkers[i]->setVisible(false);
    addFixed(pageMarkers[i], 9, at);
  }
  showMarker(0);
  // The strip that takes a slide along the dots goes with them.
  placements.add(overlay, [this, rowAt, dw, dh](engine::Node&, const engine::Size& win) {
    const engine::Vec2 row = rowAt(win);
    dotStrip = engine::Rect(row.x - dw, row.y - 2 * dh, 12.5f * dw, 4 * dh);
  });
}

void PurchaseLayer::addAllProducts() {
  for (int n = 1; n <= kPages; ++n) {
    PurchaseBoardLayer* board = PurchaseBoardLayer::createWithProductIndex(n);
    const size_t i = static_cast<size_t>(n - 1);
    pagePositions[i] = -kPageWidth * static_cast<float>(n - 1);
    if (!board) {
      engine::logError("screen.build_failed", "PurchaseLayer: board %d could not be built", n);
      continue;
    }
    board->setPosition(kPageWidth * static_cast<float>(n - 1), 0);
    addChild(board, kBoardZ);
    board->onChosen = [this] { updateAllBoards(); };
    board->retain();  // the shop's own hold, released by its destructor
    boards[i] = board;
  }
}

void PurchaseLayer::showPropMenu() {
  engine::Sprite* panel = engine::Sprite::create("prop_board.png");
  panel->setOpacity(kPropBoardOpacity);
  const engine::Size panelSize = panel->getContentSize();
  auto panelAt = [panelSize](const engine::Size& win) {
    return engine::Vec2(win.width - 0.5f * kPanelRightShare * panelSize.width, 0.5f * panelSize.height);
  };
  addFixed(panel, 0, panelAt);

  // Only a display of what the player holds: the buttons do nothing.
  engine::Menu* props = engine::Menu::create();
  float buttonWidth = 0;
  for (int i = 0; i < kProps; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "prop%d.png", i + 1);
    ZoomButton* b = ZoomButton::initFromNormalImage3(name, "", kPropFontSize, [](engine::Node*) {});
    if (!b) continue;
    b->setTag(i);
    b->noZoom = true;
    buttonWidth = b->getContentSize().width;
    props->addChild(b);
  }
  props->alignItemsHorizontallyWithPadding(0.2f * buttonWidth);
  props->setName("props");
  auto menuAt = [panelAt](const engine::Size& win) {
    return engine::Vec2(panelAt(win).x, 0.1f * win.height);
  };
  addFixed(props, 0, menuAt);

  for (int i = 0; i < kProps; ++i) {
    const engine::Node* button = props->getChildByTag(i);
    const float dx = button ? button->getPositionX() : 0.0f;
    auto at = [panelAt, dx](const engine::Size& win) { return panelAt(win) + engine::Vec2(dx, 0); };
    addFixed(engine::Sprite::create("prop_txt_board.png"), 0, at);
    propCountLabels[i] = engine::Label::createWithTTF("", kFont, kPropFontSize);
    propCountLabels[i]->setColor(GameManager::getMenuFontColor());
    addFixed(propCountLabels[i], 0, at);
  }
  updatePropMenu();
}

void PurchaseLayer::showMoreCoins() {
  if (geneADJNI(AdCode::RewardAvailable) == 0) return;  // no reward on offer
  ZoomButton* button = ZoomButton::initFromNormalImage3(
      GameManager::localeImage("morecoins.png"), "", GameManager::getMenuFontSize(),
      [this](engine::Node* sender) { actionMoreCoins(sender); });
  if (!button) return;
  button->setName("morecoins");
  const engine::Size size = button->getContentSize();
  engine::Menu* menu = engine::Menu::create({button});
  menu->setName("morecoins");
  // Just above the Menu button, left-aligned with it, so it covers no
  // button on any width (the page dots start further right).
  const engine::Node* back = overlay->getChildByName("menu");
  const float backHeight =
      back && !back->getChildren().empty() ? back->getChildren()[0]->getContentSize().height : 0.0f;
  const float backTop = (kMenuButtonY + 0.5f) * backHeight;
  addFixed(menu, 0, [size, backTop](const engine::Size& win) {
    return engine::Vec2(0.01f * win.width + 0.5f * size.width, backTop + kOfferGap + 0.5f * size.height);
  });
}

// --- refreshing ------------------------------------------------------------------

void PurchaseLayer::updatePropMenu() {
  const GameState* gs = GameState::sharedGameState();
  // Per-run and bought counts together; summed wide so damaged counts
  // cannot overflow on the way to the label.
  const long long totals[kProps] = {static_cast<long long>(gs->stones) + gs->boughtStones,
                                    static_cast<long long>(gs->storms) + gs->boughtStorms,
                                    static_cast<long long>(gs->shields) + gs->boughtShields,
                                    static_cast<long long>(gs->restores) + gs->boughtRestores};
  for (int i = 0; i < kProps; ++i) {
    if (!propCountLabels[i]) continue;
    char text[32];
    std::snprintf(text, sizeof text, "X%lld", totals[i]);
    propCountLabels[i]->setString(text);
    fitToPlate(propCountLabels[i], plate::kPropCount);
  }
}

void PurchaseLayer::updateAllBoards() {
  if (coinsLabel) {
    char text[24];
    std::snprintf(text, sizeof text, "%d", GameState::sharedGameState()->getCoins());
    coinsLabel->setString(text);
    fitToPlate(coinsLabel, plate::kCoinBoard);
  }
  updatePropMenu();
}

// --- paging ----------------------------------------------------------------------

float PurchaseLayer::dotWidth() const {
  if (dotButtons[0]) return dotButtons[0]->getContentSize().width;
  return 0;
}

void PurchaseLayer::showMarker(int page) {
  for (int i = 0; i < kPages; ++i)
    if (pageMarkers[i]) pageMarkers[i]->setVisible(i == page);
}

int PurchaseLayer::currentPage() const {
  int page = 0;
  for (int i = 0; i < kPages; ++i)
    if (pageMarkers[i] && pageMarkers[i]->isVisible()) page = i;
  return page;
}

void PurchaseLayer::moveToPage(int page, float duration) {
  stopAllActions();
  targetPosition = engine::Vec2(pagePositions[page], getPositionY());
  runAction(engine::MoveTo::create(duration, targetPosition));
  showMarker(page);
}

void PurchaseLayer::actionChapter(engine::Node* sender) {
  if (!sender) return;
  const int page = sender->getTag();
  if (page < 0 || page >= kPages) return;
  const int from = currentPage();
  moveToPage(page, std::min(kSecondsPerPage * static_cast<float>(std::abs(from - page)), kLongestPaging));
}

void PurchaseLayer::update(float) {
  const float x = getPositionX();
  for (PurchaseBoardLayer* board : boards) {
    if (!board) continue;
    const float d = std::fabs(board->getPositionX() + x);
    board->setScale(std::max(kSmallestBoard, std::max(0.0f, kPageWidth - d) / kPageWidth));
  }
}

bool PurchaseLayer::onTouchBegan(engine::Touch* touch) {
  if (touchId != -1) return true;  // one finger at a time; others are swallowed
  touchId = touch->getId();
  const engine::Vec2 p = touch->getLocation();
  if (!dotStrip.containsPoint(p)) {
    lastTouch = p;
    scrubbing = false;
  } else {
    scrubbing = true;
    scrubStart = currentPage();
    scrubTarget = scrubStart;
    scrubMoved = false;
    pressedDot = dotUnder(p);
    if (pressedDot >= 0 && dotButtons[pressedDot]) dotButtons[pressedDot]->selected();
  }
  return true;
}

int PurchaseLayer::dotUnder(engine::Vec2 screenPoint) const {
  for (int i = 0; i < kPages; ++i) {
    const ZoomButton* dot = dotButtons[i];
    if (!dot || !dot->isVisible()) continue;
    const engine::Size s = dot->getContentSize();
    if (engine::Rect(0, 0, s.width, s.height).containsPoint(dot->convertToNodeSpace(screenPoint))) return i;
  }
  return -1;
}

void PurchaseLayer::releasePressedDot() {
  if (pressedDot >= 0 && dotButtons[pressedDot] && dotButtons[pressedDot]->isSelected())
    dotButtons[pressedDot]->unselected();
}

void PurchaseLayer::onTouchMoved(engine::Touch* touch) {
  if (touch->getId() != touchId) return;
  const engine::Vec2 p = touch->getLocation();
  if (scrubbing) {
    scrubMoved = true;
    releasePressedDot();  // a slide now, not a tap
    const float dw = dotWidth();
    const float d = p.x - dotStrip.getMinX();
    int target = scrubTarget;
    if (p.x < dotStrip.getMinX()) {
      target = 0;
    } else if (p.x > dotStrip.getMaxX()) {
      target = kPages - 1;
    } else {
      // Each dot owns the stretch from half a dot before its centre on.
      static constexpr float kStarts[kPages] = {0.5f, 2.0f, 3.5f, 5.0f, 6.5f, 8.0f, 9.5f, 11.0f};
      for (int i = kPages - 1; i >= 0; --i) {
        if (d >= kStarts[i] * dw) {
          target = i;
          break;
        }
      }
    }
    scrubTarget = std::clamp(target, 0, kPages - 1);
    showMarker(scrubTarget);
    return;
  }
  if (lastTouch.x == -1) lastTouch = p;
  targetPosition = engine::Vec2(targetPosition.x + (p.x - lastTouch.x), getPositionY());
  setPosition(targetPosition);
  lastTouch = p;
}

void PurchaseLayer::onTouchEnded(engine::Touch* touch) {
  if (touch->getId() != touchId) return;
  if (scrubbing) {
    scrubbing = false;
    releasePressedDot();
    if (!scrubMoved && pressedDot >= 0) scrubTarget = pressedDot;  // a tap on that dot
    pressedDot = -1;
    showMarker(scrubStart);
    if (dotButtons[scrubTarget]) actionChapter(dotButtons[scrubTarget]);
  } else {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float x = getPositionX();
    int best = 0;
    float bestDistance = std::min(std::fabs(x - pagePositions[0]), 100.0f * win.width);
    for (int i = 1; i < kPages; ++i) {
      const float d = std::fabs(x - pagePositions[i]);
      if (d < bestDistance) {  // strictly nearer: a tie keeps the lower page
        best = i;
        bestDistance = d;
      }
    }
    moveToPage(best, kSnapDuration);
  }
  lastTouch = engine::Vec2(-1, -1);
  touchId = -1;
}

void PurchaseLayer::onTouchCancelled(engine::Touch* touch) {
  // A cancelled finger is let go like a lifted one, so the strip settles
  // on a page and the next touch is followed again; it is no dot's tap.
  if (touch && touch->getId() == touchId) scrubMoved = true;
  onTouchEnded(touch);
}

// --- actions ---------------------------------------------------------------------

void PurchaseLayer::backToMenu() {
  if (engine::Director::getInstance()->isInTransition()) return;
  playClickEffect();
  fadeToScene(newScreen(ScreenId::Menu));
}

void PurchaseLayer::actionMenu(engine::Node*) { backToMenu(); }

void PurchaseLayer::actionMoreCoins(engine::Node* sender) {
  if (sender) sender->setVisible(false);
  geneADJNI(AdCode::RewardTaken);
  // The reward is the player's at once, whatever the host makes of it.
  GameState::sharedGameState()->incCoins(kFreeCoins);
  updateAllBoards();
}
