#include "battle/battle_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "battle/background_layer.h"
#include "battle/helicopter.h"
#include "battle/layout.h"
#include "battle/particle_effect.h"
#include "battle/pilot.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/math.h"
#include "host/host_bridge.h"
#include "physics/box2d_sprite.h"
#include "physics/physics.h"
#include "rules/clamped_sum.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {

constexpr int kEffectsZ = 10;
constexpr int kGameOverZ = 100;
// The screen table's game-over overlay (setGameOverFactory); null until installed.
BattleLayer::GameOverFactory gGameOverFactory = nullptr;
constexpr int kLifePerBulletRecord = 4;
constexpr int kPilotLifetimeSeconds = 6;
constexpr float kRestingSpeed = 0.25f;   // m/s, wrecks and stones at rest
constexpr float kShotDownSpeed = 15.0f;  // m/s
constexpr float kShotDownTilt = 60.0f;   // degrees
constexpr float kBulletSpeed = 0.015f;
constexpr float kBulletOffset = 0.025f;

// Wreck launch vectors before the helicopter's rotation, k = 1..5.
const b2Vec2 kWreckBase[6] = {{0, 0}, {0, 25}, {-10, -10}, {10, -10}, {5, -10}, {-15, 10}};

// Wreck piece outlines (metres, body-local), k = 1..5.
struct WreckOutline {
  int count;
  b2Vec2 v[5];
};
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

inline bool isProjectileTag(int t) { return t == tagHeliBullet || t == tagCannonShell || t == tagRocket; }
inline bool isCannonFireTag(int t) { return t == tagCannonShell || t == tagRocket; }

void playEffect(const char* file) { engine::Audio::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

GameManager& manager() { return *GameManager::sharedGameManager(); }

// Where cannon fire leaves the barrel: layout::kMuzzle of the window width
// from the pivot, along `degrees` (clockwise from up).
engine::Vec2 launchPoint(engine::Vec2 pivot, float degrees, float winWidth) {
  const float rad = engine::degToRad(degrees);
  return engine::Vec2(pivot.x + std::sin(rad) * layout::kMuzzle * winWidth,
                      pivot.y + std::cos(rad) * layout::kMuzzle * winWidth);
}

// The body of a shell or rocket: `speed` m/s along `degrees`, weightless.
void launchBody(b2World& world, BodyKind kind, engine::Sprite* sprite, float degrees, float speed) {
  const float b = engine::degToRad(degrees);
  b2Body* body = physics::createBody(world, kind, sprite, sprite->getPosition(),
                                     physics::boxShape(sprite->getContentSize()),
                                     b2Vec2(speed * std::sin(b), speed * std::cos(b)));
  physics::applyWeightlessForce(body);
}

// A rocket's smoke trail (its user data) stopped and taken off the layer.
void dropTrail(engine::Node* layer, engine::Node* rocket) {
  if (auto* trail = static_cast<engine::ParticleSystem*>(rocket->getUserData())) {
    trail->stopSystem();
    layer->removeChild(trail, true);
    rocket->setUserData(nullptr);
  }
}

}  // namespace

// --- scene, construction -----------------------------------------------------

engine::Scene* BattleLayer::makeScene(BattleLayer* layer, BattleView* hud) {
  if (!layer || !hud) {
    engine::log("battle scene: the battle layer or its HUD could not be built");
    return nullptr;
  }
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer, 5);
  scene->addChild(hud->viewNode(), 6);
  hud->setBattle(layer);
  layer->hud = hud;
  return scene;
}

BattleLayer::BattleLayer() = default;

BattleLayer::~BattleLayer() {
  // The world frees every body and joint still in it, then the record goes
  // with it. Sprites die later with the node's children; none of them
  // touches its body on the way out.
  physicsWorld.reset();
}

bool BattleLayer::init() {
  if (!engine::Layer::init()) return false;
  win_ = engine::Director::getInstance()->getWinSize();
  GameManager& gm = manager();
  gm.resumedFromBackground = false;
  // A battle never starts under a pause overlay: a flag left over from an
  // earlier scene would otherwise swallow every touch and prop of this one.
  gm.paused = false;

  backgroundLayer = BackgroundLayer::create();
  if (!backgroundLayer) return false;
  addChild(backgroundLayer, 0);

  shotClock = 0;
  lastShotClock = 0;
  firing = false;
  windPending = false;

  if (showsWaveCaption()) {
    char text[32];
    std::snprintf(text, sizeof text, "WAVE %d", static_cast<int>(GameState::sharedGameState()->level));
    engine::Label* caption = engine::Label::createWithTTF(text, "fonts/space.ttf", 20);
    caption->setColor(GameManager::getMenuFontColor());
    caption->setPosition(win_.width / 2, win_.height / 2);
    caption->runAction(
        engine::Spawn::create({engine::ScaleBy::create(3.0f, 4.0f), engine::FadeOut::create(3.0f)}));
    addChild(caption, 0);
  }

  cannonLife = run().startLife();

  const float ground = GameManager::groundHeight();
  engine::Sprite* groundSprite = engine::Sprite::create("ground.png");
  groundSprite->setPosition(win_.width / 2, groundSprite->getContentSize().height / 2);
  addChild(groundSprite, 2);

  initBox2dWorld();

  cannonBase.reset(engine::Sprite::create("cannondown.png"));
  const float baseHalf = cannonBase->getContentSize().height / 2;
  cannonBase->setPosition(win_.width / 2, baseHalf + ground);
  cannonBase->setTag(tagCannon);
  cannonBarrel.reset(engine::Sprite::create("cannonup.png"));
  cannonBarrel->setPosition(cannonBase->getPositionX() - 1, baseHalf + ground + 0.033f * win_.height);
  cannonBarrel->setAnchorPoint(engine::Vec2(0.5f, 0.3f));
  cannonBarrel->setRotation(-45.0f);
  addChild(cannonBarrel.get(), 0);
  addChild(cannonBase.get(), 0);
  addCannonInBox2d();

  shieldSprite.reset(engine::Sprite::create("cannonshield.png"));
  shieldSprite->setPosition(win_.width / 2, shieldSprite->getContentSize().height / 2 + ground);
  shieldSprite->setTag(tagShield);
  shieldSprite->setOpacity(0);
  shieldSprite->setVisible(false);
  addChild(shieldSprite.get(), 0);

  float spawnEvery = run().spawnInterval();
  if (!(spawnEvery > 0.0f) || !std::isfinite(spawnEvery)) {
    // Interval 0 would spawn every frame.
    engine::log("battle: spawn interval %f unusable, 1 s taken", static_cast<double>(spawnEvery));
    spawnEvery = 1.0f;
  }
  schedule([this](float dt) { gameLogic(dt); }, spawnEvery, "gameLogic");
  scheduleUpdate();
  schedule([this](float dt) { clockIt(dt); }, 1.0f, "clockIt");
  schedule([this](float dt) { tickCount(dt); }, 0.1f, "tickCount");

  // Peak load is about 30 helicopters and a few hundred bodies; reserve
  // once so the sweep never allocates.
  sweepDestroy_.reserve(256);
  sweepShots_.reserve(64);
  sweepDowned_.reserve(64);

  registerTouchInput();
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::KeyCode k) { onKeyPressed(k); };
  keys->onKeyReleased = [this](engine::KeyCode k) { onKeyReleased(k); };
  keyListener = engine::Director::getInstance()->getEventDispatcher()->listen(keys, kListenerPriority);

  gm.playBgAudio(false);
  geneADJNI(1);
  return true;
}

void BattleLayer::registerTouchInput() {
  auto* l = engine::EventListenerTouchAllAtOnce::create();
  l->onTouchesBegan = [this](const std::vector<engine::Touch*>& t) { fingersBegan(t); };
  l->onTouchesMoved = [this](const std::vector<engine::Touch*>& t) { fingersMoved(t); };
  l->onTouchesEnded = [this](const std::vector<engine::Touch*>& t) { fingersEnded(t); };
  l->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t) { fingersEnded(t); };
  touchListener = engine::Director::getInstance()->getEventDispatcher()->listen<engine::EventListener>(
      l, kListenerPriority);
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
  return physicsWorld->addHelicopter(this, p, run().heliSpeed(), run().heliDensity());
}

// --- timers -------------------------------------------------------------------------

void BattleLayer::gameLogic(float) {
  if (!battleRunning()) return;
  const float H = win_.height;
  const int r = rand() % 8;
  const int minY = static_cast<int>(double(cannonBarrel->getContentSize().height) * 1.5 +
                                    double(cannonBarrel->getPositionY()));
  const int maxY = spawnBandTop();
  const int x = static_cast<int>(win_.width * -layout::kHelicopterWidth * 0.5);
  if (r == 3) {
    const int top = static_cast<int>(maxY - 0.26 * H);
    // A window too short for the band gives no room to draw from: the
    // formation then starts at the band's bottom.
    const int y0 = top - minY >= 1 ? rand() % (top - minY) + minY : minY;
    addTargetInBox2d(engine::Vec2(float(x), float(y0)));
    addTargetInBox2d(engine::Vec2(float(x + 16), float(y0 + 0.13 * H)));
    addTargetInBox2d(engine::Vec2(float(x), float(y0 + 0.26 * H)));
  } else {
    const int half = (maxY - minY) / 2;
    int y = half >= 1 ? rand() % half + minY : minY;
    // An upside-down band (its top below its bottom) has no upper half to
    // move to; the helicopter stays at the bottom rather than go lower.
    if (half > 0 && std::fabs(cannonBarrel->getRotation()) > 50.0f) y += half;
    addTargetInBox2d(engine::Vec2(float(x), float(y)));
  }
}

void BattleLayer::tickCount(float) { shotClock += 3; }

// --- the frame step --------------------------------------------------------------

void BattleLayer::update(float dt) {
  if (!battleRunning() || !physicsWorld) return;
  if (firing) {
    if (run().rocketLauncher())
      cannonAutoFireRocket();
    else
      cannonAutoFireCannon();
  }
  physicsWorld->step(dt);
  if (handleCollision()) return;
  doWindStorm();
  sweepBodies();
  expirePilots();
  physicsWorld->contacts().clear();
}

void BattleLayer::sweepBodies() {
  sweepDestroy_.clear();
  sweepShots_.clear();
  sweepDowned_.clear();
  const float W = win_.width;
  const float ground = GameManager::groundHeight();
  const float margin = float(static_cast<int>(W * layout::kHelicopterWidth * 0.5 + 10));
  const float ceiling = 2.0f * win_.height;  // helicopters start at most 1.13 H up
  const engine::Vec2 basePos = cannonBase->getPosition();
  const int32_t fireInterval = run().fireInterval();

  for (b2Body* b = world()->GetBodyList(); b; b = b->GetNext()) {
    engine::Node* sprite = physics::spriteOf(b);
    if (!sprite) continue;
    const b2Vec2 v = b->GetLinearVelocity();
    const int tag = sprite->getTag();
    const float x = sprite->getPositionX(), y = sprite->getPositionY();

    // Far above the screen nothing comes back: shells, rockets and bullets
    // fly straight on for ever, and a shell fired straight up never crosses
    // the side margins, so without this it would stay in the world.
    // The cannon and the shield are placed by the game, not by the world: a
    // picture taller than the window puts their centre "above the screen",
    // and they must stay all the same.
    const bool placed = tag == tagCannon || tag == tagShield;
    const bool lost = x > W + margin || x < -margin || (y < ground && tag != tagHelicopter) || y > ceiling;
    if (lost && !isPilotTag(tag) && !placed) {
      sweepDestroy_.push_back(b);
      continue;
    }
    if (tag == tagShield && !shieldSprite->isVisible()) {
      sweepDestroy_.push_back(b);
      continue;
    }
    const bool resting = std::fabs(v.x) <= kRestingSpeed && std::fabs(v.y) <= kRestingSpeed;
    // A piece that landed on its end has its centre higher than the 20
    // points, so one lying on the ground itself goes too; one resting on
    // something else up there stays until it moves again.
    if (tag == tagWreck && resting &&
        (y <= ground + 20 || physics::isBodyTouching(b, physicsWorld->ground()))) {
      sweepDestroy_.push_back(b);
      continue;
    }
    if (tag == tagStone && resting && y <= ground + 40) {
      sweepDestroy_.push_back(b);
      continue;
    }

    int shotIndex = -1;
    if (tag == tagHelicopter) {
      auto* heli = static_cast<Helicopter*>(sprite);
      heli->updateHelicopter();
      const float hr = heli->getRotation();
      const float a = engine::radToDeg(std::atan((y - basePos.y) / (x - basePos.x)));
      const float target = a < 0 ? std::fabs(a) : 180.0f - a;
      heli->setGunRotation(target - hr);
      if (heli->canFire(fireInterval)) {
        const engine::Vec2 g = heli->getGunPosition();
        const engine::Size& s = heli->getContentSize();
        const float dx = g.x - s.width / 2, dy = g.y - s.height / 2;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float c = engine::degToRad(hr) + std::atan(std::fabs(dy) / std::fabs(dx));
        sweepShots_.push_back(
            {engine::Vec2(x + d * std::cos(c), y - d * std::sin(c)), heli->getGunRotation(), hr});
        shotIndex = static_cast<int>(sweepShots_.size()) - 1;
      }
      if (std::fabs(v.y) > kShotDownSpeed || v.x > kShotDownSpeed || v.x < 0 ||
          std::fabs(hr) >= kShotDownTilt || y < ground) {
        sweepDestroy_.push_back(b);
        const engine::Vec2 p(x, y);
        shotDownReward(heli, p, hr, false);
        sweepDowned_.push_back({p, hr});
        continue;
      }
    }

    physicsWorld->sync(b, sprite);
    if (shotIndex >= 0) sweepShots_[static_cast<size_t>(shotIndex)].heliRotation = sprite->getRotation();
  }

  for (b2Body* b : sweepDestroy_) destroyCollected(b);
  for (const HeliShot& s : sweepShots_) heliFireAt(s.muzzle, s.gunRotation, s.heliRotation);
  for (const Downed& d : sweepDowned_) {
    addPilotAtPosition(d.position);
    addWreck(d.position, d.rotation);
  }
}

void BattleLayer::destroyCollected(b2Body* body) {
  engine::Node* sprite = physics::spriteOf(body);
  const int tag = sprite ? sprite->getTag() : -1;
  if (tag == tagRocket) dropTrail(this, sprite);
  // The shield's sprite stays for the next use; only its body goes.
  if (sprite && tag != tagShield) removeChild(sprite, true);
  world()->DestroyBody(body);
}

void BattleLayer::expirePilots() {
  const int32_t now = manager().getTickCount();
  for (int32_t i = firstLivePilot_; i < pilotCount; ++i) {
    Pilot* pilot = pilotSlots[static_cast<size_t>(i)];
    if (!pilot || int64_t(now) - pilot->getSpawnTime() < kPilotLifetimeSeconds) continue;
    pilotSlots[static_cast<size_t>(i)] = nullptr;
    dropPilot(pilot);
  }
  // Pilots mostly expire in the order they came, so the walk can start past
  // the slots that are already empty.
  while (firstLivePilot_ < pilotCount && !pilotSlots[static_cast<size_t>(firstLivePilot_)]) ++firstLivePilot_;
}

void BattleLayer::draw(engine::Renderer& renderer, const engine::Affine& transform) {
  engine::Layer::draw(renderer, transform);
  GameManager& gm = manager();
  if (gm.resumedFromBackground && battleRunning()) {
    if (hud) hud->actionPause(nullptr);
    gm.resumedFromBackground = false;
  }
}

// --- cannon fire ---------------------------------------------------------------------

bool BattleLayer::aimAngle(engine::Vec2 location, float& degrees) const {
  const engine::Vec2 c = cannonBarrel->getPosition();
  const int dy = static_cast<int>(location.y - c.y);
  if (dy < 1) return false;
  const int dx = static_cast<int>(location.x - c.x);
  degrees = engine::radToDeg(std::atan(float(dx) / float(dy)));
  return true;
}

void BattleLayer::aimWithFingers(const engine::Vec2* locations, int count) {
  if (count <= 0) {
    firing = true;
    return;
  }
  if (count == 1) {
    float a = 0;
    if (!aimAngle(locations[0], a)) return;
    cannonBarrel->setRotation(a);
    spreadAngle = 5.0f;
    firing = true;
    return;
  }
  float a0 = 0, a1 = 0;
  if (!aimAngle(locations[0], a0) || !aimAngle(locations[1], a1)) return;
  cannonBarrel->setRotation((a0 + a1) / 2);
  spreadAngle = std::fabs((a0 - a1) / 2);
  firing = true;
}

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
  if (manager().paused) return;
  // The engine reports each finger on its own; the rule reads every finger
  // that is down, so two fingers steer the double cannon together.
  engine::Vec2 locs[kMaxFingers];
  const int n = std::min(fingerCount_, kMaxFingers);
  for (int i = 0; i < n; ++i) locs[i] = fingers_[size_t(i)].location;
  aimWithFingers(locs, n);
}

void BattleLayer::fingersMoved(const std::vector<engine::Touch*>& touches) { fingersBegan(touches); }

void BattleLayer::fingersEnded(const std::vector<engine::Touch*>& touches) {
  for (engine::Touch* t : touches) {
    if (!t) continue;
    for (int i = 0; i < fingerCount_; ++i) {
      if (fingers_[size_t(i)].id != t->getId()) continue;
      for (int j = i + 1; j < fingerCount_; ++j) fingers_[size_t(j - 1)] = fingers_[size_t(j)];
      --fingerCount_;
      break;
    }
  }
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
  auto shell = [&](const char* picture, float pointAngle, float rotation) {
    engine::Sprite* s = engine::Sprite::create(picture);
    s->setTag(tagCannonShell);
    s->setPosition(launchPoint(c, pointAngle, W));
    s->setRotation(rotation);
    addChild(s);
    return s;
  };
  if (run().doubleCannon()) {
    addProjectileInBox2d(shell("bulletc3.png", rot + 5, rot + spreadAngle), spreadAngle);
    addProjectileInBox2d(shell("bulletc3.png", rot - 5, rot - spreadAngle), -spreadAngle);
  } else {
    addProjectileInBox2d(shell(fast ? "bulletc2.png" : "bulletc1.png", rot, rot));
  }
  playEffect("audio/gun.mp3");
}

void BattleLayer::cannonAutoFireRocket() {
  const bool fast = run().fastRocket();
  const int reload = fast ? 12 : 24;
  if (shotClock - lastShotClock < reload) return;
  lastShotClock = shotClock;
  const float W = win_.width;
  const engine::Vec2 c = cannonBarrel->getPosition();
  const float rot = cannonBarrel->getRotation();
  engine::Sprite* rocket = engine::Sprite::create(fast ? "rocket2.png" : "rocket.png");
  rocket->setTag(tagRocket);
  rocket->setPosition(launchPoint(c, rot, W));
  rocket->setRotation(rot - 90);
  addChild(rocket);

  if (tailSmoke* trail = tailSmoke::create(15)) {
    physics::placeRocketTrail(rocket, trail, W);
    addChild(trail);
    rocket->setUserData(trail);
  }
  addRocketInBox2d(rocket);
  playEffect("audio/rocket.mp3");
}

void BattleLayer::addProjectileInBox2d(engine::Sprite* sprite) { addProjectileInBox2d(sprite, 0.0f); }

void BattleLayer::addProjectileInBox2d(engine::Sprite* sprite, float offsetDegrees) {
  if (!sprite || !world()) return;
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
  const float t = engine::degToRad(gr) + engine::degToRad(hr);
  engine::Sprite* bullet = engine::Sprite::create("bulleth1.png");
  bullet->setTag(tagHeliBullet);
  bullet->setPosition(p.x + kBulletOffset * W * std::cos(t + alpha),
                      p.y - kBulletOffset * W * std::sin(t + alpha));
  addChild(bullet);
  const float v = kBulletSpeed * W;
  b2Body* body = physics::createBody(*world(), BodyKind::HeliBullet, bullet, bullet->getPosition(),
                                     physics::circleShape(bullet->getContentSize().height / 2),
                                     b2Vec2(v * std::cos(t), -v * std::sin(t)));
  physics::applyWeightlessForce(body);
}

// --- collisions -----------------------------------------------------------------------

bool BattleLayer::handleCollision() {
  if (!physicsWorld) return false;
  const ContactListener& record = physicsWorld->contacts();
  b2Body* hits[kHitListSize];
  int n = 0;
  auto add = [&](b2Body* b) {
    if (n < kHitListSize) hits[n++] = b;
  };
  const int32_t count = std::min(record.count, ContactListener::kCapacity);
  for (int32_t i = 0; i < count; ++i) {
    const ContactRecord& c = record.contacts[static_cast<size_t>(i)];
    if (!c.fixtureA || !c.fixtureB) continue;
    b2Body* A = c.fixtureA->GetBody();
    b2Body* B = c.fixtureB->GetBody();
    engine::Node* sa = physics::spriteOf(A);
    engine::Node* sb = physics::spriteOf(B);
    if (!sa || !sb) continue;
    const int ta = sa->getTag(), tb = sb->getTag();
    if (isProjectileTag(ta)) add(A);
    if (isProjectileTag(tb)) add(B);
    if (ta == tagRocket && tb == tagHelicopter) add(B);
    if (tb == tagRocket && ta == tagHelicopter) add(A);
    if (isCannonFireTag(ta) && isPilotPartTag(tb)) add(B);
    if (isCannonFireTag(tb) && isPilotPartTag(ta)) add(A);
    if (n > 3) break;
    if (ta == tagCannon || tb == tagCannon) cannonLife -= kLifePerBulletRecord;
  }
  if (n == 0) return false;

  // Each body once, in the order collected: a repeatable order keeps the
  // random draws of the effects the same from run to run.
  int unique = 0;
  for (int i = 0; i < n; ++i) {
    bool seen = false;
    for (int j = 0; j < unique; ++j) seen = seen || hits[j] == hits[i];
    if (!seen) hits[unique++] = hits[i];
  }

  const int32_t killReward = run().killReward();
  for (int i = 0; i < unique; ++i) {
    b2Body* body = hits[i];
    engine::Node* s = physics::spriteOf(body);
    const int tag = s->getTag();
    if (tag == tagHeliBullet) {
      if (hud) hud->numFiredChanged(waveScore, cannonLife, hudClock());
      smokeAt(s->getPosition());
      flash();
      playEffect("audio/littleexpose.mp3");
      if (cannonLife <= 0) {
        loseBattle();
        return true;
      }
    } else if (tag == tagRocket) {
      dropTrail(this, s);
    } else if (tag == tagHelicopter) {
      shotDownReward(static_cast<Helicopter*>(s), s->getPosition(), s->getRotation(), true);
    } else if (tag == tagCannonShell) {
      smokeAt(s->getPosition());
    }

    if (isPilotPartTag(tag)) {
      auto* part = static_cast<Box2DSprite*>(s);
      if (part->owner && part->owner->destroyJoint()) {
        playEffect(rand() % 2 == 1 ? "audio/hitpilot.mp3" : "audio/hitpilot2.mp3");
        if (bloodBurst) {
          bloodBurst->setPosition(part->getPosition());
          bloodBurst->resetSystem();
        } else if ((bloodBurst = bloodExplosion::create(75))) {
          bloodBurst->setPosition(part->getPosition());
          addChild(bloodBurst, kEffectsZ);
        }
      }
      const int32_t bonus = static_cast<int32_t>((int64_t(killReward) + 1) / 2);
      waveScore = addClamped(waveScore, bonus);
      if (hud) hud->ChangeScore(part->getPosition(), 1, bonus);
      GameState::sharedGameState()->incCoins(bonus);
    } else {
      removeChild(s, true);
      world()->DestroyBody(body);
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
  playEffect("audio/expose.mp3");
  const int64_t points = int64_t(run().killReward()) * (int64_t(heli ? heli->getHeliType() : 0) + 1);
  const int32_t paid = clampToInt32(points);
  waveScore = addClamped(waveScore, paid);
  if (hud) {
    hud->numFiredChanged(waveScore, cannonLife, hudClock());
    hud->ChangeScore(p, 0, paid);
  }
  GameState::sharedGameState()->incCoins(paid);
  shake();
}

void BattleLayer::calcWreckSpeed(float r) {
  const float rad = engine::degToRad(r);
  const float c = std::cos(rad), s = std::sin(rad);
  for (int k = 1; k <= 5; ++k) {
    const b2Vec2& b = kWreckBase[k];
    wreckSpeed[size_t(k)] = b2Vec2(b.x * c + b.y * s, b.x * s + b.y * c);
  }
}

void BattleLayer::addWreck(engine::Vec2 p, float r) {
  calcWreckSpeed(r);
  const float W = win_.width;
  const engine::Vec2 at[3] = {p, engine::Vec2(p.x - 0.02f * W, p.y), engine::Vec2(p.x + 0.02f * W, p.y)};
  for (const engine::Vec2& pos : at) {
    const int k = rand() % 5 + 1;
    char name[16];
    std::snprintf(name, sizeof name, "wreck%d.png", k);
    engine::Sprite* piece = engine::Sprite::create(name);
    piece->setTag(tagWreck);
    piece->setPosition(pos);
    addBoxBodyForWreck(piece, k);
    piece->runAction(engine::TintTo::create(1.0f, 0, 0, 0));
    addChild(piece);
  }
}

void BattleLayer::addBoxBodyForWreck(engine::Sprite* sprite, int k) {
  if (!sprite || !world()) return;
  if (k < 1 || k > 5) {
    engine::log("battle: wreck piece %d unknown, piece 1 taken", k);
    k = 1;
  }
  const WreckOutline& o = kWreckOutlines[k];
  b2PolygonShape shape;
  shape.Set(o.v, o.count);
  const b2Vec2 v = 0.25f * wreckSpeed[size_t(k)];
  physics::createBody(*world(), BodyKind::Wreck, sprite, sprite->getPosition(), shape, v,
                      run().heliDensity());
}

void BattleLayer::addPilotAtPosition(engine::Vec2 p) {
  if (pilotCount > kMaxPilots - 1 || !world()) return;
  Pilot* pilot = Pilot::create(world(), p);
  if (!pilot) return;  // Pilot logged the missing picture
  addChild(pilot);
  for (Box2DSprite* part : pilot->getParts()) addChild(part);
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
  dropPilot(pilot);
}

void BattleLayer::dropPilot(Pilot* pilot) {
  pilot->destroyPilot();
  for (Box2DSprite* part : pilot->getParts())
    if (part) removeChild(part, true);
  removeChild(pilot, true);  // last: the layer holds the pilot's only reference
}

void BattleLayer::shake() {
  if (!backgroundLayer) return;
  const int dx = rand() % 10 - 5;
  const int dy = rand() % 10 - 5;
  backgroundLayer->runAction(
      engine::Sequence::create({engine::MoveTo::create(0.2f, engine::Vec2(float(dx), float(dy))),
                                engine::MoveTo::create(0.2f, engine::Vec2(0, 0))}));
  backgroundLayer->blackIt();
}

void BattleLayer::flash() {
  if (shieldSprite->isVisible()) return;
  for (engine::Sprite* s : {cannonBase.get(), cannonBarrel.get()})
    s->runAction(engine::Sequence::create(
        {engine::TintBy::create(0.1f, -30, -30, -30), engine::TintTo::create(0.1f, 255, 255, 255)}));
}

void BattleLayer::initEmitter(int i) {
  if (i < 0 || i >= kExplosions) return;
  littleExplosion* e = littleExplosion::create(30);
  if (!e) return;
  explosionPool[size_t(i)] = e;
  addChild(e, kEffectsZ);
}

void BattleLayer::playEmitter(engine::Vec2 p) {
  if (nextExplosion < 0 || nextExplosion >= kExplosions) nextExplosion = 0;
  const size_t slot = size_t(nextExplosion);
  if (!explosionPool[slot]) initEmitter(nextExplosion);
  if (engine::ParticleSystem* e = explosionPool[slot]) {
    e->resetSystem();
    e->setPosition(p);
  }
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
  if (hitSmoke) hitSmoke->setPosition(q);
}

// --- end of a battle ------------------------------------------------------------------

void BattleLayer::openGameOver(int score, int seconds, BattleLayer* reviveTarget) {
  pause();
  if (hud) {
    hud->enableButtons(false);
    hud->viewNode()->setVisible(false);
  }
  engine::Node* over = gGameOverFactory ? gGameOverFactory(score, seconds, reviveTarget) : nullptr;
  if (!over) {
    engine::log("battle: the game-over overlay could not be built");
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
  cannonLife = run().fullLife();
  if (hud) {
    hud->updatePropMenu();
    hud->numFiredChanged(waveScore, cannonLife, hudClock());
  }
  resume();
  if (hud) hud->enableButtons(true);
  unschedule("clockIt");
  schedule([this](float dt) { clockIt(dt); }, 1.0f, "clockIt");
  if (hud) {
    hud->viewNode()->setVisible(true);
    hud->actionPause(nullptr);
  }
}

// --- keys ---------------------------------------------------------------------------------

void BattleLayer::onKeyPressed(engine::KeyCode) {}

void BattleLayer::onKeyReleased(engine::KeyCode key) {
  if (key != engine::KeyCode::BACK || !hud) return;
  if (manager().paused) {
    hud->removePause();
  } else if (battleRunning() && hud->viewNode()->isVisible()) {
    // Only a battle in progress can be paused: after a loss or a won wave
    // the HUD is gone and the overlay on screen owns the back key.
    hud->actionPause(nullptr);
  }
}
