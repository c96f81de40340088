#include "shell/reward_stand_in.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "host/host_store.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/game_over_layer.h"
#include "shell/reward_card.h"

namespace {

// Which offer the screen on show makes: the game-over overlay sits in the
// battle's layer, the shop and the deal screen are their scene's layer.
bool offerOf(engine::Node* node, int depth, RewardOffer& offer) {
  if (!node) return false;
  if (dynamic_cast<GameOverLayer*>(node)) {
    offer = RewardOffer::Revive;
    return true;
  }
  if (dynamic_cast<PurchaseLayer*>(node)) {
    offer = RewardOffer::FreeCoins;
    return true;
  }
  if (dynamic_cast<weaponDealLayer*>(node)) {
    offer = RewardOffer::DoubleEarnings;
    return true;
  }
  if (depth == 0) return false;
  for (engine::Node* child : node->getChildren())
    if (offerOf(child, depth - 1, offer)) return true;
  return false;
}

const char* nameOf(RewardOffer offer) {
  switch (offer) {
    case RewardOffer::Revive:
      return "revive";
    case RewardOffer::FreeCoins:
      return "free coins";
    case RewardOffer::DoubleEarnings:
      return "double earnings";
  }
  return "?";
}

}  // namespace

RewardStandIn::RewardStandIn(RewardPolicy::Mode mode)
    : policy_(mode, HostStore::shared()),
      previous_(setAdRequestObserver(this)),
      ticker_(engine::Node::create()) {
  if (ticker_) {
    ticker_->onEnter();
    ticker_->schedule([this](float dt) { step(dt); }, 0.0f, "RewardStandIn.step");
  }
}

RewardStandIn::~RewardStandIn() {
  setAdRequestObserver(previous_);
  if (ticker_) {
    ticker_->unscheduleAllCallbacks();
    ticker_->onExit();
  }
}

void RewardStandIn::adRequested(int code, int) {
  engine::Director* director = engine::Director::getInstance();
  if (code == static_cast<int>(AdCode::BattleStarts)) {
    policy_.battleStarts();
  } else if (code == static_cast<int>(AdCode::OfferScreenOpens)) {
    // Asked while the screen is being built: the scene running now is
    // either that screen's own (an overlay) or the one it replaces.
    pending_ = true;
    lastScene_ = director->getRunningScene();
    sceneChanges_ = 0;
    changesToArrive_ = -1;
    shownFor_ = 0;
  } else if (code == static_cast<int>(AdCode::RewardTaken)) {
    engine::Scene* scene = director->getRunningScene();
    RewardOffer offer = offered_;
    offerOf(scene, 3, offer);
    policy_.taken(offer);
    RewardCard* card = scene ? RewardCard::create() : nullptr;
    if (card) scene->addChild(card, RewardCard::kZOrder);
  }
}

void RewardStandIn::step(float dt) {
  policy_.played(dt);
  if (!pending_) return;
  engine::Director* director = engine::Director::getInstance();
  // By the first frame after the request the screen's way in has begun: a
  // fade (or a plain switch) to a new scene, or nothing for an overlay.
  if (changesToArrive_ < 0)
    changesToArrive_ = director->isInTransition() || director->getRunningScene() != lastScene_ ? 1 : 0;
  if (director->getRunningScene() != lastScene_) {
    lastScene_ = director->getRunningScene();
    // A change beyond the one that brings the screen on means it was left.
    if (++sceneChanges_ > changesToArrive_) {
      pending_ = false;
      return;
    }
  }
  // Time counts while the screen can take a key: fades ignore input.
  if (director->isInTransition()) {
    shownFor_ = 0;
    return;
  }
  shownFor_ += dt;
  if (shownFor_ + 1e-4f < kOfferDelay) return;
  pending_ = false;
  RewardOffer offer = RewardOffer::Revive;
  if (!offerOf(director->getRunningScene(), 3, offer)) return;
  policy_.screenOpens(offer);
  if (!policy_.mayOffer(offer)) {
    engine::logDebug("host.reward_withheld", "host: no %s offer now (the host's policy)", nameOf(offer));
    return;
  }
  offered_ = offer;
  engine::logDebug("host.reward_key", "host: a reward is ready (key press)");
  // The host's own key: a recording leaves it out, a replay's host makes it.
  director->injectHostKey(engine::KeyCode::MENU, true);
  director->injectHostKey(engine::KeyCode::MENU, false);
}
