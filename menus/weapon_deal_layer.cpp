#include "menus/weapon_deal_layer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "menus/zoom_button.h"
#include "rules/clamped_sum.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/screen_exit.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr engine::Color4B kGrey{128, 128, 128, 255};
constexpr engine::Color3B kPriceColour{213, 116, 9};
constexpr engine::Color3B kLabelTint{200, 200, 200};
constexpr int kKeyPriority = 10;
constexpr float kPriceSize = 40;
constexpr float kDollarsSize = 28;
constexpr float kPricePlate = 140;  // points of a price's plate that text may fill
// The panel and the column of deal rows share this centre, so the panel
// clears the button row below it (tools/assets/SIZES.md).
constexpr float kPanelCentreShare = 0.5f;
constexpr float kPanelStretch = 1.1f;
// Gaps between the deal rows, in window widths; the rows drawn on the panel
// are as far apart as at 960 points, so a wider window keeps that gap.
constexpr float kRowGapShare = 0.01f;
constexpr float kWidestRowGap = kRowGapShare * 960;
// The double-earnings offer's room below the top edge.
constexpr float kOfferTopMargin = 2.0f;
// Deal 0 needs this much of the maximum life when the screen opens, and
// this much when the deals are checked again after a purchase.
constexpr double kOpeningLifeRatio = 0.6;
constexpr double kAfterPurchaseLifeRatio = 0.5;
// The highest max-life row a purchase may move to: row 9 of the table is a
// cannon without life.
constexpr int kTopMaxLifeLevel = GameManager::kMaxLifeRows - 1;

// Dollars and prices are shown in thousands; 64 bits so that no stored
// amount overflows on the way.
long long shown(int32_t dollars) { return static_cast<long long>(dollars) * 1000; }

void setLabelText(engine::MenuItemLabel* item, int price) {
  if (!item) return;
  if (auto* label = dynamic_cast<engine::Label*>(item->getLabel())) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", shown(price));
    label->setString(text);
    // Seven digits (the refill at max-life level 8) would spill over the
    // dollar icon beside the plate. The item is scaled, not the label: it
    // shrinks about the plate's centre, the label about its left end.
    item->setContentSize(label->getContentSize());
    item->fitToWidth(kPricePlate);
  }
}

}  // namespace

engine::Scene* weaponDealLayer::scene() {
  return engine::sceneWith<weaponDealLayer>("weaponDealLayer: the deal screen");
}

weaponDealLayer* weaponDealLayer::create() { return engine::make(new weaponDealLayer()); }

weaponDealLayer::~weaponDealLayer() { engine::logDebug("dealloc", "weaponDealLayer dealloc"); }

void weaponDealLayer::onFrameResize(const engine::Size& win) {
  LayerColor::onFrameResize(win);
  placements.apply(win);
}

bool weaponDealLayer::init() {
  if (!initWithColor(kGrey)) return false;
  GameManager::sharedGameManager()->playBgAudio(true);

  if (engine::Sprite* background = engine::Sprite::create("background_menu.png")) {
    placements.add(background, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, win.height / 2);
    });
    addChild(background);
  }
  if (engine::Sprite* ground = engine::Sprite::create("ground.png")) {
    placements.add(ground, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, n.getContentSize().height / 2);
    });
    addChild(ground);
  }
  if (engine::Sprite* cover = engine::Sprite::create("dealCover.png")) {
    placements.add(cover, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, kPanelCentreShare * win.height);
    });
    cover->setScaleY(kPanelStretch);
    addChild(cover);
  }

  setupAll();
  initDeals();
  initPrices();
  initLabels();
  showDollars();

  geneADJNI(AdCode::OfferScreenOpens);
  GameManager::sharedGameManager()->showITWrapper(1, this);
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
  keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
  keyListener = engine::Director::getInstance()->getEventDispatcher()->listen(keys, kKeyPriority);
  geneADJNI(AdCode::ScreenOpens);
  return true;
}

// --- building ------------------------------------------------------------------------

void weaponDealLayer::setupAll() {
  const int f = GameManager::getMenuFontSize();
  auto bind = [this](void (weaponDealLayer::*action)(engine::Node*)) {
    return [this, action](engine::Node* sender) { (this->*action)(sender); };
  };
  ZoomButton* next =
      ZoomButton::initFromNormalImage3("continueNormal.png", "", f, bind(&weaponDealLayer::actionContinue));
  ZoomButton* menu =
      ZoomButton::initFromNormalImage3("mainNormal.png", "", f, bind(&weaponDealLayer::actionMenu));
  ZoomButton* shop =
      ZoomButton::initFromNormalImage3("shopNormal.png", "", f, bind(&weaponDealLayer::actionShop));
  ZoomButton* share =
      ZoomButton::initFromNormalImage3("shareNormal.png", "", f, bind(&weaponDealLayer::actionShare));
  std::vector<engine::MenuItem*> items;
  for (ZoomButton* b : {next, menu, shop, share})
    if (b) items.push_back(b);
  engine::Menu* row = engine::Menu::createWithArray(items);
  if (!row) return;
  const float rowHeight = next ? next->getContentSize().height : 0;
  placements.add(row, [rowHeight](engine::Node& n, const engine::Size& win) {
    static_cast<engine::Menu&>(n).alignItemsHorizontallyWithPadding(0.03f * win.width);
    n.setPosition(win.width / 2, 0.6f * rowHeight);
  });
  row->setName("buttonMenu");
  addChild(row);
}

void weaponDealLayer::initDeals() {
  std::vector<engine::MenuItem*> items;
  for (int n = 0; n < kDeals; ++n) {
    char normal[32], pressed[32], disabled[32], checked[32];
    std::snprintf(normal, sizeof normal, "dealNormal%d.png", n);
    std::snprintf(pressed, sizeof pressed, "dealSelected%d.png", n);
    std::snprintf(disabled, sizeof disabled, "dealDisabled%d.png", n);
    std::snprintf(checked, sizeof checked, "dealChecked%d.png", n);
    ZoomButton* open = ZoomButton::initFromNormalImage2(normal, pressed, disabled, nullptr);
    ZoomButton* ticked = ZoomButton::initFromNormalImage2(checked, checked, checked, nullptr);
    engine::MenuItemToggle* toggle = nullptr;
    if (open && ticked)
      toggle = engine::MenuItemToggle::createWithCallback(
          [this](engine::Node* sender) { handleDeal(sender); }, {open, ticked});
    if (!toggle) {
      engine::logError("screen.build_failed", "weaponDealLayer: deal %d could not be built", n);
      continue;
    }
    toggle->setTag(n);
    dealItems[size_t(n)] = toggle;
    if (dealOwned(n)) {
      toggle->setSelectedIndex(1);
      toggle->setEnabled(false);
    } else if (!dealOffered(n, kOpeningLifeRatio)) {
      toggle->setEnabled(false);
    }
    items.push_back(toggle);
  }
  dealMenu = engine::Menu::createWithArray(items);
  if (!dealMenu) return;
  placements.add(dealMenu, [](engine::Node& n, const engine::Size& win) {
    static_cast<engine::Menu&>(n).alignItemsVerticallyWithPadding(
        std::min(kRowGapShare * win.width, kWidestRowGap));
    n.setPosition(win.width / 2 - 330, kPanelCentreShare * win.height);
  });
  addChild(dealMenu);
}

// The y of deal n's row on the screen (the price and label line up with it).
static float dealRowY(const engine::Menu* menu, const engine::MenuItemToggle* item) {
  return (menu ? menu->getPositionY() : 0) + (item ? item->getPositionY() : 0);
}

void weaponDealLayer::initPrices() {
  for (int n = 0; n < kDeals; ++n) {
    engine::Label* label = engine::Label::createWithTTF("", kFont, kPriceSize);
    if (!label) continue;
    label->setColor(kPriceColour);
    engine::MenuItemLabel* item =
        engine::MenuItemLabel::create(label, [this](engine::Node* sender) { actionNod(sender); });
    if (!item) continue;
    priceItems[size_t(n)] = item;
    setLabelText(item, dealPrice(n));
    engine::Menu* menu = engine::Menu::create({item});
    if (!menu) continue;
    placements.add(menu, [this, n](engine::Node& m, const engine::Size& win) {
      m.setPosition(win.width / 2 + 290, dealRowY(dealMenu, dealItems[size_t(n)]));
    });
    addChild(menu);
  }
}

void weaponDealLayer::initLabels() {
  for (int n = 0; n < kDeals; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "deal_%d.png", n + 1);
    engine::Sprite* picture = engine::Sprite::create(GameManager::localeImage(name));
    if (!picture) continue;
    picture->setAnchorPoint(engine::Vec2(0, 0.5f));
    placements.add(picture, [this, n](engine::Node& p, const engine::Size& win) {
      p.setPosition(win.width / 2 - 288, dealRowY(dealMenu, dealItems[size_t(n)]));
    });
    picture->setColor(kLabelTint);
    addChild(picture);
  }
}

void weaponDealLayer::showDollars() {
  // The counter sits on the coin plate in the top-right corner.
  engine::Size plate;
  if (engine::Sprite* coins = engine::Sprite::create("deal_coins.png")) {
    plate = coins->getContentSize();
    placements.add(coins, [plate](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width - plate.width / 2, win.height - plate.height / 2);
    });
    addChild(coins);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%lld", shown(GameState::sharedGameState()->dollars));
  dollarsLabel = engine::Label::createWithTTF(text, kFont, kDollarsSize);
  if (!dollarsLabel) return;
  dollarsLabel->setColor(GameManager::getMenuFontColor());
  placements.add(dollarsLabel, [plate](engine::Node& n, const engine::Size& win) {
    const engine::Vec2 at(win.width - plate.width / 2, win.height - plate.height / 2);
    n.setPosition(at.x + 0.1f * plate.width, at.y);
  });
  addChild(dollarsLabel);
}

// --- deals ---------------------------------------------------------------------------

int weaponDealLayer::dealPrice(int n) {
  return GameManager::sharedGameManager()->getPrice(GameState::sharedGameState()->level, n);
}

bool weaponDealLayer::dealOwned(int n) {
  const GameState* gs = GameState::sharedGameState();
  switch (n) {
    case 2:
      return gs->fastCannon != 0;
    case 3:
      return gs->doubleCannon != 0;
    case 4:
      return gs->rocketLauncher != 0;
    case 5:
      return gs->fastRocket != 0;
    default:
      return false;
  }
}

bool weaponDealLayer::dealOffered(int n, double lifeRatio) {
  const GameState* gs = GameState::sharedGameState();
  if (n < 0 || n >= kDeals || gs->dollars < dealPrice(n)) return false;
  const int maxLife = GameManager::sharedGameManager()->getMaxLife();
  switch (n) {
    case 0:
      // A damaged profile can hold a row the table does not sell from: a
      // life of 0 (row 9) cannot be compared with, and an upgrade from row
      // 8 or from outside the table would end on a cannon without life or
      // buy nothing.
      if (maxLife <= 0 || gs->maxLifeLevel < 1 || gs->maxLifeLevel >= kTopMaxLifeLevel) return false;
      return static_cast<double>(gs->life) / static_cast<double>(maxLife) >= lifeRatio;
    case 1:
      // A refill to a maximum of 0 would empty the cannon.
      return maxLife > 0;
    case 2:
      return !gs->fastCannon;
    case 3:
      return !gs->doubleCannon && gs->fastCannon;
    case 4:
      return !gs->rocketLauncher && gs->doubleCannon;
    case 5:
      return !gs->fastRocket && gs->rocketLauncher;
    default:
      return false;
  }
}

void weaponDealLayer::handleDeal(engine::Node* sender) {
  if (!sender) return;
  const int n = sender->getTag();
  if (n < 0 || n >= kDeals) {
    engine::logWarning("deal.missing", "weaponDealLayer: no deal %d", n);
    return;
  }
  GameState* gs = GameState::sharedGameState();
  GameManager* gm = GameManager::sharedGameManager();
  const int price = dealPrice(n);
  if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
  gs->dollars = addClamped(gs->dollars, -price);
  switch (n) {
    case 0:
      gs->maxLifeLevel += 1;
      setLabelText(priceItems[1], dealPrice(1));
      break;
    case 1:
      gs->life = gm->getMaxLife();
      break;
    case 2:
      gs->fastCannon = 1;
      break;
    case 3:
      gs->doubleCannon = 1;
      break;
    case 4:
      gs->rocketLauncher = 1;
      break;
    case 5:
      gs->fastRocket = 1;
      break;
    default:
      break;
  }
  gs->saveAndGoOn();
  checkDeals();
  updateDollars();
}

void weaponDealLayer::checkDeals() {
  for (int n = 0; n < kDeals; ++n) {
    engine::MenuItemToggle* item = dealItems[size_t(n)];
    // Only switches off: a deal this purchase made possible (the next
    // upgrade of the chain) waits for the next deal screen.
    if (!item || !item->isEnabled()) continue;
    if (dealOwned(n)) {
      item->setSelectedIndex(1);
      item->setEnabled(false);
    } else if (!dealOffered(n, kAfterPurchaseLifeRatio)) {
      item->setEnabled(false);
    }
  }
}

void weaponDealLayer::updateDollars() {
  if (!dollarsLabel) return;
  char text[32];
  std::snprintf(text, sizeof text, "%7lld", shown(GameState::sharedGameState()->dollars));
  dollarsLabel->setString(text);
}

// --- double earnings -------------------------------------------------------------------

void weaponDealLayer::showDoubleCoins() {
  if (geneADJNI(AdCode::RewardAvailable) == 0) return;
  ZoomButton* button = ZoomButton::initFromNormalImage3(
      GameManager::localeImage("doublecoins.png"), "", GameManager::getMenuFontSize(),
      [this](engine::Node* sender) { actionDoubleCoins(sender); });
  if (!button) return;
  engine::Menu* menu = engine::Menu::create({button});
  if (!menu) return;
  const engine::Size s = button->getContentSize();
  // In the top-left corner, level with the dollar counter: the deal list
  // fills the screen above the button row, and the row itself is full.
  placements.add(menu, [s](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.1f * win.width + s.width / 2, win.height - 0.5f * s.height - kOfferTopMargin);
  });
  menu->setName("doubleCoinsMenu");
  addChild(menu);
  ++doubleCoinMenus;
}

void weaponDealLayer::actionDoubleCoins(engine::Node* sender) {
  if (sender) sender->setVisible(false);
  geneADJNI(AdCode::RewardTaken);
  GameState* gs = GameState::sharedGameState();
  const int32_t earned = GameManager::sharedGameManager()->lastWaveScore;
  gs->score = addClamped(gs->score, earned);
  gs->dollars = addClamped(gs->dollars, earned);
  updateDollars();
}

// --- buttons and keys ----------------------------------------------------------------------

void weaponDealLayer::leaveFor(engine::Scene* next) { fadeToScene(next); }

void weaponDealLayer::actionContinue(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Battle));
}

void weaponDealLayer::actionMenu(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Menu));
}

void weaponDealLayer::actionShop(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Shop));
}

void weaponDealLayer::actionShare(engine::Node*) {
  playClickEffect();
  shareMEJNI();
}

void weaponDealLayer::actionNod(engine::Node*) {}

// The listener is registered by priority, not with the node: keys count only
// while the screen is the one shown.
// Only the host's own key brings the offer up; the player's keys move the
// focus and press buttons.
void weaponDealLayer::onKeyPressed(engine::KeyCode key) {
  if (isRunning() && key == engine::KeyCode::MENU) showDoubleCoins();
}

void weaponDealLayer::onKeyReleased(engine::KeyCode key) {
  if (isRunning() && key == engine::KeyCode::BACK) leaveFor(newScreen(ScreenId::Menu));
}
