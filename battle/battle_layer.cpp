/*
 * Runs one battle: it builds the sprites, the physics world, the timers and the input listeners,
 * then moves everything on once a frame. Timers bring in helicopters and advance the shot clock.
 * Touches and keys set the aim and a firing state, which the next update() reads before it steps
 * the physics, settles hits, sweeps bodies and expires pilots, in that order. Kills raise
 * waveScore at once, while their coins and the HUD refresh wait for the outermost gathering to
 * end. A lost battle pauses under the game-over overlay, and continueGame() takes the same battle
 * up again.
 */
#include "battle/battle_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "battle/acted_sprite.h"
#include "battle/background_layer.h"
#include "battle/collision_resolver.h"
#include "battle/helicopter.h"
#include "battle/layout.h"
#include "battle/particle_effect.h"
#include "battle/pilot.h"
#include "battle/spawner.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/exact_math.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/math.h"
#include "physics/box2d_sprite.h"
#include "physics/physics.h"
#include "rules/clamped_sum.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {

// Explosions, smoke and blood are drawn above the ground (2) and the cannon (0), but under the
// game-over overlay (100).
constexpr int kEffectsZ = 10;
// The cannon's own colour: its pictures untinted, where every hit flash starts.
constexpr engine::Color3B kCannonColour{255, 255, 255};
constexpr int kGameOverZ = 100;
// The screen table's game-over overlay (setGameOverFactory); null until installed.
BattleLayer::GameOverFactory gGameOverFactory = nullptr;
constexpr int kPilotLifetimeSeconds = 6;
// This and the offset below are fractions of the window width. In a window 1000 points wide a
// helicopter's bullet flies at 15 m/s and starts 25 points from the gun.
constexpr float kBulletSpeed = 0.015f;
constexpr float kBulletOffset = 0.025f;

// Wreck launch vectors before the helicopter's rotation, k = 1..5.
const b2Vec2 kWreckBase[6] = {{0, 0}, {0, 25}, {-10, -10}, {10, -10}, {5, -10}, {-15, 10}};

// Wreck piece outlines (metres, body-local), k = 1..5.
struct WreckOutline {
  // How many points of v are in use. Box2D needs at least three for a polygon, so the blank entry
  // 0 must not reach Set.
  int count;
  b2Vec2 v[5];
};
// Entry 0 is blank so that a piece is looked up by its own number, as in kWreckBase,
// kWreckPictures and wreckShape(). The four tables must stay in step.
const WreckOutline kWreckOutlines[6] = {
    {0, {}},
    {3, {{-0.375f, 0.28125f}, {-0.46875f, -0.225f}, {0.46875f, -0.175f}}},
    {4, {{-0.1125f, 0.228125f}, {-0.421875f, 0.03125f}, {-0.275f, -0.21875f}, {0.44375f, -0.084375f}}},
    {3, {{-0.01875f, 0.115625f}, {-0.340625f, -0.06875f}, {0.346875f, -0.084375f}}},
    {4, {{-0.471875f, 0.009375f}, {-0.465625f, -0.203125f}, {0.284375f, -0.203125f}, {0.4875f, 0.20625f}}},
    {5,
     {{-0.48125f, 0.109375f},
      {-0.39375f, -0.10625f},
      {-0.0125f, -0.196875f},
      {0.475f, 0.09375f},
      {0.271875f, 0.23125f}}},
};

// Piece k's picture ("wreck%d.png"), k = 1..5.
constexpr const char* kWreckPictures[6] = {nullptr,      "wreck1.png", "wreck2.png",
                                           "wreck3.png", "wreck4.png", "wreck5.png"};

// Piece k's polygon, k = 1..5, made once: Set works the hull, normals and
// centroid out the same way every time, so every piece gets exactly the
// shape a Set of its own would give it.
const b2PolygonShape& wreckShape(int k) {
  // A function's static is built at the first call and lives until the program ends, so the
  // reference handed out stays valid.
  static const std::array<b2PolygonShape, 6> shapes = [] {
    std::array<b2PolygonShape, 6> made{};
    for (size_t i = 1; i < made.size(); ++i) made[i].Set(kWreckOutlines[i].v, kWreckOutlines[i].count);
    return made;
  }();
  return shapes[size_t(k)];
}

// Where cannon fire leaves the barrel: layout::kMuzzle of the window width
// from the pivot, along `degrees` (clockwise from up).
engine::Vec2 launchPoint(engine::Vec2 pivot, float degrees, float winWidth) {
  // Sine goes to x and cosine to y because 0 degrees is straight up. At -90 the point lies level
  // with the pivot, kMuzzle window widths to its left.
  const float rad = engine::degToRad(degrees);
  return engine::Vec2(pivot.x + engine::exact::sin(rad) * layout::kMuzzle * winWidth,
                      pivot.y + engine::exact::cos(rad) * layout::kMuzzle * winWidth);
}

// The body of a shell or rocket: `speed` m/s along `degrees`, weightless.
void launchBody(physics::GameWorld& world, BodyKind kind, engine::Sprite* sprite, float degrees,
                float speed) {
  const float b = engine::degToRad(degrees);
  // The sprite has to be in place before this call: the body takes its starting position and the
  // size of its box from it.
  b2Body* body = physics::createBody(world, kind, sprite, sprite->getPosition(),
                                     physics::boxShape(sprite->getContentSize()),
                                     b2Vec2(speed * engine::exact::sin(b), speed * engine::exact::cos(b)));
  physics::applyWeightlessForce(body);
}

}  // namespace

// --- scene, construction -----------------------------------------------------

engine::Scene* BattleLayer::makeScene(BattleLayer* layer, BattleView* hud) {
  // Either argument is null when its own building failed. The caller then gets null instead of a
  // scene with half a battle in it.
  if (!layer || !hud) {
    engine::logError("screen.build_failed", "battle scene: the battle layer or its HUD could not be built");
    return nullptr;
  }
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer, 5);
  scene->addChild(hud->viewNode(), 6);
  // The two are linked both ways, and only after init() has run. That is why the battle's own code
  // tests hud before using it.
  hud->setBattle(layer);
  layer->hud = hud;
  return scene;
}

BattleLayer::BattleLayer(const GameContext& context) : context(context) {}

BattleLayer::~BattleLayer() {
  // The world frees every body and joint still in it, then the record goes
  // with it. Sprites die later with the node's children; none of them
  // touches its body on the way out.
  physicsWorld.reset();
}

bool BattleLayer::init() {
  if (!engine::Layer::init()) return false;
  // Kept for the placing and the physics set-up below. Later changes of size arrive through
  // onFrameResize().
  win_ = context.director().getWinSize();
  GameManager& gm = context.manager();
  // Left set, this flag would make draw() open the pause overlay on the first frame.
  gm.resumedFromBackground = false;
  // A battle never starts under a pause overlay: a flag left over from an
  // earlier scene would otherwise swallow every touch and prop of this one.
  gm.paused = false;

  backgroundLayer = BackgroundLayer::create(gm.debugMode);
  if (!backgroundLayer) return false;
  addChild(backgroundLayer, 0);

  // Both clocks start level, so the first shot also waits for a full reload: 12 counts, or four
  // ticks of tickCount(), with the plain cannon.
  shotClock = 0;
  lastShotClock = 0;
  firing = false;
  windPending = false;

  if (showsWaveCaption()) addWaveCaption();
  // A battle begins with the life the run hands over, which may be less than full. Only
  // continueGame() fills it up.
  cannonLife = run().startLife();
  placeGroundAndCannon();
  // After the sprites are made: gameLogic() and update() use the barrel and the shield sprite
  // without testing for null.
  startTimers();

  pools_.fill(context.state().level);

  registerTouchInput();
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::KeyCode k) { onKeyPressed(k); };
  keys->onKeyReleased = [this](engine::KeyCode k) { onKeyReleased(k); };
  keyListener = context.director().getEventDispatcher()->listen(keys, kListenerPriority);

  gm.playBgAudio(false);
  context.adBattleStarts();
  return true;
}

void BattleLayer::addWaveCaption() {
  char text[32];
  std::snprintf(text, sizeof text, "WAVE %d", static_cast<int>(context.state().level));
  engine::Label* caption = engine::Label::createWithTTF(text, "fonts/space.ttf", 20);
  caption->setColor(GameManager::getMenuFontColor());
  placements_.add(caption, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, win.height / 2);
  });
  // Growing and fading run side by side: over 3 s the caption swells to four times its size while
  // it disappears.
  caption->runAction(
      engine::Spawn::create({engine::ScaleBy::create(3.0f, 4.0f), engine::FadeOut::create(3.0f)}));
  addChild(caption, 0);
}

void BattleLayer::placeGroundAndCannon() {
  const float ground = GameManager::groundHeight();
  engine::Sprite* groundSprite = engine::Sprite::create("ground.png");
  placements_.add(groundSprite, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, n.getContentSize().height / 2);
  });
  addChild(groundSprite, 2);

  // The world has to exist before addCannonInBox2d() further down, which does nothing without one.
  initBox2dWorld();

  cannonBase.reset(engine::Sprite::create("cannondown.png"));
  // Captured by value in the placing rules below, because they run again at each resize, long
  // after this function has returned.
  const float baseHalf = cannonBase->getContentSize().height / 2;
  // At the middle of the window, whatever its width; the barrel keeps its
  // angle when the window changes.
  placements_.add(cannonBase.get(), [baseHalf, ground](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, baseHalf + ground);
  });
  cannonBase->setTag(tagCannon);
  cannonBarrel.reset(engine::Sprite::create("cannonup.png"));
  // The barrel's place is worked out from the base's, so the base's rule is added first. In a
  // window 600 points high the pivot sits 19.8 points above the base's centre.
  placements_.add(cannonBarrel.get(), [this, baseHalf, ground](engine::Node& n, const engine::Size& win) {
    n.setPosition(cannonBase->getPositionX() - 1, baseHalf + ground + 0.033f * win.height);
  });
  // The barrel turns about a point 30% of the way up its picture. The sprite's position is that
  // point, so aiming and launchPoint() both measure from the pivot.
  cannonBarrel->setAnchorPoint(engine::Vec2(0.5f, 0.3f));
  // Rotation is clockwise from up, so the cannon starts out pointing up and to the left.
  cannonBarrel->setRotation(-45.0f);
  addChild(cannonBarrel.get(), 0);
  addChild(cannonBase.get(), 0);
  addCannonInBox2d();

  shieldSprite.reset(engine::Sprite::create("cannonshield.png"));
  placements_.add(shieldSprite.get(), [ground](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, n.getContentSize().height / 2 + ground);
  });
  shieldSprite->setTag(tagShield);
  shieldSprite->setOpacity(0);
  // Visibility is what counts as the shield being up: flash(), the sweep and the snapshot all read
  // it. The sprite is made once, and no body is made for it here.
  shieldSprite->setVisible(false);
  addChild(shieldSprite.get(), 0);
}

void BattleLayer::onFrameResize(const engine::Size& win) {
  engine::Layer::onFrameResize(win);  // the background and an open game-over overlay
  win_ = win;
  if (physicsWorld) physicsWorld->resize(win);
  // Sprites move first, because the loop below brings the cannon's and shield's bodies to where
  // their sprites now stand.
  placements_.apply(win);
  // The cannon's and the shield's bodies go with their sprites now, not at
  // the next frame step: a paused battle has none.
  if (physics::GameWorld* w = world())
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) {
      engine::Node* sprite = physics::spriteOf(b);
      // The first test keeps a body without a sprite from matching a cannonBase or shieldSprite
      // that is itself still empty.
      if (sprite && (sprite == cannonBase.get() || sprite == shieldSprite.get()))
        physicsWorld->sync(b, sprite);
    }
}

void BattleLayer::startTimers() {
  float spawnEvery = run().spawnInterval();
  // Written as a negated comparison so that NaN is caught too, since NaN > 0 is false. Infinity
  // passes that test and is caught by isfinite.
  if (!(spawnEvery > 0.0f) || !std::isfinite(spawnEvery)) {
    // Interval 0 would spawn every frame.
    engine::logWarning("battle.spawn", "battle: spawn interval %f unusable, 1 s taken",
                       static_cast<double>(spawnEvery));
    spawnEvery = 1.0f;
  }
  schedule([this](float dt) { gameLogic(dt); }, spawnEvery, "gameLogic");
  scheduleUpdate();
  // The name is the handle by which loseBattle() stops this timer and continueGame() starts it
  // again.
  schedule([this](float dt) { clockIt(dt); }, 1.0f, "clockIt");
  schedule([this](float dt) { tickCount(dt); }, 0.1f, "tickCount");
}

void BattleLayer::registerTouchInput() {
  auto* l = engine::EventListenerTouchAllAtOnce::create();
  l->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { fingersBegan(t); };
  l->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { fingersMoved(t); };
  l->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { fingersEnded(t); };
  // A touch the system takes away counts as lifted. Otherwise its entry would stay in fingers_ and
  // go on steering the barrel.
  l->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t) { fingersEnded(t); };
  touchListener =
      context.director().getEventDispatcher()->listen<engine::EventListener>(l, kListenerPriority);
}

// --- physics set-up ---------------------------------------------------------------

void BattleLayer::initBox2dWorld() {
  physicsWorld = std::make_unique<BattleWorld>();
  if (!physicsWorld->init(win_)) physicsWorld.reset();  // every physics step checks for the world
}

void BattleLayer::addCannonInBox2d() {
  if (physicsWorld) physicsWorld->addCannonBody(cannonBase.get());
}

void BattleLayer::addCannonShieldInBox2d() {
  if (physicsWorld) physicsWorld->addShieldBody(shieldSprite.get());
}

Helicopter* BattleLayer::addTargetInBox2d(engine::Vec2 p) {
  if (!physicsWorld) return nullptr;
  const int wave = context.state().level;
  // The local reference keeps a pooled helicopter alive until addHelicopter() has returned.
  engine::RefPtr<Helicopter> spare = pools_.helicopter(wave);
  return physicsWorld->addHelicopter(this, p, wave, run().heliSpeed(), run().heliDensity(), spare.get());
}

// --- the read-only view ------------------------------------------------------------

namespace {

BattleLayer::Snapshot::Body bodyView(b2Body* b) {
  // Box2D works in metres. Position and velocity are turned into points here, so that a reader can
  // set them against sprites and the window size.
  const b2Vec2 p = PTM_RATIO * b->GetPosition();
  const b2Vec2 v = PTM_RATIO * b->GetLinearVelocity();
  const engine::Node* sprite = physics::spriteOf(b);
  // The body's address serves as the id, so an id means something only as long as that body lives.
  // A reader may compare it but should not follow it.
  return {b, engine::Vec2(p.x, p.y), engine::Vec2(v.x, v.y), sprite ? sprite->getRotation() : 0.0f};
}

}  // namespace

BattleLayer::Snapshot BattleLayer::snapshot() const {
  Snapshot s;
  snapshot(s);
  return s;
}

// Overwrites whatever the caller passes in. A caller that hands over the same Snapshot each frame
// lets the lists reuse their memory, while the version above starts with empty ones at each call.
void BattleLayer::snapshot(Snapshot& into) const {
  Snapshot& s = into;
  const RunValues& values = run();
  s.running = battleRunning();
  s.hasWorld = physicsWorld != nullptr;
  s.win = win_;
  s.waveScore = waveScore;
  s.kills = kills;
  s.cannonLife = cannonLife;
  s.clock = hudClock();
  s.cannonBase = cannonBase ? cannonBase->getPosition() : engine::Vec2();
  s.barrel = cannonBarrel ? cannonBarrel->getPosition() : engine::Vec2();
  // The pivot in window coordinates, as touches use them. It differs from barrel, which is in the
  // layer's own coordinates, whenever the layer is moved or scaled.
  s.barrelInWindow = cannonBarrel ? cannonBarrel->convertToWorldSpaceAR(engine::Vec2(0, 0)) : engine::Vec2();
  s.barrelRotation = cannonBarrel ? cannonBarrel->getRotation() : 0.0f;
  s.spreadAngle = spreadAngle;
  s.firing = firing;
  s.shotClock = shotClock;
  s.lastShotClock = lastShotClock;
  s.shieldShown = shieldSprite && shieldSprite->isVisible();
  s.shieldOpacity = shieldSprite ? int(shieldSprite->getOpacity()) : 0;
  s.windPending = windPending;
  for (int i = 0; i < RunValues::kProps; ++i) s.propUsable[size_t(i)] = values.canUseProp(i);
  s.rocketLauncher = values.rocketLauncher();
  s.doubleCannon = values.doubleCannon();
  s.fullLife = values.fullLife();
  s.fireInterval = values.fireInterval();
  s.pilotCount = pilotCount;
  s.nextExplosion = nextExplosion;
  s.helicopters.clear();
  s.heliBullets.clear();
  s.pilots.clear();
  if (physics::GameWorld* w = world())
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) {
      const int tag = physics::tagOf(b);
      if (tag == tagHelicopter) s.helicopters.push_back(bodyView(b));
      if (tag == tagHeliBullet) s.heliBullets.push_back(bodyView(b));
    }
  // Slots before firstLivePilot_ are known to be empty. A pilot is listed only while its torso
  // still has a body to read from.
  for (int32_t i = firstLivePilot_; i < pilotCount; ++i)
    if (const Pilot* p = pilotSlots[size_t(i)]; p && p->getTorso() && p->getTorso()->body)
      s.pilots.push_back(bodyView(p->getTorso()->body));
}

// --- timers -------------------------------------------------------------------------

void BattleLayer::gameLogic(float) {
  if (!battleRunning()) return;
  Spawner::Band band;
  band.win = win_;
  // The spawn band starts one and a half barrel heights above the pivot, cut to whole points. With
  // a barrel 40 points high and its pivot at 80, that gives 140.
  band.bottom = static_cast<int>(double(cannonBarrel->getContentSize().height) * 1.5 +
                                 double(cannonBarrel->getPositionY()));
  band.top = spawnBandTop();
  band.barrelRotation = cannonBarrel->getRotation();
  const Spawner::Plan plan = Spawner::next(band);
  // The result is not needed: a helicopter that could not be made is left out, and the timer tries
  // again at the next interval.
  for (int i = 0; i < plan.count; ++i) addTargetInBox2d(plan.at[size_t(i)]);
}

// Three counts each tenth of a second make 30 a second. The reloads of 6, 12 and 24 counts are
// therefore 0.2, 0.4 and 0.8 s, and a reload that is not a multiple of 3 would round up to the
// next tick.
void BattleLayer::tickCount(float) { shotClock += 3; }

// --- the frame step --------------------------------------------------------------

void BattleLayer::update(float dt) {
  if (!battleRunning() || !physicsWorld) return;
  // Before firing, so that a shot leaves along the angle the keys have just set.
  turnBarrelByKeys(dt);
  if (firing || keyAim_.firing()) {
    if (run().rocketLauncher())
      cannonAutoFireRocket();
    else
      cannonAutoFireCannon();
  }
  physicsWorld->step(dt);
  beginGathering();
  // On a loss the sweep, the pilots and the clearing of contacts are all skipped, as the battle is
  // now paused. continueGame() makes up for the missed clearing.
  if (!handleCollision()) {  // true: the battle was lost and its overlay is up
    doWindStorm();
    sweepBodies();
    expirePilots();
    // Comes after the sweep, which may have destroyed bodies that these records point to. Records
    // left in place would be read again next frame.
    physicsWorld->contacts().clear();
  }
  // The frame's kills paid in one save, the HUD refreshed once.
  endGathering();
}

void BattleLayer::sweepBodies() {
  // Nested inside update()'s pair, so coins earned by the sweep wait for the outer end and are
  // saved together with those from collisions.
  beginGathering();
  BodySweep::Frame frame;
  frame.win = win_;
  frame.ground = GameManager::groundHeight();
  frame.cannonBase = cannonBase->getPosition();
  frame.fireInterval = run().fireInterval();
  frame.shieldShown = shieldSprite->isVisible();
  // The last argument is false because the pilot and the wreck are made below from downed(), after
  // the walk over the bodies has ended.
  sweep_.run(*physicsWorld, frame,
             [this](Helicopter* heli, engine::Vec2 p, float r) { shotDownReward(heli, p, r, false); });
  // Box2D keeps its bodies in a linked list, so they are only collected during the walk and
  // destroyed after it. New bullets, pilots and wrecks are likewise added afterwards, which keeps
  // them out of this frame's sweep.
  for (b2Body* b : sweep_.destroyed()) destroyCollected(b);
  for (const BodySweep::HeliShot& s : sweep_.shots()) heliFireAt(s.muzzle, s.gunRotation, s.heliRotation);
  for (const BodySweep::Downed& d : sweep_.downed()) {
    addPilotAtPosition(d.position);
    addWreck(d.position, d.rotation);
  }
  endGathering();
}

void BattleLayer::destroyCollected(b2Body* body) {
  // Sprite and tag are read while the body still exists. After DestroyBody() the pointer must not
  // be used.
  engine::Node* sprite = physics::spriteOf(body);
  const int tag = physics::tagOf(body);
  if (tag == tagRocket) dropTrail(sprite);
  // The shield's sprite stays for the next use; only its body goes.
  if (sprite && tag != tagShield) removeSprite(sprite);
  world()->DestroyBody(body);
}

engine::Sprite* BattleLayer::newShot(const char* picture, int tag) {
  engine::RefPtr<engine::Sprite> s = pools_.shot(picture);
  if (!s) return nullptr;
  addChild(s.get());
  s->setTag(tag);
  return s.get();  // the layer holds it now
}

void BattleLayer::removeSprite(engine::Node* sprite) {
  // Offered to the pool first, because removeChild() may let go of the last reference to the
  // sprite.
  pools_.keep(sprite);
  removeChild(sprite, true);
}

void BattleLayer::dropTrail(engine::Node* rocket) {
  // A rocket carries its trail in its user data, put there by cannonAutoFireRocket(). The cast
  // relies on nothing else being stored there.
  auto* trail = static_cast<tailSmoke*>(rocket->getUserData());
  if (!trail) return;
  trail->stopSystem();
  // A kept trail keeps its place in the scheduler (it is not running off the
  // layer, so it is not updated): taken back, it needs no new entry.
  const bool kept = pools_.keepTrail(trail);
  removeChild(trail, !kept);
  // A rocket sprite can come back from the pool. With the pointer cleared it does not bring its
  // old trail along, and a second call here does nothing.
  rocket->setUserData(nullptr);
}

void BattleLayer::expirePilots() {
  const int32_t now = context.manager().getTickCount();
  for (int32_t i = firstLivePilot_; i < pilotCount; ++i) {
    Pilot* pilot = pilotSlots[static_cast<size_t>(i)];
    // Subtracted in 64 bits so that the difference cannot overflow. A pilot that came at tick 10
    // is kept through tick 15 and goes at tick 16.
    if (!pilot || int64_t(now) - pilot->getSpawnTime() < kPilotLifetimeSeconds) continue;
    // The slot is emptied before the pilot is dropped, since dropping may free it and the slot is
    // a plain pointer.
    pilotSlots[static_cast<size_t>(i)] = nullptr;
    dropPilot(pilot);
  }
  // Pilots mostly expire in the order they came, so the walk can start past
  // the slots that are already empty.
  while (firstLivePilot_ < pilotCount && !pilotSlots[static_cast<size_t>(firstLivePilot_)]) ++firstLivePilot_;
}

void BattleLayer::draw(engine::Renderer& renderer, const engine::Affine& transform) {
  engine::Layer::draw(renderer, transform);
  showCursor();
  GameManager& gm = context.manager();
  // The flag stays set while the battle is not running, and is acted on at the first drawn frame
  // on which it runs.
  if (gm.resumedFromBackground && battleRunning()) {
    if (hud) hud->actionPause(nullptr);
    gm.resumedFromBackground = false;
  }
}

// --- cannon fire ---------------------------------------------------------------------

bool BattleLayer::aimAngle(engine::Vec2 location, float& degrees) const {
  const engine::Vec2 c = cannonBarrel->getPosition();
  const int dy = static_cast<int>(location.y - c.y);
  // The finger must be at least one whole point above the pivot. This rules out division by zero
  // and keeps the angle between -90 and 90. A refused location leaves degrees untouched, so
  // callers must check the result.
  if (dy < 1) return false;
  const int dx = static_cast<int>(location.x - c.x);
  // Measured clockwise from up: a finger 100 points right and 100 above the pivot gives 45, and
  // one as far to the left gives -45.
  degrees = engine::radToDeg(engine::exact::atan(float(dx) / float(dy)));
  return true;
}

void BattleLayer::aimWithFingers(const engine::Vec2* locations, int count) {
  if (count <= 0) {
    firing = true;
    return;
  }
  if (count == 1) {
    float a = 0;
    // A finger too low to aim with changes nothing: the barrel keeps its angle, and a cannon
    // already firing goes on.
    if (!aimAngle(locations[0], a)) return;
    cannonBarrel->setRotation(a);
    spreadAngle = 5.0f;
    firing = true;
    return;
  }
  float a0 = 0, a1 = 0;
  if (!aimAngle(locations[0], a0) || !aimAngle(locations[1], a1)) return;
  // The barrel takes the middle and each shell of the double cannon one finger's side. Fingers at
  // -10 and 30 degrees turn the barrel to 10 with a spread of 20, so the shells fly at -10 and 30.
  cannonBarrel->setRotation((a0 + a1) / 2);
  spreadAngle = std::fabs((a0 - a1) / 2);
  firing = true;
}

// Also handles moves. A touch whose id is known only gets its new place, an unknown one is added
// at the end, and one that finds the list full is ignored.
void BattleLayer::fingersBegan(const std::vector<engine::Touch*>& touches) {
  for (engine::Touch* t : touches) {
    if (!t) continue;
    int i = 0;
    while (i < fingerCount_ && fingers_[size_t(i)].id != t->getId()) ++i;
    if (i == fingerCount_) {
      if (fingerCount_ == static_cast<int>(fingers_.size())) continue;
      ++fingerCount_;
    }
    fingers_[size_t(i)] = {t->getId(), t->getLocation()};
  }
  // The list is brought up to date even under a pause, so that it matches the fingers on the
  // screen. Only the aiming is held back.
  if (context.manager().paused) return;
  // The engine reports each finger on its own; the rule reads every finger
  // that is down, so two fingers steer the double cannon together.
  engine::Vec2 locs[kMaxFingers];
  const int n = std::min(fingerCount_, kMaxFingers);
  for (int i = 0; i < n; ++i) locs[i] = fingers_[size_t(i)].location;
  aimWithFingers(locs, n);
}

// A move needs the same steps as a new touch: find the finger by id, store its place, aim again.
void BattleLayer::fingersMoved(const std::vector<engine::Touch*>& touches) { fingersBegan(touches); }

void BattleLayer::fingersEnded(const std::vector<engine::Touch*>& touches) {
  for (engine::Touch* t : touches) {
    if (!t) continue;
    for (int i = 0; i < fingerCount_; ++i) {
      if (fingers_[size_t(i)].id != t->getId()) continue;
      // The later fingers move down one place and keep their order, because the first two in the
      // list are the ones that aim.
      for (int j = i + 1; j < fingerCount_; ++j) fingers_[size_t(j - 1)] = fingers_[size_t(j)];
      --fingerCount_;
      break;
    }
  }
  // Lifting any finger stops the fire. Another finger still down starts it again with its next
  // move.
  firing = false;
}

void BattleLayer::cannonAutoFireCannon() {
  const bool fast = run().fastCannon();
  const int reload = fast ? 6 : 12;
  if (shotClock - lastShotClock < reload) return;
  lastShotClock = shotClock;
  const float W = win_.width;
  const engine::Vec2 c = cannonBarrel->getPosition();
  const float rot = cannonBarrel->getRotation();
  // The two angles are separate: pointAngle says where on the circle around the pivot the shell
  // starts, rotation how its picture is turned. A missing picture gives null, which
  // addProjectileInBox2d() ignores.
  auto shell = [&](const char* picture, float pointAngle, float rotation) {
    engine::Sprite* s = newShot(picture, tagCannonShell);
    if (!s) return s;
    s->setPosition(launchPoint(c, pointAngle, W));
    s->setRotation(rotation);
    return s;
  };
  if (run().doubleCannon()) {
    // The start is always 5 degrees off the barrel, while the flight follows spreadAngle. With the
    // barrel at 0 and a spread of 20, this shell starts at 5 degrees and flies at 20. One finger
    // sets the spread to 5, so both agree.
    addProjectileInBox2d(shell("bulletc3.png", rot + 5, rot + spreadAngle), spreadAngle);
    addProjectileInBox2d(shell("bulletc3.png", rot - 5, rot - spreadAngle), -spreadAngle);
  } else {
    addProjectileInBox2d(shell(fast ? "bulletc2.png" : "bulletc1.png", rot, rot));
  }
  context.playEffect("audio/gun.mp3");
}

void BattleLayer::cannonAutoFireRocket() {
  const bool fast = run().fastRocket();
  const int reload = fast ? 12 : 24;
  if (shotClock - lastShotClock < reload) return;
  lastShotClock = shotClock;
  const float W = win_.width;
  const engine::Vec2 c = cannonBarrel->getPosition();
  const float rot = cannonBarrel->getRotation();
  engine::Sprite* rocket = newShot(fast ? "rocket2.png" : "rocket.png", tagRocket);
  rocket->setPosition(launchPoint(c, rot, W));
  rocket->setRotation(rot - 90);

  if (!rocket) return;
  const engine::RefPtr<tailSmoke> trail = pools_.trail();
  if (trail) {
    physics::placeRocketTrail(rocket, trail.get(), W);
    addChild(trail.get());
    // A plain pointer: the layer owns the trail. Whoever removes the rocket must call dropTrail()
    // first, or the trail stays behind with nothing leading to it.
    rocket->setUserData(trail.get());
  }
  addRocketInBox2d(rocket);
  context.playEffect("audio/rocket.mp3");
}

void BattleLayer::addProjectileInBox2d(engine::Sprite* sprite) { addProjectileInBox2d(sprite, 0.0f); }

void BattleLayer::addProjectileInBox2d(engine::Sprite* sprite, float offsetDegrees) {
  if (!sprite || !world()) return;
  // The speed grows with the window width, so a shell takes the same time to cross a narrow window
  // as a wide one.
  launchBody(*world(), BodyKind::CannonShell, sprite, cannonBarrel->getRotation() + offsetDegrees,
             layout::kShellSpeed * win_.width);
}

void BattleLayer::addRocketInBox2d(engine::Sprite* sprite) {
  if (!sprite || !world()) return;
  launchBody(*world(), BodyKind::Rocket, sprite, cannonBarrel->getRotation(),
             layout::kRocketSpeed * win_.width);
}

void BattleLayer::heliFireAt(engine::Vec2 p, float gr, float hr) {
  if (!world()) return;
  const float W = win_.width;
  const float alpha = Helicopter::getGunRelatedAlpha();
  // The gun's rotation is relative to its helicopter, so the two add up to the direction of
  // flight. The alpha below shifts only the starting point, not the flight.
  const float t = engine::degToRad(gr) + engine::degToRad(hr);
  engine::Sprite* bullet = newShot("bulleth1.png", tagHeliBullet);
  if (!bullet) return;
  // Rotation runs clockwise while y points up, hence the minus before the sine. If t + alpha is 90
  // degrees, the bullet starts straight below the gun.
  bullet->setPosition(p.x + kBulletOffset * W * engine::exact::cos(t + alpha),
                      p.y - kBulletOffset * W * engine::exact::sin(t + alpha));
  const float v = kBulletSpeed * W;
  b2Body* body = physics::createBody(*world(), BodyKind::HeliBullet, bullet, bullet->getPosition(),
                                     physics::circleShape(bullet->getContentSize().height / 2),
                                     b2Vec2(v * engine::exact::cos(t), -v * engine::exact::sin(t)));
  physics::applyWeightlessForce(body);
}

// --- collisions -----------------------------------------------------------------------

void BattleLayer::earnCoins(int32_t n) {
  coinsEarned_ += n;
  // Outside a gathering the coins are paid at once. Inside one they add up until it ends, so
  // several kills make a single save.
  if (gathering_ == 0) settleRewards();
}

void BattleLayer::hudChanged() {
  hudStale_ = true;
  if (gathering_ == 0) settleRewards();
}

void BattleLayer::settleRewards() {
  if (coinsEarned_ != 0) {
    // Coins first, so the counter the HUD refreshes shows them already.
    context.state().incCoins(clampToInt32(coinsEarned_));
    // Emptied as soon as it is paid, so settling twice pays once. A lost battle relies on this:
    // resolveHits() settles early and the gathering's end settles again.
    coinsEarned_ = 0;
  }
  if (!hudStale_) return;
  hudStale_ = false;
  if (hud) hud->numFiredChanged(waveScore, cannonLife, hudClock());
}

bool BattleLayer::handleCollision() {
  if (!physicsWorld) return false;
  const CollisionResolver::Events events = CollisionResolver::resolve(physicsWorld->contacts());
  // The whole frame's damage comes off before any hit is looked at. With 3 life and two bullets
  // costing 2 each, life is already -1 when the first bullet is handled, and the battle ends
  // there.
  cannonLife -= events.cannonDamage;
  if (events.count == 0) return false;
  beginGathering();
  const bool lost = resolveHits(events);
  endGathering();
  return lost;
}

bool BattleLayer::resolveHits(const CollisionResolver::Events& events) {
  // Read once, so all hits of the frame are paid at the same rate.
  const int32_t killReward = run().killReward();
  using Kind = CollisionResolver::HitKind;
  for (int i = 0; i < events.count; ++i) {
    const CollisionResolver::Hit& hit = events.hits[size_t(i)];
    engine::Node* s = hit.node;
    if (hit.kind == Kind::HeliBullet) {
      hudChanged();
      smokeAt(s->getPosition());
      flash();
      context.playEffect("audio/littleexpose.mp3");
      if (cannonLife <= 0) {
        settleRewards();  // the lost battle's overlay opens over what it was lost with
        loseBattle();
        // Leaves at once: the hits after this one are not handled, and this bullet keeps its
        // sprite and body. The true result also makes update() skip its sweep.
        return true;
      }
    } else if (hit.kind == Kind::Rocket) {
      // Must come before the sprite is removed below, since the trail can be reached only through
      // the rocket.
      dropTrail(s);
    } else if (hit.kind == Kind::Helicopter) {
      // The last argument asks for the remains here, unlike the call in sweepBodies(), which makes
      // its own.
      shotDownReward(dynamic_cast<Helicopter*>(s), s->getPosition(), s->getRotation(), true);
    } else if (hit.kind == Kind::CannonShell) {
      smokeAt(s->getPosition());
    }

    // Pilot parts keep their sprites and bodies when hit, because they belong to their Pilot and
    // go with it in dropPilot(). The other kinds are removed below.
    if (hit.kind == Kind::PilotPart) {
      auto* part = dynamic_cast<Box2DSprite*>(s);
      // Sound and blood depend on destroyJoint() returning true, but the bonus below is paid for
      // every pilot part hit.
      if (part && part->owner && part->owner->destroyJoint()) {
        context.playEffect(engine::gameRand() % 2 == 1 ? "audio/hitpilot.mp3" : "audio/hitpilot2.mp3");
        // One emitter serves all the pilots, so a new hit moves it and starts it over even if the
        // last burst is still showing.
        if (bloodBurst) {
          bloodBurst->setPosition(s->getPosition());
          bloodBurst->resetSystem();
        } else if ((bloodBurst = bloodExplosion::create(75))) {
          bloodBurst->setPosition(s->getPosition());
          addChild(bloodBurst, kEffectsZ);
        }
      }
      // Half a kill's reward, rounded up: a reward of 5 pays 3. The sum is made in 64 bits so that
      // adding 1 to the largest int32 cannot overflow.
      const int32_t bonus = static_cast<int32_t>((int64_t(killReward) + 1) / 2);
      waveScore = addClamped(waveScore, bonus);
      earnCoins(bonus);
      hudChanged();
      if (hud) hud->ChangeScore(s->getPosition(), 1, bonus);
    } else {
      removeSprite(s);
      // The sprite goes first, then its body. Neither s nor hit.body may be used after this point.
      world()->DestroyBody(hit.body);
    }
  }
  return false;
}

void BattleLayer::shotDownReward(Helicopter* heli, engine::Vec2 p, float r, bool createRemains) {
  playEmitter(p);
  if (createRemains) {
    addPilotAtPosition(p);
    addWreck(p, r);
  }
  context.playEffect("audio/expose.mp3");
  // Type 0 pays the plain reward and each higher type one more share: at 10 a kill, type 2 pays
  // 30. A missing helicopter counts as type 0. The product is made in 64 bits and then clamped to
  // int32.
  const int64_t points = int64_t(run().killReward()) * (int64_t(heli ? heli->getHeliType() : 0) + 1);
  const int32_t paid = clampToInt32(points);
  waveScore = addClamped(waveScore, paid);
  ++kills;
  earnCoins(paid);
  hudChanged();
  if (hud) hud->ChangeScore(p, 0, paid);
  shake();
}

void BattleLayer::calcWreckSpeed(float r) {
  // Not a rotation (both terms added): the rules' own mix, held by the pinned hash.
  const float rad = engine::degToRad(r);
  const float c = engine::exact::cos(rad), s = engine::exact::sin(rad);
  for (int k = 1; k <= 5; ++k) {
    const b2Vec2& b = kWreckBase[k];
    // At 0 degrees a base vector comes out unchanged. At 90 its two parts change places, so piece
    // 4's (5, -10) becomes (-10, 5).
    wreckSpeed[size_t(k)] = b2Vec2(b.x * c + b.y * s, b.x * s + b.y * c);
  }
}

void BattleLayer::addWreck(engine::Vec2 p, float r) {
  // Fills wreckSpeed for this rotation, which addBoxBodyForWreck() reads below. The table is
  // shared by all wrecks, so it has to be worked out anew for each one.
  calcWreckSpeed(r);
  const float W = win_.width;
  const engine::Vec2 at[3] = {p, engine::Vec2(p.x - 0.02f * W, p.y), engine::Vec2(p.x + 0.02f * W, p.y)};
  for (const engine::Vec2& pos : at) {
    // Each of the three places draws its piece on its own, so one wreck may hold the same piece
    // twice.
    const int k = engine::gameRand() % 5 + 1;
    const char* name = kWreckPictures[k];
    const engine::RefPtr<ActedSprite> piece = pools_.wreckPiece(name);
    if (!piece) continue;
    piece->setTag(tagWreck);
    // The place must be set before the body is made, since the body starts where the sprite is.
    piece->setPosition(pos);
    addBoxBodyForWreck(piece.get(), k);
    piece->play();
    addChild(piece.get());
  }
}

void BattleLayer::addBoxBodyForWreck(engine::Sprite* sprite, int k) {
  if (!sprite || !world()) return;
  if (k < 1 || k > 5) {
    engine::logWarning("battle.wreck", "battle: wreck piece %d unknown, piece 1 taken", k);
    k = 1;
  }
  // A quarter of the table's speed: for an unturned helicopter, piece 1 with (0, 25) flies up at
  // 6.25 m/s.
  const b2Vec2 v = 0.25f * wreckSpeed[size_t(k)];
  physics::createBody(*world(), BodyKind::Wreck, sprite, sprite->getPosition(), wreckShape(k), v,
                      run().heliDensity());
}

void BattleLayer::addPilotAtPosition(engine::Vec2 p) {
  // pilotCount grows with each pilot, and dropPilot() does not lower it. The limit is therefore on
  // the pilots of the whole battle, not on those in the air. Once it is reached, helicopters go
  // down without one.
  if (pilotCount > kMaxPilots - 1 || !world()) return;
  const engine::RefPtr<Pilot> kept = pools_.pilot();
  const int32_t now = context.manager().getTickCount();
  // A kept pilot that cannot be set up again is passed over, and this helicopter gets no pilot. A
  // new one is made only when the pool had none.
  if (kept && !kept->reuse(world(), p, now)) return;
  Pilot* pilot = kept ? kept.get() : Pilot::create(world(), p, now);
  if (!pilot) return;  // Pilot logged the missing picture
  addChild(pilot);
  for (Box2DSprite* part : pilot->getParts()) addChild(part);
  // Hides only the Pilot node. Its parts were added to the layer, not to the pilot, so they stay
  // visible.
  pilot->setVisible(false);
  pilotSlots[static_cast<size_t>(pilotCount)] = pilot;
  ++pilotCount;
}

void BattleLayer::removePilot(Pilot* pilot) {
  if (!pilot) return;
  for (int32_t i = firstLivePilot_; i < pilotCount; ++i) {
    if (pilotSlots[static_cast<size_t>(i)] == pilot) {
      pilotSlots[static_cast<size_t>(i)] = nullptr;
      break;
    }
  }
  // Done even if no slot held the pilot, so the caller can count on its parts being off the layer
  // afterwards.
  dropPilot(pilot);
}

void BattleLayer::dropPilot(Pilot* pilot) {
  pilot->destroyPilot();
  pools_.keepPilot(pilot);  // it keeps its parts
  for (Box2DSprite* part : pilot->getParts())
    if (part) removeChild(part, true);
  removeChild(pilot, true);  // last: the layer holds the pilot's only reference
}

void BattleLayer::shake() {
  if (!backgroundLayer) return;
  // Each offset runs from -5 to 4 points: a remainder of 0 gives -5 and one of 9 gives 4.
  const int dx = engine::gameRand() % 10 - 5;
  const int dy = engine::gameRand() % 10 - 5;
  if (!shakeMove) {
    shakeOut = engine::MoveTo::create(0.2f, engine::Vec2(0, 0));
    shakeMove = engine::Sequence::create({shakeOut, engine::MoveTo::create(0.2f, engine::Vec2(0, 0))});
  }
  // A shake during a shake starts over from where the screen is.
  if (shakeMove->getTarget()) backgroundLayer->stopAction(shakeMove.get());
  // shakeOut is the first step of the sequence, so a new destination here is what the next run
  // uses. The second step always leads back to (0, 0), and the layer ends up in place.
  shakeOut->setDestination(engine::Vec2(float(dx), float(dy)));
  backgroundLayer->runAction(shakeMove.get());
  backgroundLayer->blackIt();
}

void BattleLayer::flash() {
  // With the shield up, the cannon shows no hit.
  if (shieldSprite->isVisible()) return;
  engine::Sprite* parts[2] = {cannonBase.get(), cannonBarrel.get()};
  // Base and barrel each have a sequence of their own, because one action object can run on only
  // one sprite at a time. Each goes from 255 down to 225 and back.
  for (size_t i = 0; i < 2; ++i) {
    if (!parts[i]) continue;
    if (!cannonFlash[i])
      cannonFlash[i] = engine::Sequence::create(
          {engine::TintBy::create(0.1f, -30, -30, -30), engine::TintTo::create(0.1f, 255, 255, 255)});
    engine::Action* flash = cannonFlash[i].get();
    // A hit during a flash starts it again from the cannon's own colour,
    // so fast hits never darken it further.
    if (flash->getTarget()) parts[i]->stopAction(flash);
    parts[i]->setColor(kCannonColour);
    parts[i]->runAction(flash);
  }
}

void BattleLayer::initEmitter(int i) {
  if (i < 0 || i >= kExplosions) return;
  littleExplosion* e = littleExplosion::create(30);
  if (!e) return;
  explosionPool[size_t(i)] = e;
  addChild(e, kEffectsZ);
}

void BattleLayer::playEmitter(engine::Vec2 p) {
  // The index is brought back into range before it is used on the pool.
  if (nextExplosion < 0 || nextExplosion >= kExplosions) nextExplosion = 0;
  const size_t slot = size_t(nextExplosion);
  // Emitters are made the first time their slot comes up. If that fails the slot stays empty, no
  // explosion shows, and the next turn of the slot tries again.
  if (!explosionPool[slot]) initEmitter(nextExplosion);
  if (engine::ParticleSystem* e = explosionPool[slot]) {
    e->resetSystem();
    e->setPosition(p);
  }
  // The slots are used in the order 0, 1, 2, 0, so a fourth explosion takes over the first one's
  // emitter even if that is still burning.
  nextExplosion = nextExplosion > 1 ? 0 : nextExplosion + 1;
}

void BattleLayer::initLittleEmitter() {
  littleSmoke* s = littleSmoke::create(15);
  if (!s) return;
  hitSmoke = s;
  addChild(s, kEffectsZ);
}

void BattleLayer::smokeAt(engine::Vec2 q) {
  if (!hitSmoke)
    initLittleEmitter();
  else
    hitSmoke->resetSystem();
  // One smoke serves all hits and jumps to the newest one. It is still null here if it could not
  // be made, and the hit then goes without smoke.
  if (hitSmoke) hitSmoke->setPosition(q);
}

// --- end of a battle ------------------------------------------------------------------

void BattleLayer::pauseBattle() {
  pause();
  pauseSubtree();
  // The HUD is the layer's neighbour in the scene, not its child, so pausing the layer's subtree
  // does not reach it.
  if (hud) hud->viewNode()->pauseSubtree();
}

void BattleLayer::resumeBattle() {
  resume();
  resumeSubtree();
  if (hud) hud->viewNode()->resumeSubtree();
}

void BattleLayer::openGameOver(int score, int seconds, BattleLayer* reviveTarget) {
  // Must come before the overlay is added: as a child of this layer, it would otherwise be paused
  // along with the rest.
  pauseBattle();
  if (hud) {
    hud->enableButtons(false);
    hud->viewNode()->setVisible(false);
  }
  engine::Node* over = gGameOverFactory ? gGameOverFactory(context, score, seconds, reviveTarget) : nullptr;
  if (!over) {
    engine::logError("screen.build_failed", "battle: the game-over overlay could not be built");
    return;
  }
  addChild(over, kGameOverZ);
}

void BattleLayer::setGameOverFactory(GameOverFactory factory) { gGameOverFactory = factory; }

void BattleLayer::loseBattle() {
  unschedule("clockIt");
  const GameOverParams params = lostBattleParams();
  openGameOver(params.score, params.seconds, params.reviveTarget);
}

void BattleLayer::continueGame() {
  // The losing frame stopped before its end-of-frame clear; those records
  // point at fixtures of bodies destroyed since.
  if (physicsWorld) physicsWorld->contacts().clear();
  // The battle was lost at 0 life or less. Without this, the next bullet to hit would end it
  // again.
  cannonLife = run().fullLife();
  if (hud) {
    hud->updatePropMenu();
    hud->numFiredChanged(waveScore, cannonLife, hudClock());
  }
  resumeBattle();
  if (hud) hud->enableButtons(true);
  // Removed before it is scheduled again, so that two clocks cannot run side by side. The revived
  // battle's first second also starts afresh.
  unschedule("clockIt");
  schedule([this](float dt) { clockIt(dt); }, 1.0f, "clockIt");
  if (hud) {
    hud->viewNode()->setVisible(true);
    // Last, after the HUD is back on screen: the revived battle returns under the pause overlay
    // instead of running on at once.
    hud->actionPause(nullptr);
  }
}

// --- keys ---------------------------------------------------------------------------------

void BattleLayer::onKeyPressed(engine::KeyCode key) {
  // Paused, the keys are the overlay's (its focus moves with the arrows).
  if (context.manager().paused || !battleRunning()) return;
  // A true result means the key belongs to the aiming, so it is not tried as a prop key.
  if (keyAim_.key(key, true)) {
    // Space aims as one finger does.
    if (key == engine::KeyCode::SPACE && fingerCount_ == 0) spreadAngle = 5.0f;
    return;
  }
  static constexpr engine::KeyCode kPropKeys[] = {engine::KeyCode::DIGIT_1, engine::KeyCode::DIGIT_2,
                                                  engine::KeyCode::DIGIT_3, engine::KeyCode::DIGIT_4};
  // Keys 1 to 4 stand for props 0 to 3, the order in which the snapshot lists propUsable.
  for (int i = 0; i < 4; ++i)
    if (key == kPropKeys[i] && hud) hud->pressProp(i);
}

void BattleLayer::onKeyReleased(engine::KeyCode key) {
  // Passed on even under a pause. A key let go while the overlay is up would otherwise still count
  // as held when the battle resumes.
  keyAim_.key(key, false);
  if ((key != engine::KeyCode::BACK && key != engine::KeyCode::P) || !hud) return;
  if (context.manager().paused)
    hud->removePause();
  else
    pauseAsBackDoes();
}

bool BattleLayer::pauseAsBackDoes() {
  // Only a battle in progress can be paused: after a loss or a won wave
  // the HUD is gone and the overlay on screen owns the back key.
  if (!hud || context.manager().paused || !battleRunning() || !hud->viewNode()->isVisible()) return false;
  // Held keys are let go by hand, because a window that has lost the keyboard may not be told when
  // they are released.
  keyAim_.releaseAll();
  hud->actionPause(nullptr);
  return true;
}

void BattleLayer::windowLostFocus() {
  if (pauseAsBackDoes())
    engine::logDebug("battle.focus_pause", "battle paused: the window lost the keyboard");
}

void BattleLayer::turnBarrelByKeys(float dt) {
  if (!keyAim_.turning() || !cannonBarrel) return;
  const engine::Vec2 c = cannonBarrel->getPosition();
  // The keys may turn the barrel as far as a finger at the window's edge, one point above the
  // pivot. With the pivot at 500 in a window 1000 wide, that is about 89.9 degrees either way. If
  // aimAngle() refuses, the 90 set here stands.
  float lo = -90, hi = 90;
  (void)aimAngle(engine::Vec2(0, c.y + 1), lo);
  (void)aimAngle(engine::Vec2(win_.width, c.y + 1), hi);
  cannonBarrel->setRotation(keyAim_.turn(cannonBarrel->getRotation(), dt, lo, hi));
}

void BattleLayer::showCursor() {
  // Worked out at each draw, so the cursor follows a pause or an overlay without either having to
  // report it.
  const bool aiming = battleRunning() && !context.manager().paused && hud && hud->viewNode()->isVisible();
  context.director().setCursor(aiming ? engine::Cursor::Crosshair : engine::Cursor::Arrow);
}

void BattleLayer::onExit() {
  // Once the layer has left the stage, showCursor() is no longer called, so the arrow is put back
  // here for the next screen.
  context.director().setCursor(engine::Cursor::Arrow);
  engine::Layer::onExit();
}
