#pragma once
// The title screen. Besides its buttons it is a small physics toy with its
// own Box2D world: the game's title hangs from pins as six swinging tiles
// (two letters each) with the version plate under the last one, and the
// cannon at the bottom turns to every touch above it and fires a rocket. A
// rocket that hits a tile knocks it off its pin and bursts.
//
// Ownership: the layer owns its world and contact listener; the world owns
// every body and joint; sprites, emitters and menus belong to the layer.
// Bodies are only created and destroyed outside the world's Step.
#include <box2d/box2d.h>

#include <memory>

#include "engine/event.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/particle.h"
#include "engine/placements.h"
#include "engine/sprite.h"
#include "physics/game_world.h"

class ContactListener;
class ZoomButton;

class mainMenuLayer : public engine::Layer {
 public:
  static constexpr int kTitleTiles = 6;
  static constexpr int kMaxRemovedBodies = 2048;
  static constexpr int kMaxBurstsPerStep = 6;
  // z-order of the layer in its scene.
  static constexpr int kSceneZ = 5;

  // Seeds engine::gameRand() from the time of day, then a scene holding the layer at
  // z-order 5. Every screen that goes back to the menu uses this.
  static engine::Scene* scene();
  static mainMenuLayer* create();
  [[nodiscard]] bool init() override;
  ~mainMenuLayer() override;  // listeners, then the world, then the listener

  // --- building ------------------------------------------------------------
  void initBox2dWorld();
  void addTitle2();
  void displayMainMenu();
  void showFTMenu();
  void showMusicButton();
  void showExitNotice();
  // New Game while a run can be continued asks first: "Start again from
  // wave 1?" over the menu, with yes and no (no, or the back key, keeps the
  // run). Built on first use, laid out with the screen.
  void showRestartQuestion();
  void initEmitter();
  // A hanging body on a pin at the sprite's top centre; index numbers the pin
  // (0..5 tiles, 6 the plate).
  void addSpriteInBox2d(engine::Sprite* sprite, int index);
  // The rocket's bullet body, flying along the barrel.
  void addProjectileInBox2d(engine::Sprite* sprite);

  // The window changed size: walls, the hanging title (each piece keeps its
  // swing or its place on the floor), buttons, cannon (keeping its angle)
  // and the exit notice follow it.
  void onFrameResize(const engine::Size& win) override;

  // --- running -------------------------------------------------------------
  void update(float dt) override;
  void handleCollision();
  // Slides the big buttons and the hint picture in (true) or off screen;
  // the bottom row (social, About, shop and the music toggle), which stays
  // where it is, is switched on and off with them so that nothing behind
  // the exit notice takes a tap.
  void setMenuEnabled(bool enabled);
  // Touch began: aim and fire when the touch is above the barrel's pivot.
  bool fireAt(engine::Vec2 touch);
  // Back key released.
  void onBackKey();

  // --- button actions ------------------------------------------------------
  void actionContinue(engine::Node* sender);
  void actionNewGame(engine::Node* sender);
  void actionChallenge(engine::Node* sender);
  void actionMoreGames(engine::Node* sender);
  void actionAbout(engine::Node* sender);
  void actionShop(engine::Node* sender);
  void actionFacebook(engine::Node* sender);
  void actionTwitter(engine::Node* sender);
  void musicButtonTapped(engine::Node* sender);
  void actionYes(engine::Node* sender);
  void actionNo(engine::Node* sender);
  void actionRestartYes(engine::Node* sender);
  void actionRestartNo(engine::Node* sender);
  void actionNod(engine::Node* sender);

  b2World* getWorld() const { return world.get(); }

  // --- parts (read by tests; owned by the layer or its world) ---------------
  engine::Sprite* titleTiles[kTitleTiles] = {};
  engine::Sprite* versionPlate = nullptr;
  engine::Menu* mainMenu = nullptr;
  engine::Sprite* tipsSprite = nullptr;
  engine::Sprite* cannonDown = nullptr;
  engine::Sprite* cannonUp = nullptr;
  std::unique_ptr<physics::GameWorld> world;
  b2Body* groundBody = nullptr;
  std::unique_ptr<ContactListener> contactListener;
  engine::ParticleSystem* explosion = nullptr;
  ZoomButton* exitYesButton = nullptr;
  ZoomButton* exitNoButton = nullptr;
  engine::Sprite* exitNotice = nullptr;
  engine::Node* restartQuestion = nullptr;  // the panel, its text and its two buttons
  ZoomButton* restartYesButton = nullptr;
  ZoomButton* restartNoButton = nullptr;
  engine::MenuItemToggle* musicToggle = nullptr;
  engine::Menu* ftMenu = nullptr;     // social, About and shop row
  engine::Menu* musicMenu = nullptr;  // holds musicToggle

 protected:
  mainMenuLayer();

 private:
  // Stops the frame step and fades to the scene (no-op when null).
  void leaveFor(engine::Scene* next);
  // The saved run can be continued (Continue is on the menu).
  static bool runToContinue();
  void placeTrail(engine::Node* rocket, engine::Node* trail) const;
  void removeRocket(b2Body* body);
  // The floor and walls of the world for a window.
  void buildWalls(const engine::Size& win);
  // The title row's scale for a window, and where its tiles and the version
  // plate rest (at: kTitleTiles + 1 centres; null: the sprites are put
  // there, scaled).
  float placeTitle(const engine::Size& win, engine::Vec2* at = nullptr);
  void rehangTitle(const engine::Size& win);

  engine::Placements placements;
  engine::Size laidOutFor;  // the window the title and walls were made for
  bool menuShown = true;    // the big buttons rest on screen (no exit notice)

  engine::ListenerHandle<engine::EventListenerTouchOneByOne> touchListener;
  engine::ListenerHandle<engine::EventListenerKeyboard> keyListener;
};
