/*
 * Builds one shop page from a picture, a buy button and a price, each positioned by a rule that is
 * kept and applied again when the window changes size. A tap runs actionChoose, which buys through
 * GameManager and then signals the owner.
 */
#include "menus/purchase_board_layer.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "menus/zoom_button.h"
#include "rules/game_manager.h"
#include "rules/screen_exit.h"

namespace {
constexpr int kPartsZ = 10;
const engine::Color3B kPriceColour{252, 143, 5};
}  // namespace

PurchaseBoardLayer* PurchaseBoardLayer::createWithProductIndex(int n) {
  return engine::make(new PurchaseBoardLayer(),
                      [&](PurchaseBoardLayer& board) { return board.initWithProductIndex(n); });
}

bool PurchaseBoardLayer::initWithProductIndex(int n) {
  if (!Layer::init()) return false;
  productIndex = n;
  char name[32];
  std::snprintf(name, sizeof name, "shopboard%d.png", n);
  engine::Sprite* picture = engine::Sprite::create(name);
  placements.add(picture, [](engine::Node& n, const engine::Size& win) {
    // Window centre in the board's own coordinates; the shop shifts the whole board to its page.
    n.setPosition(0.5f * win.width, 0.5f * win.height);
  });
  addChild(picture, kPartsZ);
  const float pictureHeight = picture->getContentSize().height;

  ZoomButton* buy =
      ZoomButton::initFromNormalImage3(GameManager::localeImage("shop_buy.png"), "", kBuyFontSize,
                                       [this](engine::Node* sender) { actionChoose(sender); });
  engine::Menu* menu = engine::Menu::create({buy});
  // The height is captured by value. At 0.62 of it from the centre, a picture 400 high puts the
  // button 248 down, 48 below its bottom edge; the price mirrors this above.
  placements.add(menu, [pictureHeight](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.5f * win.height - 0.62f * pictureHeight);
  });
  menu->setName("buy");
  addChild(menu, kPartsZ);

  char price[32];
  // Read once here; nothing in this class rewrites the label later.
  std::snprintf(price, sizeof price, "%d coins", GameManager::sharedGameManager()->getProductsPrice(n));
  engine::Label* label = engine::Label::createWithTTF(price, "fonts/space.ttf", kPriceFontSize);
  label->setColor(kPriceColour);
  placements.add(label, [pictureHeight](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.5f * win.height + 0.62f * pictureHeight);
  });
  label->setName("price");
  addChild(label, kPartsZ);
  return true;
}

PurchaseBoardLayer::~PurchaseBoardLayer() = default;

void PurchaseBoardLayer::onFrameResize(const engine::Size& win) {
  Layer::onFrameResize(win);
  placements.apply(win);
}

void PurchaseBoardLayer::actionChoose(engine::Node*) {
  GameManager* gm = GameManager::sharedGameManager();
  const bool owned = gm->havingProduct(productIndex);
  playClickEffect();
  // Too few coins: buyProduct changes nothing, and the shop says nothing.
  if (!owned) gm->buyProduct(productIndex);
  // Runs after the purchase so the shop's refresh reads the new coins and counts; an owned product
  // skips the purchase but still reports.
  if (onChosen) onChosen();
}
