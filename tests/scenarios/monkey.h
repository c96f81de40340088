#pragma once
// The monkey of the soak and the odd-window runs: seeded random input with
// touches, drags, multi-touch, keys and background trips kept in flight
// across frames, and a name for the screen the player is looking at.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "battle/battle_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "shell/about_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"
#include "tests/support/engine_fixture.h"

namespace flaktest {

using engine::Vec2;

inline bool shown(const engine::Node* n) {
  if (!n || !n->isRunning()) return false;
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

inline void collectItems(engine::Node* root, std::vector<engine::MenuItem*>& out) {
  for (engine::Node* c : root->getChildren()) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(c); item && item->isEnabled() && shown(item))
      out.push_back(item);
    collectItems(c, out);
  }
}

// Which screen the player is looking at.
inline std::string screenName() {
  engine::Director* d = engine::Director::getInstance();
  if (d->isInTransition()) return "fade";
  engine::Scene* s = d->getRunningScene();
  if (auto* b = layerOf<BattleLayer>(s)) {
    for (engine::Node* n : b->getChildren())
      if (dynamic_cast<GameOverLayer*>(n) && shown(n)) return "game over";
    BattleHud* hud = BattleHud::of(b);
    if (hud && hud->pauseOverlay.get() && hud->pauseOverlay->isRunning()) return "pause";
    return dynamic_cast<mainModeLayer*>(b) ? "battle" : "challenge";
  }
  if (auto* m = layerOf<mainMenuLayer>(s))
    return m->exitNotice && shown(m->exitNotice) ? "exit notice" : "menu";
  if (layerOf<weaponDealLayer>(s)) return "deals";
  if (layerOf<PurchaseLayer>(s)) return "shop";
  if (layerOf<AboutLayer>(s)) return "about";
  if (layerOf<splashLayer>(s)) return "splash";
  return "other";
}

// Seeded random input, kept in flight across frames: a drag is a down,
// some moves and an up; a multi-touch is two or three fingers together.
// The monkey draws from its own generator, never the game's engine::gameRand(), so a
// run driven by it can be replayed from its recorded input alone.
class Monkey {
 public:
  // trips: also send the game to the background and back now and then
  // (not input a recording holds).
  explicit Monkey(unsigned seed = 1, bool trips = true) : rng_(seed), trips_(trips) {}

  struct Counts {
    long taps = 0, buttonTaps = 0, drags = 0, multiTouches = 0, backKeys = 0, otherKeys = 0, backgrounds = 0;
    long events = 0;  // every touch and key event sent
  };

  void frame(float busy) {
    engine::Director* d = engine::Director::getInstance();
    const engine::Size win = d->getWinSize();
    // What is already under way goes first.
    for (size_t i = 0; i < pending_.size();) {
      if (--pending_[i].delay > 0) {
        ++i;
        continue;
      }
      send(pending_[i]);
      pending_.erase(pending_.begin() + long(i));
    }
    if (!pending_.empty() && draw() % 4 != 0) return;
    // Fades get more than their share: input then must be ignored cleanly.
    const float chance = d->isInTransition() ? 0.5f : busy;
    if (float(draw() % 1000) >= chance * 1000) return;

    const int kind = draw() % 100;
    auto anywhere = [&] {
      return Vec2(float(draw() % int(win.width + 40)) - 20, float(draw() % int(win.height + 40)) - 20);
    };
    if (kind < 35) {
      const Vec2 p = anywhere();
      tap(nextId(), p, 1 + draw() % 4);
      ++counts.taps;
    } else if (kind < 60) {
      std::vector<engine::MenuItem*> items;
      if (d->getRunningScene()) collectItems(d->getRunningScene(), items);
      if (items.empty()) return;
      engine::MenuItem* item = items[size_t(draw()) % items.size()];
      const engine::Size s = item->getContentSize();
      tap(nextId(),
          item->convertToWorldSpace(
              Vec2(s.width * float(draw() % 100) / 100, s.height * float(draw() % 100) / 100)),
          1 + draw() % 3);
      ++counts.buttonTaps;
    } else if (kind < 75) {
      const int id = nextId();
      Vec2 p = anywhere();
      queue({Ev::Down, id, p, 0});
      const int steps = 2 + draw() % 20;
      for (int i = 1; i <= steps; ++i) {
        p = p + Vec2(float(draw() % 81 - 40), float(draw() % 81 - 40));
        queue({Ev::Move, id, p, i});
      }
      queue({Ev::Up, id, p, steps + 1});
      ++counts.drags;
    } else if (kind < 87) {
      const int fingers = 2 + draw() % 2;
      for (int f = 0; f < fingers; ++f) {
        const int id = nextId();
        Vec2 p = anywhere();
        queue({Ev::Down, id, p, 0});
        queue({Ev::Move, id, p + Vec2(float(draw() % 41 - 20), float(draw() % 41 - 20)), 1 + draw() % 10});
        queue({Ev::Up, id, p, 11 + draw() % 30});
      }
      ++counts.multiTouches;
    } else if (kind < 95) {
      queue({Ev::KeyDown, 0, Vec2(), 0, engine::KeyCode::BACK});
      queue({Ev::KeyUp, 0, Vec2(), 1 + draw() % 5, engine::KeyCode::BACK});
      ++counts.backKeys;
    } else if (kind < 98) {
      const engine::KeyCode k = draw() % 2 ? engine::KeyCode::MENU : engine::KeyCode::ENTER;
      queue({Ev::KeyDown, 0, Vec2(), 0, k});
      queue({Ev::KeyUp, 0, Vec2(), 1 + draw() % 5, k});
      ++counts.otherKeys;
    } else if (AppDelegate* app = currentApp(); app && trips_) {
      // A trip to the background and back, as minimising the window does.
      app->applicationDidEnterBackground();
      app->applicationWillEnterForeground();
      ++counts.backgrounds;
    }
  }

  Counts counts;

 private:
  enum class Ev { Down, Move, Up, KeyDown, KeyUp };
  struct Pending {
    Ev kind;
    int id;
    Vec2 at;
    int delay;
    engine::KeyCode key = engine::KeyCode::NONE;
  };

  int draw() { return static_cast<int>(rng_() & 0x7fffffff); }
  int nextId() { return 1 + (id_++ % 8); }
  void tap(int id, Vec2 p, int hold) {
    queue({Ev::Down, id, p, 0});
    queue({Ev::Up, id, p, hold});
  }
  void queue(Pending p) {
    if (p.delay <= 0)
      send(p);
    else
      pending_.push_back(p);
  }
  void send(const Pending& p) {
    engine::Director* d = engine::Director::getInstance();
    switch (p.kind) {
      case Ev::Down:
        d->injectTouchBegan(p.id, p.at);
        break;
      case Ev::Move:
        d->injectTouchMoved(p.id, p.at);
        break;
      case Ev::Up:
        d->injectTouchEnded(p.id, p.at);
        break;
      case Ev::KeyDown:
        d->injectKey(p.key, true);
        break;
      case Ev::KeyUp:
        d->injectKey(p.key, false);
        break;
    }
    ++counts.events;
  }

  std::vector<Pending> pending_;
  int id_ = 0;
  std::minstd_rand rng_;
  bool trips_ = true;
};

}  // namespace flaktest
