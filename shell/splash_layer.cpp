/*
 * Builds the start card and leaves it for the main menu once the host agrees. init loads the game
 * state, adds the picture and texts with rules for their places, and starts two timers and a touch
 * listener. From then on clockIt asks the host at each tick, while onTapEnded counts taps and may
 * arm the hidden mode, which clockIt applies just before the fade. The tap count belongs to the
 * process, the armed flag to one layer.
 */
#include "shell/splash_layer.h"

#include <cstdio>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/links.h"
#include "rules/screen_exit.h"
#include "rules/version.h"

namespace {

// Each timer is started and stopped by its key, so the two must differ.
constexpr const char* kClockItKey = "splashLayer.clockIt";
constexpr const char* kClockIt2Key = "splashLayer.clockIt2";
constexpr const char* kFont = "fonts/space.ttf";
constexpr int kTouchPriority = 9;
const engine::Color4B kBackground{235, 235, 235, 255};
const engine::Color3B kTextColour{100, 100, 100};

// Taps of this process; a fresh launch starts again from nothing.
int gTapCount = 0;

}  // namespace

// If only the layer fails, the empty scene is still returned, so a non-null result does not prove
// that a splash is in it.
engine::Scene* splashLayer::scene() {
  engine::Scene* scene = engine::Scene::create();
  splashLayer* layer = create();
  if (!scene || !layer) {
    engine::logError("screen.build_failed", "splashLayer: the splash screen could not be built");
    return scene;
  }
  scene->addChild(layer);
  return scene;
}

splashLayer* splashLayer::create() { return engine::make(new splashLayer()); }

int splashLayer::tapCount() { return gTapCount; }
void splashLayer::resetTapCount() { gTapCount = 0; }

bool splashLayer::init() {
  if (!LayerColor::initWithColor(kBackground)) return false;
  hiddenModeArmed = false;

  // The rule book (and with it the saved progress) comes to life here, so
  // the very first launch writes its profile before anything else happens.
  GameManager::sharedGameManager();

  engine::Sprite* picture = engine::Sprite::create("Default.png");
  placements.add(picture, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.5f * win.height);
  });
  addChild(picture);

  // Sound before anything can play: never chosen counts as on, and any
  // other stored value than "off" is taken as on, so a damaged slot cannot
  // ask the mixer for an absurd volume.
  applySoundSwitch(GameState::sharedGameState()->settings[0] != 0);

  const float small = static_cast<float>(GameManager::getSmallFontSize());
  engine::Label* link = engine::Label::createWithTTF("Privacy Policy", kFont, small);
  link->setColor(kTextColour);
  engine::MenuItemLabel* linkItem =
      engine::MenuItemLabel::create(link, [this](engine::Node* sender) { actionPrivacy(sender); });
  engine::Menu* linkMenu = engine::Menu::create({linkItem});
  const engine::Size linkSize = link->getContentSize();
  // Sizes are captured by value, so the rule needs only the window when a resize runs it again. In
  // a 960 by 640 window a link of 100 by 20 goes to x 950.4 - 50 = 900.4 and y 6.4 + 32 = 38.4; a
  // version text as high goes to y 16.4, just below it.
  placements.add(linkMenu, [linkSize](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.99f * win.width - 0.5f * linkSize.width, 0.01f * win.height + 1.6f * linkSize.height);
  });
  addChild(linkMenu);

  // Room for 27 characters of version after the prefix and before the closing zero; snprintf cuts
  // a longer one short.
  char text[32];
  std::snprintf(text, sizeof text, "Ver %s", kGameVersion);
  engine::Label* version = engine::Label::createWithTTF(text, kFont, small);
  version->setColor(kTextColour);
  const engine::Size versionSize = version->getContentSize();
  placements.add(version, [versionSize](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.99f * win.width - 0.5f * versionSize.width,
                  0.01f * win.height + 0.5f * versionSize.height);
  });
  addChild(version);

  schedule([this](float dt) { clockIt(dt); }, kLeaveInterval, kClockItKey);
  schedule([this](float dt) { clockIt2(dt); }, kSecondClockDelay, kClockIt2Key);

  auto* touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [](engine::Touch*) { return true; };
  touch->onTouchMoved = [](engine::Touch*) {};
  touch->onTouchEnded = [this](engine::Touch*) { onTapEnded(); };
  touchListener = engine::Director::getInstance()->getEventDispatcher()->listen(touch, kTouchPriority);
  return true;
}

splashLayer::~splashLayer() = default;

void splashLayer::onFrameResize(const engine::Size& win) {
  LayerColor::onFrameResize(win);
  placements.apply(win);
}

// The tenth tap finds 9 in before and arms the mode. As the count outlives the layer, a single tap
// on a later splash arms it again once ten have been made.
void splashLayer::onTapEnded() {
  const int before = gTapCount++;
  if (before >= kHiddenModeTaps - 1) hiddenModeArmed = true;
}

void splashLayer::clockIt(float) {
  if (hasGSJNI(HostQuery::SplashMayGoOn) == 0) return;  // the host holds us; ask again next tick
  engine::Scene* menu = newScreen(ScreenId::Menu);
  if (!menu) {
    engine::logError("screen.build_failed",
                     "splashLayer: the main menu could not be built; trying again at the next tick");
    return;
  }
  // The timer stops only now that the menu exists, so a failed build is tried again. With it
  // stopped, no tick during the fade can build a second menu or add the coins twice.
  unschedule(kClockItKey);
  if (hiddenModeArmed) {
    engine::Director::getInstance()->setDisplayStats(true);
    GameState::sharedGameState()->incCoins(kHiddenModeCoins);
    GameManager::sharedGameManager()->debugMode = true;
  }
  fadeToScene(menu);
}

// Removing its own timer makes this a single call; the host's answer is not used.
void splashLayer::clockIt2(float) {
  unschedule(kClockIt2Key);
  hasGSJNI(HostQuery::SplashShown);
}

void splashLayer::actionPrivacy(engine::Node*) {
  openURLJNI(GameManager::isCN() ? links::kPrivacyCN : links::kPrivacy);
}
