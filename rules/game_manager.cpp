#include "rules/game_manager.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "host/host_bridge.h"
#include "rules/game_state.h"
#include "rules/links.h"

namespace {

std::unique_ptr<GameManager>& instance() {
  static std::unique_ptr<GameManager> manager;
  return manager;
}

struct WaveRow {
  float spawnInterval;
  int32_t fireInterval;
  float heliSpeed;
  float heliDensity;
  int32_t killReward;
};

// One row per main-mode wave 1..8. Wave 1's helicopters never fire.
constexpr WaveRow kWaveTable[GameManager::kWaves] = {
    {2.0f, 65535, 2.0f, 2.0f, 1}, {2.0f, 70, 2.0f, 4.0f, 2},  {2.0f, 58, 2.0f, 4.0f, 2},
    {1.5f, 48, 2.0f, 6.0f, 3},    {1.5f, 38, 2.0f, 6.0f, 3},  {1.5f, 28, 2.0f, 8.0f, 4},
    {1.0f, 18, 2.0f, 8.0f, 4},    {1.0f, 14, 2.0f, 12.0f, 8},
};

// Max life by GameState::maxLifeLevel 1..9; row 9 is past the last upgrade.
constexpr int kMaxLifeTable[GameManager::kMaxLifeRows] = {100, 130, 160, 190, 210, 240, 270, 300, 0};

// Shop prices in coins of products 1..8; 9..64 exist and are free.
constexpr int kProductPrices[] = {1000, 1000, 3000, 3000, 1000, 3000, 4000, 8000};

// Deal prices in dollars of deals 2..5 (0 and 1 follow the max-life row).
constexpr int kUpgradePrices[] = {25, 60, 120, 240};

constexpr const char* kMenuTrack = "audio/bgaudio.mp3";
constexpr const char* kEffects[] = {
    "audio/click.mp3",    "audio/expose.mp3",    "audio/gun.mp3",
    "audio/hitpilot.mp3", "audio/hitpilot2.mp3", "audio/littleexpose.mp3",
    "audio/rocket.mp3",   "audio/stone.mp3",     "audio/wind.mp3",
};

// A damaged profile can hold any max-life row. 9 is a real row (0 life);
// anything outside 1..9 is taken as the nearest playable row 1..8 so that
// no table is read out of bounds and the deal screen never divides by 0.
int maxLifeRow(int32_t stored) {
  if (stored >= 1 && stored <= GameManager::kMaxLifeRows) return stored;
  return stored < 1 ? 1 : GameManager::kMaxLifeRows - 1;
}

// The three rotating results of localeImage; static so that a name stays
// valid for the next two calls whatever happens to the manager.
char gLocaleBuffers[GameManager::kLocaleBuffers][GameManager::kLocaleBufferSize];
int gLocaleIndex = 0;
// The shell's ad notice card (installScreens); null until installed.
GameManager::AdCardFactory gAdCardFactory = nullptr;

}  // namespace

GameManager* GameManager::sharedGameManager() {
  auto& m = instance();
  if (!m) {
    m.reset(new GameManager(sharedGameContext()));
    // Store first: the wave set-up below may be reached by code that asks
    // for the manager again.
    GameManager* gm = m.get();
    for (const char* effect : kEffects) gm->context_.audio().preloadEffect(effect);
    const int32_t saved = gm->context_.state().level;
    if (saved < 1 || saved > kWaves + 1) {
      // Not a wave, not "run complete": the profile is damaged. Start a
      // fresh run rather than guess; coins and bought props are untouched.
      engine::logWarning("profile.wave", "saved wave %d is not 1..%d, starting a new run", saved, kWaves + 1);
      gm->toLevel(1);
    } else {
      gm->toLevel(saved);
    }
  }
  return m.get();
}

void GameManager::purge() { instance().reset(); }

void GameManager::toLevel(int n) { toLevelIphone(n); }

void GameManager::toLevelIphone(int n) {
  if (n > kWaves) return;
  // There is no wave below 1: a damaged request starts a new run.
  if (n < 1) n = 1;
  GameState* gs = &context_.state();
  if (n == 1) {
    gs->score = 0;
    gs->dollars = 0;
    gs->maxLifeLevel = 1;
    gs->life = getMaxLife();
    gs->fastCannon = 0;
    gs->doubleCannon = 0;
    gs->rocketLauncher = 0;
    gs->fastRocket = 0;
    gs->stones = 5;
    gs->storms = 5;
    gs->shields = 5;
    gs->restores = 2;
  }
  gs->level = n;
  gs->saveAndGoOn();
  const WaveRow& row = kWaveTable[n - 1];
  spawnInterval = row.spawnInterval;
  fireInterval = row.fireInterval;
  heliSpeed = row.heliSpeed;
  heliDensity = row.heliDensity;
  killReward = row.killReward;
}

bool GameManager::nextLevel() {
  GameState* gs = &context_.state();
  // Past the last wave the run stays complete (9); never count further, so
  // a damaged huge level cannot overflow.
  if (gs->level > kWaves) {
    gs->level = kWaves + 1;
    gs->saveAndGoOn();
    return false;
  }
  gs->level += 1;
  if (gs->level > kWaves) {
    gs->saveAndGoOn();
    return false;
  }
  toLevel(gs->level);
  return true;
}

int GameManager::getMaxLife() const { return kMaxLifeTable[maxLifeRow(context_.state().maxLifeLevel) - 1]; }

int GameManager::getPrice(int /*wave*/, int deal) const {
  if (deal == 0 || deal == 1) {
    // Raising and restoring life cost more with every max-life upgrade.
    return 10 << (maxLifeRow(context_.state().maxLifeLevel) - 1);
  }
  if (deal >= 2 && deal <= 5) return kUpgradePrices[deal - 2];
  return 0;
}

bool GameManager::isNarrowWindow() {
  return engine::Director::getInstance()->getWinSize().width < kNarrowWidth;
}

int GameManager::getProductsPrice(int index) const {
  if (index < 1 || index > kProducts) return 0;
  constexpr int known = int(sizeof kProductPrices / sizeof kProductPrices[0]);
  return index <= known ? kProductPrices[index - 1] : 0;
}

bool GameManager::havingProduct(int index) const {
  if (index < 1 || index > kProducts) return false;
  return context_.state().havingProduct(index);
}

bool GameManager::buyProduct(int index) {
  if (index < 1 || index > kProducts) return false;
  GameState* gs = &context_.state();
  const int price = getProductsPrice(index);
  return gs->purchaseProduct(index, price);
}

int32_t GameManager::getTickCount() const {
  return static_cast<int32_t>(engine::getTickMilliseconds() / 1000);
}

void GameManager::playBgAudio(bool menu) {
  if (menu) {
    if (menuMusicPlaying) return;
    context_.audio().playBackgroundMusic(kMenuTrack, true);
    menuMusicPlaying = true;
  } else {
    // The battle track only ever replaces the menu track.
    if (!menuMusicPlaying) return;
    context_.audio().playBackgroundMusic("audio/heli.mp3", true);
    menuMusicPlaying = false;
  }
}

void GameManager::menuMusicArrived() {
  engine::Audio& audio = context_.audio();
  if (!menuMusicPlaying || !audio.currentMusic().empty()) return;
  audio.playBackgroundMusic(kMenuTrack, true);
  if (!context_.director().isAnimating()) audio.pauseBackgroundMusic();
}

bool GameManager::isCN() { return engine::getCurrentLanguage() == engine::LanguageType::CHINESE; }

const char* GameManager::localeImage(const char* name) {
  gLocaleIndex = (gLocaleIndex + 1) % kLocaleBuffers;
  char* out = gLocaleBuffers[gLocaleIndex];
  std::memset(out, 0, kLocaleBufferSize);
  if (!name) {
    engine::logWarning("locale.image", "localeImage: no name");
    return out;
  }
  if (!isCN()) return name;

  // Only "stem.ext" with a four-character extension gets a variant, and
  // only when "stem-cn.png" fits the buffer; anything else keeps its own
  // picture rather than a cut-off name.
  static constexpr std::size_t kSuffix = 4;  // ".png"
  static constexpr std::size_t kMaxStem = kLocaleBufferSize - sizeof("-cn.png");
  const std::size_t len = std::strlen(name);
  if (len <= kSuffix || name[len - kSuffix] != '.') {
    engine::logWarning("locale.image", "localeImage: %s has no four-character extension", name);
    return name;
  }
  const std::size_t stem = len - kSuffix;
  if (stem > kMaxStem) {
    engine::logWarning("locale.image", "localeImage: %s is too long for a -cn variant", name);
    return name;
  }
  std::snprintf(out, kLocaleBufferSize, "%.*s-cn.png", static_cast<int>(stem), name);
  return out;
}

void GameManager::showITWrapper(int /*kind*/, engine::Node* node) {
  if (!node) {
    engine::logWarning("ad.notice", "showITWrapper: no screen to show the ad notice on");
    return;
  }
  if (context_.geneAD(static_cast<int>(AdCode::InterstitialWanted)) == 0) return;
  if (!gAdCardFactory) {
    engine::logWarning("ad.notice", "showITWrapper: no ad notice card installed");
    return;
  }
  // The notice card runs itself from here on (and goes away by itself).
  if (engine::Node* notice = gAdCardFactory()) node->addChild(notice, 100);
}

void GameManager::setAdCardFactory(AdCardFactory factory) { gAdCardFactory = factory; }

void GameManager::MoreGames() { openURLJNI(isCN() ? links::kMoreGamesCN : links::kMoreGames); }

float GameManager::getSelfAdY() { return engine::Director::getInstance()->getWinSize().height / 2; }
