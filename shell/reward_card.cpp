#include "shell/reward_card.h"

#include <utility>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/sprite.h"
#include "rules/game_manager.h"

RewardCard* RewardCard::create() { return engine::make(new RewardCard()); }

bool RewardCard::init() {
  if (!LayerColor::initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  if (engine::Sprite* notice = engine::Sprite::create(GameManager::localeImage("adtime.png"))) {
    placements_.add(notice, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, win.height / 2);
    });
    addChild(notice);
  }
  // The bar fills from the left as a video's progress would.
  if (engine::LayerColor* bar =
          engine::LayerColor::create(engine::Color4B(255, 196, 0, 255), win.width, 6.0f)) {
    placements_.add(bar, [](engine::Node& n, const engine::Size& win) {
      n.setContentSize(engine::Size(win.width, n.getContentSize().height));
      n.setPosition(0.0f, 0.3f * win.height);
    });
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    bar->setScaleX(0.0f);
    bar->runAction(engine::ScaleTo::create(kSeconds, 1.0f, 1.0f));
    addChild(bar);
  }
  // Registered as a menu's listener, so that, drawn on top, it comes before
  // every button of the screen below and swallows the touch.
  auto* touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](engine::Touch* t) {
    held_ = t;
    return true;
  };
  touch->onTouchEnded = [this](engine::Touch* t) {
    if (t == held_) held_ = nullptr;
  };
  touch->onTouchCancelled = touch->onTouchEnded;
  touchListener_ = engine::Director::getInstance()->getEventDispatcher()->listenForMenu(touch, this);
  scheduleOnce([this](float) { finish(); }, kSeconds, "RewardCard.done");
  return true;
}

RewardCard::~RewardCard() = default;

void RewardCard::finish() {
  engine::Touch* held = std::exchange(held_, nullptr);
  touchListener_.reset();
  // A finger still down as the card goes lands on the screen below now, so
  // the button under it (Resume, most often) gets its tap.
  if (held) engine::Director::getInstance()->getEventDispatcher()->dispatchTouchesBegan({held});
  removeFromParentAndCleanup(true);
}

void RewardCard::onFrameResize(const engine::Size& win) {
  LayerColor::onFrameResize(win);
  placements_.apply(win);
}
