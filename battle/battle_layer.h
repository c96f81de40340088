#pragma once
// The battle both modes fight, as the coordinator of its parts: scene
// layout, physics world, cannon, shield, the frame step, cannon fire, wrecks,
// pilots, effects and props. The spawner's plan (Spawner), the collision
// rules (CollisionResolver: contacts in, hits out) and the body sweep
// (BodySweep) are plain classes of their own; the layer plays what they
// decide. Each mode derives from it and answers
// only its differences: its run values (RunValues), its clock (hooks
// below), its spawn band, its touch rule, its game-over result and whether
// it shows a wave caption.
//
// Ownership: the layer owns its physics world and contact record (deleted
// in the destructor, world first); the scene graph owns every sprite, label
// and particle system (children of the layer). Bodies are destroyed only in
// the frame step, collision handling and prop clean-up, never inside a
// contact callback. All positions are points of the layer (the window),
// rotations degrees clockwise; velocities m/s.
//
// Input listeners are registered at a fixed priority (not bound to the
// node), so they keep receiving events while the layer is paused: every
// handler and prop checks GameManager::paused itself.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_view.h"
#include "battle/battle_world.h"
#include "battle/body_sweep.h"
#include "battle/collision_resolver.h"
#include "battle/keyboard_aim.h"
#include "battle/particle_effect.h"
#include "battle/run_values.h"
#include "battle/sprite_pools.h"
#include "engine/action.h"
#include "engine/backend.h"
#include "engine/event.h"
#include "engine/layer.h"
#include "engine/particle.h"
#include "engine/placements.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "rules/game_context.h"

namespace engine {
class Action;
class Scene;
}  // namespace engine
class ActedSprite;
class BackgroundLayer;
class Helicopter;
class Pilot;

class BattleLayer : public engine::Layer {
 public:
  static constexpr int kPilotSlots = 2048;
  static constexpr int kMaxPilots = 2040;  // addPilotAtPosition stops here
  static constexpr int kExplosions = 3;
  static constexpr int kHitListSize = CollisionResolver::kMaxHits;
  static constexpr int kListenerPriority = 10;
  static constexpr int kMaxFingers = 2;  // the aiming rule reads two at most

  // A battle scene: the battle layer at z-order 5, its HUD at 6, linked
  // both ways. Null (and one log line) when either is missing.
  static engine::Scene* makeScene(BattleLayer* layer, BattleView* hud);
  // The same for a mode's own layer and HUD classes, both on `context`.
  // The layer is built first: its set-up prepares the run values the HUD
  // then shows.
  template <class ModeLayer, class ModeHud>
  static engine::Scene* makeScene(const GameContext& context) {
    ModeLayer* layer = ModeLayer::create(context);
    ModeHud* hud = ModeHud::create(context);
    return makeScene(layer, hud);
  }

  ~BattleLayer() override;

  // The shared set-up, in the order of a battle's start (both modes).
  [[nodiscard]] bool init() override;
  // The frame step.
  void update(float dt) override;
  // The window changed size: the ground's edges, the cannon at the middle,
  // the sweep margins and the spawn band follow the new width; every body
  // keeps its place, the barrel its angle, an open overlay stays open.
  // Never called inside the frame step.
  void onFrameResize(const engine::Size& win) override;
  // The return-from-background check runs when the layer is drawn.
  void draw(engine::Renderer& renderer, const engine::Affine& transform) override;

  // --- the mode's answers ------------------------------------------------
  virtual RunValues& run() = 0;
  const RunValues& run() const { return const_cast<BattleLayer*>(this)->run(); }
  // The clock value the HUD shows (seconds left, or seconds survived).
  virtual int32_t hudClock() const = 0;
  // False once the mode's clock has ended the battle (main: time out).
  virtual bool clockRunning() const { return true; }
  // cannonLife >= 1 and the clock still running: spawner, frame step and
  // the return-from-background pause all ask this.
  bool battleRunning() const { return cannonLife >= 1 && clockRunning(); }
  // Top of the spawn band in points (main: above the screen).
  virtual int spawnBandTop() const = 0;
  // The "WAVE %d" caption at the start.
  virtual bool showsWaveCaption() const { return true; }
  // What a lost battle hands the game-over overlay.
  struct GameOverParams {
    int score = 0;
    int seconds = 0;
    BattleLayer* reviveTarget = nullptr;
  };
  virtual GameOverParams lostBattleParams() = 0;
  // The wave clock, every second.
  virtual void clockIt(float dt) = 0;
  // Registers the touch listener of the mode's aiming rule at
  // kListenerPriority and stores it in touchListener. The default is the
  // main rule: all current fingers at once (aimWithFingers).
  virtual void registerTouchInput();

  // --- timers ----------------------------------------------------------
  void gameLogic(float dt);  // the spawner, every spawnInterval seconds
  // Every 0.1 s: the clock the cannon's reload is measured on.
  void tickCount(float dt);

  // --- physics set-up ----------------------------------------------------
  void initBox2dWorld();
  void addCannonInBox2d();
  void addCannonShieldInBox2d();
  // One helicopter (tag 1) at p with its body; null if it cannot be built.
  Helicopter* addTargetInBox2d(engine::Vec2 p);

  // --- cannon fire ---------------------------------------------------------
  // The barrel angle (degrees clockwise from up) that points at `location`;
  // false when the location is not at least one point above the barrel.
  bool aimAngle(engine::Vec2 location, float& degrees) const;
  // The main aiming rule for a list of touch locations (first two count).
  void aimWithFingers(const engine::Vec2* locations, int count);
  void cannonAutoFireCannon();
  void cannonAutoFireRocket();
  void addProjectileInBox2d(engine::Sprite* sprite);
  void addProjectileInBox2d(engine::Sprite* sprite, float offsetDegrees);
  void addRocketInBox2d(engine::Sprite* sprite);
  // One helicopter bullet from muzzle p, gun rotation gr, helicopter rotation hr.
  void heliFireAt(engine::Vec2 p, float gr, float hr);

  // --- collisions, wrecks, pilots, effects ----------------------------------
  // True when the battle has just been lost (the frame step stops then).
  bool handleCollision();
  // The shot-down reward of a helicopter at p (explosion, points, coins,
  // shake); with createRemains the pilot and the wreck as well (rocket hits).
  void shotDownReward(Helicopter* heli, engine::Vec2 p, float r, bool createRemains);
  void calcWreckSpeed(float r);
  void addWreck(engine::Vec2 p, float r);
  void addBoxBodyForWreck(engine::Sprite* sprite, int k);
  void addPilotAtPosition(engine::Vec2 p);
  void removePilot(Pilot* pilot);
  void shake();
  void flash();
  void initEmitter(int i);
  void playEmitter(engine::Vec2 p);
  void initLittleEmitter();
  void smokeAt(engine::Vec2 q);
  // Freezes everything that belongs to the battle, children included (this
  // layer's subtree and the HUD's); the overlays over it keep running, and
  // resumeBattle carries every timer and action on from where it stopped.
  void pauseBattle();
  void resumeBattle();
  // Battle lost: clock stopped, layer paused, HUD off, game-over overlay.
  void loseBattle();
  // Pauses the layer, disables and hides the HUD and adds a game-over
  // overlay with these parameters at z-order 100.
  void openGameOver(int score, int seconds, BattleLayer* reviveTarget);
  // The game-over overlay is a screen of the level above; the screen table
  // hands its factory in here (installScreens). The factory returns an
  // autoreleased node with its parameters set, or null when it fails.
  // `context` is the battle's.
  using GameOverFactory = engine::Node* (*)(const GameContext& context, int score, int seconds,
                                            BattleLayer* reviveTarget);
  static void setGameOverFactory(GameOverFactory factory);
  // Revive after a lost battle: full life, HUD back, clock running again,
  // then the pause overlay.
  void continueGame();

  // --- props (battle_layer_props.cpp) ---------------------------------------
  void actionProps(int index);
  void fallStones();
  void addStoneInBox2d(engine::Sprite* sprite, float vx, float vy);
  void windStorm();
  void doWindStorm();
  void shieldProtect();
  void shieldTimeOut(engine::Node* sender);
  void restoreLife();

  // --- keys ------------------------------------------------------------------
  void onKeyPressed(engine::KeyCode key);
  void onKeyReleased(engine::KeyCode key);
  // The window lost the keyboard: as the back key in a battle in progress
  // (the pause overlay opens; the music goes on), never a resume.
  void windowLostFocus();
  void onExit() override;

  // --- what the battle looks like, read-only -------------------------------
  // A copy of what tests, the built-in player and the benchmarks read: plain
  // values, in the layer's points (its origin is the window's), rotations
  // degrees clockwise. Changing it changes nothing in the battle.
  struct Snapshot {
    // A body of the world as it was at the snapshot.
    struct Body {
      const void* id = nullptr;  // the same body from frame to frame (compare only)
      engine::Vec2 position;     // points
      engine::Vec2 velocity;     // points per second
      float rotation = 0;
    };
    bool running = false;   // battleRunning()
    bool hasWorld = false;  // false only when the physics world could not be made
    engine::Size win;
    int32_t waveScore = 0;
    int32_t kills = 0;  // helicopters shot down in this battle
    int32_t cannonLife = 0;
    int32_t clock = 0;  // hudClock()
    // The cannon: its base's position, the barrel's pivot (on the layer and
    // in window points) and angle, the fire flags and the reload clocks.
    engine::Vec2 cannonBase;
    engine::Vec2 barrel;
    engine::Vec2 barrelInWindow;
    float barrelRotation = 0;
    float spreadAngle = 0;
    bool firing = false;
    int32_t shotClock = 0;
    int32_t lastShotClock = 0;  // shotClock at the last shot
    // The props' state: the shield up (and how opaque), a storm waiting for
    // the next frame step, each prop usable now.
    bool shieldShown = false;
    int shieldOpacity = 0;
    bool windPending = false;
    std::array<bool, RunValues::kProps> propUsable{};
    // The run values the player weighs.
    bool rocketLauncher = false;
    bool doubleCannon = false;
    int32_t fullLife = 0;
    int32_t fireInterval = 0;
    // Pilot slots used (emptied ones count until the battle ends) and the
    // next explosion slot.
    int32_t pilotCount = 0;
    int32_t nextExplosion = 0;
    // The bodies: helicopters and their bullets in the world's order, the
    // pilots (their torsos) in slot order.
    std::vector<Body> helicopters;
    std::vector<Body> heliBullets;
    std::vector<Body> pilots;
  };
  Snapshot snapshot() const;
  // The same into `into`, whose lists keep their room (no allocation once
  // they are big enough: the built-in player takes one every frame).
  void snapshot(Snapshot& into) const;

  // The HUD over the battle (not owned; the scene holds it). Null when the
  // layer was built without a scene.
  BattleView* hudView() const { return hud; }
  physics::GameWorld* world() const { return physicsWorld ? physicsWorld->world() : nullptr; }
  ContactListener* contactRecord() const { return physicsWorld ? &physicsWorld->contacts() : nullptr; }
  engine::Size winSize() const { return win_; }

 protected:
  explicit BattleLayer(const GameContext& context);

  // Touch bookkeeping for the main rule: the fingers down, in order of
  // arrival (the engine reports one touch per event).
  void fingersBegan(const std::vector<engine::Touch*>& touches);
  void fingersMoved(const std::vector<engine::Touch*>& touches);
  void fingersEnded(const std::vector<engine::Touch*>& touches);

  // What the two modes' layers use too: the outside world, the HUD, score
  // and life, and what the challenge's aiming rule turns and sets.
  // Everything outside the battle its code reaches: rule book, saved
  // progress, sounds, director and host; handed in at creation.
  const GameContext context;
  engine::ListenerHandle<engine::EventListener> touchListener;
  BattleView* hud = nullptr;
  int32_t waveScore = 0;
  int32_t cannonLife = 0;
  // The cannon and its shield live as long as the layer, whatever happens to
  // them on the layer: the battle reads them every frame, so it holds its own
  // reference rather than trusting that nothing ever takes them off.
  engine::RefPtr<engine::Sprite> cannonBarrel;
  bool firing = false;
  float spreadAngle = 0;

 private:
  // Set-up and inspection for tests and benchmarks (tests/support/battle_access.h).
  friend struct BattleAccess;

  engine::ListenerHandle<engine::EventListenerKeyboard> keyListener;
  int32_t kills = 0;                          // helicopters shot down in this battle
  engine::RefPtr<engine::Sprite> cannonBase;  // held as the barrel is
  // One hit flash for each of the two, made once and run again on every hit.
  engine::RefPtr<engine::Action> cannonFlash[2];
  engine::RefPtr<engine::Sprite> shieldSprite;
  std::array<engine::ParticleSystem*, kExplosions> explosionPool{};
  int32_t nextExplosion = 0;
  engine::ParticleSystem* hitSmoke = nullptr;
  // The world and the contact record, owned together (contactRecord()).
  std::unique_ptr<BattleWorld> physicsWorld;
  int32_t shotClock = 0;
  int32_t lastShotClock = 0;
  BackgroundLayer* backgroundLayer = nullptr;
  // The screen shake's move out and back, made once and run again for
  // every shake (shakeOut is held by shakeMove).
  engine::RefPtr<engine::Sequence> shakeMove;
  engine::MoveTo* shakeOut = nullptr;
  bool windPending = false;
  std::array<Pilot*, kPilotSlots> pilotSlots{};
  int32_t pilotCount = 0;
  engine::ParticleSystem* bloodBurst = nullptr;
  // Wreck launch vectors V_1..V_5 of the last calcWreckSpeed (index 0 unused).
  std::array<b2Vec2, 6> wreckSpeed{};

  struct Finger {
    int id = 0;
    engine::Vec2 location;
  };

  // Parts of init, in its order.
  void addWaveCaption();
  void placeGroundAndCannon();  // ground, world, cannon, shield
  void startTimers();

  void sweepBodies();
  void expirePilots();
  // handleCollision's hits, one by one; true when the battle was lost.
  bool resolveHits(const CollisionResolver::Events& events);
  // A frame's kills and hits are paid and shown once: while the frame step
  // (or a collision pass or a sweep run on its own) gathers, the coins they
  // earn and the HUD's values (money, life, clock, coins) only pile up;
  // settleRewards, the frame's last step, pays them in one save (not one a
  // kill) and refreshes the HUD once. Outside a gathering step they are paid
  // and shown at once.
  void beginGathering() { ++gathering_; }
  // Ends a gathering step; the outermost one settles.
  void endGathering() {
    if (--gathering_ == 0) settleRewards();
  }
  void earnCoins(int32_t n);
  void hudChanged();         // a shown value changed
  void settleRewards();      // the coins earned paid, then numFiredChanged if anything changed
  int gathering_ = 0;        // gathering steps under way
  int64_t coinsEarned_ = 0;  // not paid yet
  bool hudStale_ = false;
  // The pilot's bodies out of the world and its sprites off the layer (its
  // slot is the caller's business).
  void dropPilot(Pilot* pilot);
  void destroyCollected(b2Body* body);
  // A shot's sprite from its pool (or new), on the layer with its tag.
  engine::Sprite* newShot(const char* picture, int tag);
  // Off the layer; into its pool when it has one (SpritePools::keep).
  void removeSprite(engine::Node* sprite);
  // A rocket's smoke trail (its user data) stopped, off the layer, into its pool.
  void dropTrail(engine::Node* rocket);
  SpritePools pools_;

  engine::Size win_;
  engine::Placements placements_;
  // Reused every frame: no allocation in the steady state.
  BodySweep sweep_;
  int32_t firstLivePilot_ = 0;  // every slot below is empty
  std::array<Finger, 16> fingers_{};
  int fingerCount_ = 0;
  KeyboardAim keyAim_;
  // The barrel by keyboard, before the frame's shots: within the angles a
  // finger can reach (one point above the barrel, at either edge).
  void turnBarrelByKeys(float dt);
  // Opens the pause overlay as the back key does in a battle in progress;
  // nothing (false) when it is paused already or not in progress.
  bool pauseAsBackDoes();
  void showCursor();  // the crosshair while aiming, the arrow otherwise
};
