#include "bench/battle_load.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "battle/pilot.h"
#include "bench/bench_engine.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/layer.h"
#include "engine/math.h"
#include "engine/particle.h"
#include "overlays/main_mode_hud.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/screens.h"
#include "tests/support/battle_access.h"

namespace flakbench {

namespace {

float frand(float lo, float hi) {
  return lo + (hi - lo) * float(engine::gameRand()) / float(engine::kGameRandMax);
}

void countParticles(engine::Node* n, LoadCounts& c) {
  if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) {
    ++c.particleSystems;
    if (p->isActive() || p->getParticleCount() > 0) ++c.activeParticleSystems;
    c.particles += p->getParticleCount();
  }
  for (engine::Node* k : n->getChildren()) countParticles(k, c);
}

bool running(const engine::ParticleSystem* p) { return p && (p->isActive() || p->getParticleCount() > 0); }

// True when no fixture's box comes within `margin` points of the box of
// half size (hw, hh) points at p: a new body placed there starts clear of
// the others, as the game's own spawns (off-screen, or from a wreck's
// place) do. Overlapping boxes would throw each other apart and count as
// shot down at once.
bool clearAt(b2World& w, engine::Vec2 p, float hw, float hh, float margin) {
  struct Query : b2QueryCallback {
    b2AABB box;
    bool hit = false;
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody()->GetType() == b2_staticBody) return true;  // the ground is no obstacle
      const int tag = physics::tagOf(f->GetBody());
      // Shots cross the band all the time; meeting one is part of flying.
      if (tag == tagCannonShell || tag == tagRocket || tag == tagHeliBullet) return true;
      // The tree reports fattened boxes; only a real overlap counts.
      if (!b2TestOverlap(f->GetAABB(0), box)) return true;
      hit = true;
      return false;
    }
  } q;
  q.box.lowerBound = b2Vec2((p.x - hw - margin) / PTM_RATIO, (p.y - hh - margin) / PTM_RATIO);
  q.box.upperBound = b2Vec2((p.x + hw + margin) / PTM_RATIO, (p.y + hh + margin) / PTM_RATIO);
  w.QueryAABB(&q, q.box);
  return !q.hit;
}

// True when a shot from the barrel at `degrees` (clockwise from up) would
// meet a helicopter within `reachPt`: the keeper's shots go between the
// helicopters, so that the kills come at a player's pace rather than with
// every shot the keeper adds.
bool shotMeetsHelicopter(b2World& w, engine::Vec2 from, float degrees, float reachPt) {
  struct Ray : b2RayCastCallback {
    bool hit = false;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
      if (physics::tagOf(f->GetBody()) != tagHelicopter) return -1.0f;  // look through it
      hit = true;
      return 0.0f;
    }
  } ray;
  const float rad = engine::degToRad(degrees);
  const b2Vec2 a(from.x / PTM_RATIO, from.y / PTM_RATIO);
  const b2Vec2 b((from.x + std::sin(rad) * reachPt) / PTM_RATIO,
                 (from.y + std::cos(rad) * reachPt) / PTM_RATIO);
  w.RayCast(&ray, a, b);
  return ray.hit;
}

float clearShotAngle(b2World& w, engine::Vec2 from, float reachPt) {
  float a = frand(-70, 70);
  for (int tries = 0; tries < 10 && shotMeetsHelicopter(w, from, a, reachPt); ++tries) a = frand(-70, 70);
  return a;
}

// A clear spot in [x0, x1] x [y0, y1], or false after a few tries.
bool clearSpot(b2World& w, float x0, float x1, float y0, float y1, float hw, float hh, float margin,
               engine::Vec2& out) {
  for (int tries = 0; tries < 24; ++tries) {
    const engine::Vec2 p(frand(x0, x1), frand(y0, y1));
    if (clearAt(w, p, hw, hh, margin)) {
      out = p;
      return true;
    }
  }
  return false;
}

}  // namespace

LoadTarget LoadTarget::scaled(double k) const {
  auto s = [k](int n) { return std::max(1, int(std::lround(double(n) * k))); };
  LoadTarget t;
  t.helicopters = s(helicopters);
  t.shells = s(shells);
  t.rockets = s(rockets);
  t.bullets = s(bullets);
  t.wrecks = s(wrecks);
  t.pilots = s(pilots);
  t.stones = s(stones);
  return t;
}

MeasuredBattleLayer* MeasuredBattleLayer::create() { return engine::make(new MeasuredBattleLayer()); }

void MeasuredBattleLayer::update(float dt) {
  if (!timing) {
    mainModeLayer::update(dt);
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  mainModeLayer::update(dt);
  lastStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool BattleLoad::start(int wave, bool held) {
  engine::seedGameRand(1);  // every battle of a run starts the same
  installScreens();         // a lost battle opens the game-over overlay through it
  GameManager::purge();
  GameState::purge();
  // A fresh run: no profile left by an earlier battle of this process.
  std::error_code ec;
  std::filesystem::remove(engine::FileUtils::getInstance()->getWritablePath() + "/profiledata", ec);
  GameState::sharedGameState()->level = wave;
  GameManager::sharedGameManager()->toLevel(wave);
  MeasuredBattleLayer* layer = MeasuredBattleLayer::create();
  mainModeHud* hud = mainModeHud::create(sharedGameContext());
  engine::Scene* scene = BattleLayer::makeScene(layer, hud);
  if (!scene) return false;
  engine::Director::getInstance()->runWithScene(scene);
  layer_ = layer;
  scene_ = scene;
  kills_ = 0;
  noRoom_ = 0;
  seenEffects_ = 0;
  if (auto* h = dynamic_cast<engine::HeadlessBackend*>(engine::Director::getInstance()->getBackend()))
    seenEffects_ = h->effectsPlayed.size();
  if (held) {
    layer_->unschedule("gameLogic");         // the keeper places the helicopters
    BattleAccess::setFiring(*layer_, true);  // a finger held down
  }
  return true;
}

LoadCounts BattleLoad::count() const {
  LoadCounts c;
  if (!layer_ || !layer_->world()) return c;
  b2World* w = layer_->world();
  for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) {
    ++c.bodies;
    switch (physics::tagOf(b)) {
      case tagHelicopter:
        ++c.helicopters;
        break;
      case tagCannonShell:
        ++c.shells;
        break;
      case tagRocket:
        ++c.rockets;
        break;
      case tagHeliBullet:
        ++c.bullets;
        break;
      case tagWreck:
        ++c.wrecks;
        break;
      case tagStone:
        ++c.stones;
        break;
      default:
        if (isPilotTag(physics::tagOf(b))) ++c.pilotBodies;
        break;
    }
  }
  c.joints = w->GetJointCount();
  for (int32_t i = 0, slots = layer_->snapshot().pilotCount; i < slots; ++i)
    if (BattleAccess::pilot(*layer_, i)) ++c.pilots;
  countParticles(layer_, c);
  for (int i = 0; i < BattleLayer::kExplosions; ++i)
    c.explosionRunning = c.explosionRunning || running(BattleAccess::explosion(*layer_, i));
  c.smokeRunning = running(BattleAccess::hitSmoke(*layer_));
  c.bloodRunning = running(BattleAccess::bloodBurst(*layer_));
  return c;
}

void BattleLoad::topUp(const LoadTarget& t) {
  MeasuredBattleLayer* L = layer_;
  if (!L || !L->world()) return;
  // The wave never ends and the cannon never falls: the load stays.
  BattleAccess::setTimeLeft(*L, mainModeLayer::kWaveSeconds);
  BattleAccess::setCannonLife(*L, L->run().fullLife());
  if (int32_t* stones = L->run().perRunProp(0)) *stones = 1000;
  GameManager::sharedGameManager()->paused = false;

  const LoadCounts c = count();
  const engine::Size win = L->winSize();
  const float ground = GameManager::groundHeight();

  b2World& w = *L->world();
  engine::Vec2 p;
  // Helicopters fly in the main-mode spawner's band (up to 1.13 H, above
  // the screen), from its start x on; the box is the helicopter body's.
  const float heliHw = 0.061f * win.width, heliHh = 0.0286f * win.height;
  // Past 30 the band grows upwards (the sweep's ceiling is 2 H) so that
  // 2x and 4x still find room.
  const float crowd = std::max(1.0f, float(t.helicopters) / 30.0f);
  const float bandTop = std::min(1.95f, 0.45f + 0.65f * crowd) * win.height;
  const float heliMargin = crowd > 1.0f ? 4.0f : 12.0f;
  for (int i = c.helicopters; i < t.helicopters; ++i)
    if (clearSpot(w, -75, 0.85f * win.width, 0.45f * win.height, bandTop, heliHw, heliHh, heliMargin, p))
      L->addTargetInBox2d(p);
    else
      ++noRoom_;

  // The cannon's own firing functions, each shot along a fresh barrel angle
  // (the reload gate opened for it; the barrel is put back after).
  const BattleLayer::Snapshot view = L->snapshot();
  const float barrel = view.barrelRotation;
  const engine::Vec2 muzzle = view.barrel;
  const float reach = 1.2f * win.height;
  for (int i = c.shells; i < t.shells; ++i) {
    BattleAccess::setBarrelRotation(*L, clearShotAngle(w, muzzle, reach));
    BattleAccess::reload(*L, 1000);
    L->cannonAutoFireCannon();
  }
  for (int i = c.rockets; i < t.rockets; ++i) {
    BattleAccess::setBarrelRotation(*L, clearShotAngle(w, muzzle, reach));
    BattleAccess::reload(*L, 1000);
    L->cannonAutoFireRocket();
  }
  BattleAccess::setBarrelRotation(*L, barrel);

  for (int i = c.bullets; i < t.bullets; ++i)
    L->heliFireAt(
        engine::Vec2(frand(0.05f * win.width, 0.9f * win.width), frand(0.4f * win.height, 0.9f * win.height)),
        frand(20, 70), 0);

  // Wrecks and pilots as a kill leaves them, from below the band (a kill
  // up in the band would be a kill the frame makes by itself). A wreck is
  // three pieces side by side.
  for (int i = c.wrecks; i < t.wrecks; i += 3)
    if (clearSpot(w, 0.1f * win.width, 0.9f * win.width, 0.1f * win.height, 0.25f * win.height,
                  0.04f * win.width, 20, 4, p))
      L->addWreck(p, frand(-30, 30));
  // Kills at this load drop more pilots than the target: the oldest go
  // first, through the battle's own removePilot (what their expiry does).
  const int32_t slots = L->snapshot().pilotCount;
  for (int32_t i = 0, excess = c.pilots - t.pilots; i < slots && excess > 0; ++i)
    if (Pilot* old = BattleAccess::pilot(*L, i)) {
      L->removePilot(old);
      --excess;
    }
  for (int i = c.pilots; i < t.pilots; ++i)
    if (clearSpot(w, 0.05f * win.width, 0.95f * win.width, 0.15f * win.height, 0.4f * win.height, 16, 30, 4,
                  p))
      L->addPilotAtPosition(p);

  // The stone prop drops three at a time.
  for (int i = c.stones; i < t.stones; i += 3) L->fallStones();

  if (!c.explosionRunning)
    L->playEmitter(
        engine::Vec2(frand(0.1f * win.width, 0.9f * win.width), frand(0.4f * win.height, 0.9f * win.height)));
  if (!c.smokeRunning)
    L->smokeAt(
        engine::Vec2(frand(0.1f * win.width, 0.9f * win.width), frand(ground + 40, 0.8f * win.height)));

  readKills();
}

void BattleLoad::readKills() {
  // The headless backend records every sound played: kills are the
  // explosion sounds. A long run keeps only the recent ones so its memory
  // stays flat.
  if (auto* h = dynamic_cast<engine::HeadlessBackend*>(engine::Director::getInstance()->getBackend())) {
    static const std::string kExplosion = "/expose.mp3";
    for (size_t i = std::min(seenEffects_, h->effectsPlayed.size()); i < h->effectsPlayed.size(); ++i) {
      const std::string& e = h->effectsPlayed[i];
      if (e.size() >= kExplosion.size() &&
          e.compare(e.size() - kExplosion.size(), kExplosion.size(), kExplosion) == 0)
        ++kills_;
    }
    if (h->effectsPlayed.size() > 4096) h->effectsPlayed.clear();
    seenEffects_ = h->effectsPlayed.size();
  }
}

bool PeakBattle::beforeFrame() {
  bool fresh = false;
  if (inEpoch_ >= kEpoch) {
    engine_.resetScene();
    ok_ = load_.start();
    if (!ok_) return false;
    for (int i = 0; i < kEpochWarm; ++i) {
      load_.topUp(target_);
      engine_.frame();
    }
    inEpoch_ = 0;
    fresh = true;
  }
  ++inEpoch_;
  // topUp reads the kills of the frame before; for the first frame of an
  // epoch those are the warm-up's.
  const long k0 = load_.kills();
  load_.topUp(target_);
  if (!fresh) kills_ += load_.kills() - k0;
  return fresh;
}

namespace {
BattleLoad g_sceneLoad;
LoadTarget g_sceneTarget;
}  // namespace

engine::Scene* buildBattleScene(double load) {
  g_sceneTarget = LoadTarget{}.scaled(load);
  if (!g_sceneLoad.start()) return nullptr;
  return engine::Director::getInstance()->getRunningScene();
}

void topUpBattleScene() { g_sceneLoad.topUp(g_sceneTarget); }

}  // namespace flakbench
