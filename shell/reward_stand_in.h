#pragma once
// The native half of the desktop and web hosts' reward modes (rewards,
// generous), which have no rewarded videos: on a phone the host produces
// the key press that makes a screen offer its reward once a video is
// ready; here the host does it itself, when its RewardPolicy allows, and a
// short card stands in for the video.
//
// - A screen with a reward offer opens (AdCode::OfferScreenOpens: the
//   game-over overlay, the shop, the deal screen): once that screen is on
//   (any fade over) and kOfferDelay has passed, one key press (MENU) is
//   delivered if the policy allows that screen's offer, at most one per
//   visit. A visit that ends first (the screen is left) gets none.
// - The player takes an offer (AdCode::RewardTaken): the policy hears of
//   it, and a RewardCard covers the running scene for its short while.
// - A battle starts (AdCode::BattleStarts): its revive is available again.
// Both hosts share this native part; what they answer to the requests
// (RewardAvailable: yes, interstitials: no) is each host's own. Lives as
// long as the main keeps it; it hears the requests through the host
// bridge's observer.
#include "engine/ref.h"
#include "host/host_bridge.h"
#include "host/reward_policy.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class RewardStandIn : public AdRequestObserver {
 public:
  static constexpr float kOfferDelay = 0.6f;  // seconds of the screen on show

  // Registers with the host bridge; the director must exist. The policy's
  // store is the writable directory's host store.
  explicit RewardStandIn(RewardPolicy::Mode mode = RewardPolicy::Mode::Fair);
  ~RewardStandIn() override;
  RewardStandIn(const RewardStandIn&) = delete;
  RewardStandIn& operator=(const RewardStandIn&) = delete;

  void adRequested(int code, int answer) override;
  bool offerPending() const { return pending_; }
  const RewardPolicy& policy() const { return policy_; }

 private:
  void step(float dt);

  RewardPolicy policy_;
  AdRequestObserver* previous_ = nullptr;
  // A node of no scene that is kept running for its frame timer.
  engine::RefPtr<engine::Node> ticker_;
  bool pending_ = false;
  engine::Scene* lastScene_ = nullptr;  // compared only, never used
  int sceneChanges_ = 0;
  int changesToArrive_ = -1;  // 0: an overlay of this scene, 1: a new scene; -1: not seen yet
  float shownFor_ = 0;
  RewardOffer offered_ = RewardOffer::Revive;  // the last offer brought up
};
