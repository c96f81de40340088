#pragma once
// Autoplay: a built-in player for the desktop's --autoplay, soak runs and
// benchmarks. It plays the main mode the way a decent player would: on the
// menu it continues the saved run or starts a new one, in battle it aims at
// the helicopter it can hit soonest (leading its motion) and holds fire,
// uses props when they help, buys deals between waves in a sensible order,
// revives when the game-over screen offers it and starts again after a run.
//
// It looks at the running scene to decide (a battle through its read-only
// BattleLayer::snapshot()), but it acts only through the touches and key
// presses a player makes (Director::inject*), so every screen sees exactly
// what it would see from a person. Call update() once a frame, before the
// director's frame (FrameStep's player callback); all on the game's thread.
// A library of its own, above the shell: the shell never names it.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_layer.h"
#include "engine/backend.h"
#include "engine/types.h"

namespace engine {
class MenuItem;
class Node;
class Scene;
}  // namespace engine
class BattleHud;
class GameOverLayer;
class weaponDealLayer;
class mainMenuLayer;
class PurchaseLayer;

// An enabled, visible button in root's subtree that shows the picture
// `stem` ("newgame" matches newgame.png and newgame-cn.png), or null. The
// web page's tests find buttons the way the built-in player does.
engine::MenuItem* findButton(engine::Node* root, const char* stem);
// A node's centre in window points.
engine::Vec2 centreOf(const engine::Node* node);

class Autoplay {
 public:
  // menuKeyOffers: the ads mode brings its offers up on the Menu key alone
  // (the desktop's --ads demo: no stand-in host presses it, the person at
  // the keyboard does), so the player presses it once on each screen with
  // an offer. Otherwise the host brings them up and the player waits.
  explicit Autoplay(bool menuKeyOffers = false) : menuKeyOffers_(menuKeyOffers) {}

  struct Stats {
    long touches = 0;       // touch-downs sent (taps and fire fingers)
    long moves = 0;         // touch moves sent (re-aiming)
    long keys = 0;          // key presses sent
    int waves = 0;          // battles started
    int props = 0;          // prop buttons tapped
    int deals = 0;          // deal buttons tapped
    int revives = 0;        // revive buttons tapped
    int restarts = 0;       // runs started again after a game over
    int purchases = 0;      // shop packs bought
    int losses = 0;         // game-over screens of lost battles
    int runsCompleted = 0;  // all eight waves cleared
  };

  // The next frame's decisions, from the scene as it is now.
  void update();
  const Stats& stats() const { return stats_; }
  // One line for the log: what the player has done so far.
  std::string summary() const;

  // Touch ids the player uses: one finger holds the fire, another taps.
  static constexpr int kFireFinger = 41;
  static constexpr int kTapFinger = 42;

 private:
  void onSceneChanged();
  void playBattle(BattleLayer* battle);
  void aimAndFire(const BattleLayer::Snapshot& battle);
  void useProps(const BattleLayer::Snapshot& battle, BattleHud* hud);
  void finishGameOver(GameOverLayer* over);
  void buyDeals(weaponDealLayer* deals);
  void chooseOnMenu(mainMenuLayer* menu);
  void shopFor(PurchaseLayer* shop);
  // Ends the battle's record (won: it led to the deal screen) and logs it.
  void closeRecord(bool won);

  // A tap on a node (its centre in window points): down now, up two frames
  // later. False while another tap is still under way.
  bool tapNode(engine::Node* node);
  bool tapAt(engine::Vec2 point);
  void pressBack();
  void pressKey(engine::KeyCode key);
  void releaseFire();
  bool uiReady() const;
  // With menuKeyOffers: the Menu key, once per screen (true when pressed).
  bool askForOffer();

  Stats stats_;
  bool menuKeyOffers_ = false;
  bool offerAsked_ = false;     // on the screen (or game-over overlay) on show
  BattleLayer::Snapshot view_;  // the battle this frame (its lists keep their room)
  engine::Scene* scene_ = nullptr;
  long frame_ = 0;
  long sceneFrame_ = 0;   // frame the running scene appeared
  long nextUiFrame_ = 0;  // earliest frame for the next screen tap
  long tapReleaseFrame_ = -1;
  engine::Vec2 tapPoint_;
  bool fireDown_ = false;
  engine::Vec2 fireAim_;
  long propReadyFrame_[4] = {0, 0, 0, 0};
  // Helicopters with a rocket on its way to them, until it should have hit.
  struct Claim {
    const void* body;  // a Snapshot::Body's id
    long untilFrame;
  };
  std::vector<Claim> claims_;
  const void* target_ = nullptr;  // aimed at now (a Snapshot::Body's id)
  float targetTime_ = 0;          // seconds a shot fired now takes to reach it
  int lastShotClock_ = -1;        // the cannon's last shot, to see a new one
  long keyReleaseFrame_ = -1;
  engine::KeyCode keyCode_ = engine::KeyCode::NONE;
  long gameOverFrame_ = 0;                   // the game-over screen being answered appeared
  const GameOverLayer* gameOver_ = nullptr;  // the game-over screen being answered
  int battleTimeLeft_ = 0;
  int reviveTaps_ = 0;
  int boughtHere_ = 0;        // packs bought on this visit to the shop
  bool shopVisited_ = false;  // since the last battle began
  int lossWave_ = 0;          // the wave last lost, and how often in a row
  int lossesHere_ = 0;
  // The battle being played, for its record line.
  struct Record {
    bool open = false, won = false;
    int wave = 0, coins = 0, lastLife = 0, lifeLost = 0, kills = 0, revives = 0;
    long frames = 0;  // of battle running, unpaused
  };
  Record record_;
};
