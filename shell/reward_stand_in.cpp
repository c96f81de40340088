#include "shell/reward_stand_in.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "shell/reward_card.h"

RewardStandIn::RewardStandIn() : previous_(setAdRequestObserver(this)), ticker_(engine::Node::create()) {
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
  if (code == static_cast<int>(AdCode::OfferScreenOpens)) {
    // Asked while the screen is being built: the scene running now is
    // either that screen's own (an overlay) or the one it replaces.
    pending_ = true;
    lastScene_ = director->getRunningScene();
    sceneChanges_ = 0;
    changesToArrive_ = -1;
    shownFor_ = 0;
  } else if (code == static_cast<int>(AdCode::RewardTaken)) {
    engine::Scene* scene = director->getRunningScene();
    RewardCard* card = scene ? RewardCard::create() : nullptr;
    if (card) scene->addChild(card, RewardCard::kZOrder);
  }
}

void RewardStandIn::step(float dt) {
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
  engine::logDebug("host.reward_key", "host: a reward is ready (key press)");
  // The host's own key: a recording leaves it out, a replay's host makes it.
  director->injectHostKey(engine::KeyCode::MENU, true);
  director->injectHostKey(engine::KeyCode::MENU, false);
}
