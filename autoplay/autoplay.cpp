#include "autoplay/autoplay.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "battle/battle_layer.h"
#include "battle/layout.h"
#include "engine/director.h"
#include "engine/exact_math.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_board_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "menus/zoom_button.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/reward_card.h"
#include "shell/splash_layer.h"

namespace {

using engine::kDegPerRad;

constexpr long kSettleFrames = 70;   // a new screen's buttons slide in first
constexpr long kTapGapFrames = 24;   // between two taps on a screen
constexpr long kTapHoldFrames = 2;   // finger down this long per tap
constexpr long kPropGapFrames = 90;  // between two uses of one prop
// The shop's products the player buys: shields and refills, or stones and storms.
constexpr int kShieldPack = 6;
constexpr int kStormPack = 5;
// Bought props enough to go on without the shop: shields and refills
// together, stones and storms together.
constexpr int kStockedDefence = 20;
constexpr int kStockedAttack = 10;
// A screen with a reward offer is given this long for the offer to appear.
constexpr long kOfferWaitFrames = 90;

// What a pack costs, as the shop charges it.
int priceOf(int product) { return GameManager::sharedGameManager()->getProductsPrice(product); }

// The pack a thinking player buys with the coins in hand, 0 for none:
// defence first (refills and shields are what carry a cannon through a hard
// wave), then stones and storms when few are left, nothing once stocked. A
// player stuck on a wave (lost twice or more) saves for the defence instead.
int wantedPack(int lossesHere) {
  const GameState* gs = GameState::sharedGameState();
  // Summed wide: a profile may hold counts near the int32 limit.
  const bool defenceLow = int64_t(gs->boughtShields) + gs->boughtRestores < kStockedDefence;
  if (defenceLow && gs->coins >= priceOf(kShieldPack)) return kShieldPack;
  if (defenceLow && lossesHere >= 2) return 0;
  if (gs->coins >= priceOf(kStormPack) && int64_t(gs->boughtStones) + gs->boughtStorms < kStockedAttack)
    return kStormPack;
  return 0;
}

engine::Director* director() { return engine::Director::getInstance(); }

// Seen by the player: the node and every ancestor visible, on stage.
bool shown(const engine::Node* n) {
  if (!n || !n->isRunning()) return false;
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// "continue" matches "continue.png", "continue-cn.png" and a path ending so.
bool pictureIs(const engine::Node* n, const char* stem) {
  auto* sprite = dynamic_cast<const engine::Sprite*>(n);
  if (!sprite) return false;
  std::string name = sprite->getFileName();
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  const std::string s = stem;
  return name == s + ".png" || name == s + "-cn.png";
}

engine::MenuItem* firstButton(engine::Node* root) {
  if (!root) return nullptr;
  for (engine::Node* child : root->getChildren()) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(child); item && item->isEnabled() && shown(item))
      return item;
    if (engine::MenuItem* found = firstButton(child)) return found;
  }
  return nullptr;
}

// Earliest t > 0 with |r + u t| = L + s t: a projectile leaving at speed s
// from distance L along its line meets a target at r moving at u.
bool interceptTime(b2Vec2 r, b2Vec2 u, float s, float L, float& t) {
  const float a = b2Dot(u, u) - s * s;
  const float b = 2 * (b2Dot(r, u) - L * s);
  const float c = b2Dot(r, r) - L * L;
  if (std::fabs(a) < 1e-6f) {
    if (std::fabs(b) < 1e-6f) return false;
    t = -c / b;
    return t > 0;
  }
  const float disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  const float q = std::sqrt(disc);
  const float t1 = (-b - q) / (2 * a), t2 = (-b + q) / (2 * a);
  t = (t1 > 0 && (t1 < t2 || t2 <= 0)) ? t1 : t2;
  return t > 0 && std::isfinite(t);
}

}  // namespace

engine::Vec2 centreOf(const engine::Node* n) {
  const engine::Size& s = n->getContentSize();
  return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

engine::MenuItem* findButton(engine::Node* root, const char* stem) {
  if (!root) return nullptr;
  for (engine::Node* child : root->getChildren()) {
    if (auto* item = dynamic_cast<engine::MenuItemSprite*>(child)) {
      auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
      if (pictureIs(item->getNormalImage(), stem) && item->isEnabled() && shown(item) &&
          (!menu || menu->isEnabled()))
        return item;
    }
    if (engine::MenuItem* found = findButton(child, stem)) return found;
  }
  return nullptr;
}

std::string Autoplay::summary() const {
  char line[256];
  std::snprintf(
      line, sizeof line,
      "autoplay: %d battles, %ld touches, %ld moves, %ld keys, %d props, %d deals, %d revives, %d restarts, "
      "%d shop packs, %d losses, %d runs completed",
      stats_.waves, stats_.touches, stats_.moves, stats_.keys, stats_.props, stats_.deals, stats_.revives,
      stats_.restarts, stats_.purchases, stats_.losses, stats_.runsCompleted);
  return line;
}

void Autoplay::update() {
  ++frame_;
  engine::Director* d = director();
  if (tapReleaseFrame_ >= 0 && frame_ >= tapReleaseFrame_) {
    d->injectTouchEnded(kTapFinger, tapPoint_);
    tapReleaseFrame_ = -1;
  }
  if (keyReleaseFrame_ >= 0 && frame_ >= keyReleaseFrame_) {
    d->injectKey(keyCode_, false);
    keyReleaseFrame_ = -1;
  }
  if (d->getRunningScene() != scene_) onSceneChanged();
  // A fade ignores input; decide again once the new screen is in.
  if (!scene_ || d->isInTransition()) return;

  BattleLayer* battle = engine::firstChildOfType<BattleLayer>(scene_);
  if (battle) {
    playBattle(battle);
    return;
  }
  if (auto* deals = engine::firstChildOfType<weaponDealLayer>(scene_)) {
    buyDeals(deals);
    return;
  }
  if (auto* menu = engine::firstChildOfType<mainMenuLayer>(scene_)) {
    chooseOnMenu(menu);
    return;
  }
  // The splash moves on by itself (and taps there mean something else).
  if (engine::firstChildOfType<splashLayer>(scene_)) return;
  if (auto* shop = engine::firstChildOfType<PurchaseLayer>(scene_)) {
    shopFor(shop);
    return;
  }
  // Anything else (shop, About): the way back to the menu.
  if (uiReady()) {
    if (!tapNode(findButton(scene_, "mainNormal")) && !tapNode(findButton(scene_, "about_menu"))) pressBack();
  }
}

void Autoplay::onSceneChanged() {
  // A finger held across a change of screen would never be lifted for the
  // new one; let go of it (the director drops it during a fade anyway).
  releaseFire();
  scene_ = director()->getRunningScene();
  sceneFrame_ = frame_;
  nextUiFrame_ = frame_ + kSettleFrames;
  gameOver_ = nullptr;
  offerAsked_ = false;
  boughtHere_ = 0;
  reviveTaps_ = 0;
  for (long& f : propReadyFrame_) f = 0;
  claims_.clear();
  target_ = nullptr;
  lastShotClock_ = -1;
  closeRecord(scene_ && engine::firstChildOfType<weaponDealLayer>(scene_));
  if (BattleLayer* battle = engine::firstChildOfType<BattleLayer>(scene_)) {
    ++stats_.waves;
    shopVisited_ = false;
    const GameState* gs = GameState::sharedGameState();
    record_ = Record{};
    record_.open = true;
    record_.wave = gs->level;
    record_.coins = gs->coins;
    record_.lastLife = battle->snapshot().cannonLife;
    engine::logInfo("autoplay.wave", "autoplay: wave %d begins, life %d/%d, $%d, %d coins", gs->level,
                    gs->life, GameManager::sharedGameManager()->getMaxLife(), gs->dollars, gs->coins);
  }
}

void Autoplay::closeRecord(bool won) {
  if (!record_.open) return;
  record_.open = false;
  // One line a battle, for tools/balance: the wave, how it ended, the
  // seconds of it played, the life it cost, kills, coins earned, revives.
  engine::logInfo("autoplay.record",
                  "autoplay: record wave=%d result=%s seconds=%d lifeLost=%d kills=%d coins=%d revives=%d",
                  record_.wave, won || record_.won ? "won" : "lost", int(record_.frames / 60),
                  record_.lifeLost, record_.kills, GameState::sharedGameState()->coins - record_.coins,
                  record_.revives);
}

bool Autoplay::uiReady() const {
  // The card that stands in for a reward video holds the screen meanwhile.
  return frame_ >= nextUiFrame_ && tapReleaseFrame_ < 0 && keyReleaseFrame_ < 0 &&
         !director()->isInTransition() && !(scene_ && engine::firstChildOfType<RewardCard>(scene_));
}

bool Autoplay::tapAt(engine::Vec2 point) {
  if (tapReleaseFrame_ >= 0) return false;
  director()->injectTouchBegan(kTapFinger, point);
  tapPoint_ = point;
  tapReleaseFrame_ = frame_ + kTapHoldFrames;
  nextUiFrame_ = frame_ + kTapGapFrames;
  ++stats_.touches;
  return true;
}

bool Autoplay::tapNode(engine::Node* node) {
  if (!node) return false;
  return tapAt(centreOf(node));
}

void Autoplay::pressBack() { pressKey(engine::KeyCode::BACK); }

void Autoplay::pressKey(engine::KeyCode key) {
  if (keyReleaseFrame_ >= 0) return;
  director()->injectKey(key, true);
  keyCode_ = key;
  keyReleaseFrame_ = frame_ + kTapHoldFrames;
  nextUiFrame_ = frame_ + kTapGapFrames;
  ++stats_.keys;
}

bool Autoplay::askForOffer() {
  if (!menuKeyOffers_ || offerAsked_) return false;
  offerAsked_ = true;
  pressKey(engine::KeyCode::MENU);
  return true;
}

void Autoplay::releaseFire() {
  if (!fireDown_) return;
  director()->injectTouchEnded(kFireFinger, fireAim_);
  fireDown_ = false;
}

// --- battle ---------------------------------------------------------------------

void Autoplay::playBattle(BattleLayer* battle) {
  battle->snapshot(view_);
  const BattleLayer::Snapshot& v = view_;
  if (record_.open) {
    if (v.cannonLife < record_.lastLife) record_.lifeLost += record_.lastLife - v.cannonLife;
    record_.lastLife = v.cannonLife;
    record_.kills = v.kills;
    if (v.running && !GameManager::sharedGameManager()->paused) ++record_.frames;
  }
  if (auto* over = engine::firstChildOfType<GameOverLayer>(battle); over && shown(over)) {
    releaseFire();
    finishGameOver(over);
    return;
  }
  gameOver_ = nullptr;  // gone (revived): a later one is a new screen
  BattleHud* hud = BattleHud::of(battle);
  if (hud && hud->pauseOverlay.get() && hud->pauseOverlay->isRunning()) {
    releaseFire();
    if (uiReady()) tapNode(findButton(hud->pauseOverlay.get(), "resumeNormal"));
    return;
  }
  if (GameManager::sharedGameManager()->paused || !v.running || !v.hasWorld) {
    releaseFire();
    return;
  }
  battleTimeLeft_ = v.clock;
  aimAndFire(v);
  useProps(v, hud);
}

void Autoplay::aimAndFire(const BattleLayer::Snapshot& battle) {
  const engine::Vec2 pivot = battle.barrelInWindow;
  const engine::Size win = battle.win;
  const bool rockets = battle.rocketLauncher;
  const float speed =
      (rockets ? layout::kRocketSpeed : layout::kShellSpeed) * win.width * PTM_RATIO;  // points/s
  const float launch = layout::kMuzzle * win.width;

  // A rocket downs whatever it touches, so a helicopter with a rocket on
  // its way is as good as gone: the next rockets go to others. (Shells only
  // knock a helicopter about and take several hits, so they all keep at it.)
  if (battle.lastShotClock != lastShotClock_) {
    lastShotClock_ = battle.lastShotClock;
    if (rockets && target_) claims_.push_back({target_, frame_ + long(targetTime_ * 60) + 6});
  }
  std::erase_if(claims_, [&](const Claim& c) { return c.untilFrame < frame_; });
  auto claimed = [&](const void* b) {
    return std::any_of(claims_.begin(), claims_.end(), [&](const Claim& c) { return c.body == b; });
  };

  // The helicopter it can hit soonest, where it will be then.
  float best = 1e9f;
  b2Vec2 aim(0, 0);
  target_ = nullptr;
  for (const BattleLayer::Snapshot::Body& heli : battle.helicopters) {
    if (claimed(heli.id)) continue;
    const b2Vec2 p(heli.position.x, heli.position.y);
    const b2Vec2 u(heli.velocity.x, heli.velocity.y);
    if (p.x > win.width) continue;  // leaving
    float t = 0;
    const b2Vec2 r(p.x - pivot.x, p.y - pivot.y);
    if (!interceptTime(r, u, speed, launch, t) || t > 4.0f) continue;
    const b2Vec2 hit = p + t * u;
    if (hit.y < pivot.y + 40 || hit.x < 0 || hit.x > win.width) continue;  // not where a shell can go
    // A shell that meets a helicopter left of the cannon pushes it back
    // against its flight, which downs it soonest; right of the cannon the
    // same shell only hurries it along. So the left side counts as sooner.
    const float score = t + (!rockets && hit.x > pivot.x ? 1.5f : 0.0f);
    if (score < best) {
      best = score;
      aim = hit;
      target_ = heli.id;
      targetTime_ = t;
    }
  }
  if (best > 1e8f) {
    releaseFire();
    return;
  }

  // A touch on the line to the meeting point, kept well inside the window.
  // The double cannon's shells leave 5 degrees either side of the barrel
  // (one finger), which pass a helicopter a few hundred points away on both
  // sides; so the barrel turns 5 degrees off, and one shell flies true.
  float angle = engine::exact::atan2(aim.x - pivot.x, aim.y - pivot.y);  // clockwise from up
  if (!rockets && battle.doubleCannon) angle += (aim.x < pivot.x ? 5.0f : -5.0f) / kDegPerRad;
  const b2Vec2 dir(engine::exact::sin(angle), engine::exact::cos(angle));
  const float reach = std::min(300.0f, 0.45f * std::min(win.width, win.height));
  const engine::Vec2 touch(pivot.x + dir.x * reach, pivot.y + dir.y * reach);
  if (!fireDown_) {
    director()->injectTouchBegan(kFireFinger, touch);
    fireDown_ = true;
    ++stats_.touches;
  } else if (std::fabs(engine::exact::atan2(touch.x - pivot.x, touch.y - pivot.y) -
                       engine::exact::atan2(fireAim_.x - pivot.x, fireAim_.y - pivot.y)) *
                 kDegPerRad >
             0.5f) {
    director()->injectTouchMoved(kFireFinger, touch);
    ++stats_.moves;
  } else {
    return;
  }
  fireAim_ = touch;
}

void Autoplay::useProps(const BattleLayer::Snapshot& battle, BattleHud* hud) {
  if (!hud || !hud->isVisible() || tapReleaseFrame_ >= 0) return;
  const engine::Size win = battle.win;
  const engine::Vec2 cannon = battle.cannonBase;
  int helis = 0, inStoneLane = 0, bulletsNear = 0;
  for (const BattleLayer::Snapshot::Body& heli : battle.helicopters) {
    const engine::Vec2 p = heli.position;
    if (p.x > 0 && p.x < win.width) {
      ++helis;
      if (p.x > 0.15f * win.width && p.x < 0.55f * win.width && p.y < 0.85f * win.height) ++inStoneLane;
    }
  }
  for (const BattleLayer::Snapshot::Body& bullet : battle.heliBullets) {
    const float dx = bullet.position.x - cannon.x, dy = bullet.position.y - cannon.y;
    if (dx * dx + dy * dy < 260.0f * 260.0f) ++bulletsNear;
  }
  const float life = float(battle.cannonLife), full = float(std::max(1, battle.fullLife));
  // Helicopters that never fire (the first wave) are no threat worth a prop.
  const bool underFire = battle.fireInterval < 65535;
  const bool want[4] = {
      underFire && inStoneLane >= 3,  // stones on a crowd in their lane
      underFire && helis >= 4,        // the storm blows a crowd back, which downs it
      underFire && bulletsNear >= 2 && !battle.shieldShown && life < 0.7f * full,  // shield
      life < 0.35f * full,                                                         // refill when low
  };
  for (int i = 3; i >= 0; --i) {
    if (!want[i] || frame_ < propReadyFrame_[i] || !battle.propUsable[size_t(i)]) continue;
    ZoomButton* button = hud->propButtons[size_t(i)];
    engine::MenuItem* item = button;
    if (!item || !item->isEnabled() || !shown(item)) continue;
    if (tapNode(item)) {
      propReadyFrame_[i] = frame_ + kPropGapFrames;
      ++stats_.props;
    }
    return;
  }
}

void Autoplay::finishGameOver(GameOverLayer* over) {
  // Each game-over screen of a battle (a revived wave can be lost again)
  // gets its own key press and revive taps.
  if (over != gameOver_) {
    gameOver_ = over;
    gameOverFrame_ = frame_;
    reviveTaps_ = 0;
    offerAsked_ = false;
    // The same overlay ends a run that cleared all eight waves.
    const int level = GameState::sharedGameState()->level;
    if (level > GameManager::kWaves) {
      record_.won = true;
      ++stats_.runsCompleted;
      engine::logInfo("autoplay.run_complete", "autoplay: run complete");
    } else {
      ++stats_.losses;
      lossesHere_ = level == lossWave_ ? lossesHere_ + 1 : 1;
      lossWave_ = level;
      engine::logInfo("autoplay.lost", "autoplay: wave %d lost (%d s left)", level, battleTimeLeft_);
    }
  }
  if (!uiReady()) return;
  // A revive button that does not answer (twice) is given up on.
  engine::MenuItem* revive = reviveTaps_ < 2 ? findButton(over, "revive") : nullptr;
  if (revive && tapNode(revive)) {
    engine::logInfo("autoplay.revive", "autoplay: revive tapped");
    ++record_.revives;
    ++reviveTaps_;
    ++stats_.revives;
    return;
  }
  // The host's key press is what makes the overlay offer a revive (when its
  // policy allows one); a player has no key that does (but where the Menu
  // key is the offers' own), so wait for it a while, as on the shop and the
  // deal screen, then play again.
  if (askForOffer() || frame_ - gameOverFrame_ < kOfferWaitFrames) return;
  // Coins for something the next try needs: buy it first (the shop leads
  // back through the menu, whose continue resumes the run).
  if (wantedPack(lossesHere_) && !shopVisited_ && tapNode(findButton(over, "shopNormal"))) return;
  if (tapNode(findButton(over, "againNormal")) || tapNode(findButton(over, "mainNormal"))) ++stats_.restarts;
}

// --- between waves and on the menu ---------------------------------------------------

void Autoplay::buyDeals(weaponDealLayer* deals) {
  if (!uiReady()) return;
  // Double earnings first, when on offer: more dollars for the deals.
  if (tapNode(findButton(deals, "doublecoins"))) {
    engine::logInfo("autoplay.reward", "autoplay: double earnings taken");
    return;
  }
  if (askForOffer()) return;
  auto offered = [&](int n) {
    engine::MenuItemToggle* t = deals->dealItems[size_t(n)];
    return t && t->isEnabled() && shown(t) ? t : nullptr;
  };
  const GameManager* gm = GameManager::sharedGameManager();
  const GameState* gs = GameState::sharedGameState();
  const int maxLife = std::max(1, gm->getMaxLife());
  const double ratio = double(gs->life) / maxLife;
  // A cannon that starts the next wave nearly dead loses it at once (and a
  // lost wave is replayed with the same carried life), so a very low life
  // is refilled first; otherwise the cannon chain (more kills means fewer
  // bullets), then a refill when life is low, then more life.
  const int critical[6] = {1, 2, 3, 4, 5, 0};
  const int usual[6] = {2, 3, 4, 5, 1, 0};
  for (int n : ratio < 0.4 ? critical : usual) {
    if (n == 1 && ratio >= 0.6) continue;
    if (engine::MenuItemToggle* t = offered(n)) {
      if (tapNode(t)) {
        ++stats_.deals;
        engine::logInfo("autoplay.deal", "autoplay: deal %d bought", n);
      }
      return;
    }
  }
  if (frame_ - sceneFrame_ < kOfferWaitFrames) return;  // an offer may still come
  tapNode(findButton(deals, "continueNormal"));
}

void Autoplay::chooseOnMenu(mainMenuLayer* menu) {
  if (!uiReady()) return;
  if (menu->exitNotice && shown(menu->exitNotice)) {
    if (menu->exitNoButton) tapNode(menu->exitNoButton);
    return;
  }
  if (wantedPack(lossesHere_) && !shopVisited_ && tapNode(findButton(menu, "shopMenuNormal"))) return;
  if (!tapNode(findButton(menu, "continue"))) tapNode(findButton(menu, "newgame"));
}

void Autoplay::shopFor(PurchaseLayer* shop) {
  if (!uiReady()) return;
  shopVisited_ = true;
  if (tapNode(findButton(shop, "morecoins"))) {
    engine::logInfo("autoplay.reward", "autoplay: free coins taken");
    return;
  }
  if (askForOffer()) return;
  // What wantedPack says, a few packs a visit at most.
  const int product = wantedPack(lossesHere_);
  if (product && boughtHere_ < 3) {
    const int page = product - 1;
    if (shop->currentPage() != page) {
      tapNode(shop->dotButtons[page]);
      nextUiFrame_ = frame_ + kSettleFrames;  // the strip slides to the page
      return;
    }
    if (tapNode(firstButton(shop->boards[page]))) {
      engine::logInfo("autoplay.pack", "autoplay: pack %d bought", product);
      ++boughtHere_;
      ++stats_.purchases;
      return;
    }
  }
  if (frame_ - sceneFrame_ < kOfferWaitFrames) return;  // free coins may still come
  if (!tapNode(findButton(shop, "mainNormal"))) pressBack();
}
