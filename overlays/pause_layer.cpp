#include "overlays/pause_layer.h"

#include <cstdio>
#include <vector>

#include "battle/battle_layer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "menus/zoom_button.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/screen_exit.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
// Black at a quarter opacity: the battle stays visible underneath.
constexpr engine::Color4B kShade{0, 0, 0, 64};
constexpr float kButtonSpacing = 0.03f;  // of the window width
constexpr float kLabelGap = 0.75f;       // of the label's / button's own height

}  // namespace

PauseLayer* PauseLayer::create(const GameContext& context) { return engine::make(new PauseLayer(context)); }

PauseLayer::~PauseLayer() = default;

void PauseLayer::onFrameResize(const engine::Size& win) {
  LayerColor::onFrameResize(win);
  placements.apply(win);
}

bool PauseLayer::init() {
  // The overlay always comes up: a colour layer that cannot be initialised
  // still leaves a node that can hold the buttons.
  static_cast<void>(initWithColor(kShade));
  // Shown over the paused battle (a child of its HUD), it runs on.
  setRunsWhileTreePaused(true);
  gameLayer = nullptr;
  challengeMode = false;
  setupAll();
  context_.geneAD(static_cast<int>(AdCode::ScreenOpens));
  showMusicButton();
  return true;
}

void PauseLayer::setChallengeMode(bool on) {
  challengeMode = on;
  if (waveLabel) waveLabel->setVisible(!on);
}

void PauseLayer::setupAll() {
  const float f = GameManager::getMenuFontSize();

  auto picturePos = [](const engine::Size& win) { return engine::Vec2(win.width / 2, win.height / 2); };
  float pictureHeight = 0;
  if (engine::Sprite* picture = engine::Sprite::create(GameManager::localeImage("paused.png"))) {
    placements.add(
        picture, [picturePos](engine::Node& n, const engine::Size& win) { n.setPosition(picturePos(win)); });
    pictureHeight = picture->getContentSize().height;
    addChild(picture);
  }

  char text[32];
  std::snprintf(text, sizeof text, "WAVE %d", context_.state().level);
  waveLabel = engine::Label::createWithTTF(text, kFont, 1.5f * f);
  if (waveLabel) {
    waveLabel->setColor(GameManager::getMenuFontColor());
    const float lh = waveLabel->getContentSize().height;
    placements.add(waveLabel, [picturePos, pictureHeight, lh](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, picturePos(win).y + pictureHeight / 2 + kLabelGap * lh);
    });
    addChild(waveLabel);
  }

  auto bind = [this](void (PauseLayer::*action)(engine::Node*)) {
    return [this, action](engine::Node* sender) { (this->*action)(sender); };
  };
  ZoomButton* resume =
      ZoomButton::initFromNormalImage3("resumeNormal.png", "", int(f), bind(&PauseLayer::actionResume));
  ZoomButton* menu =
      ZoomButton::initFromNormalImage3("mainNormal.png", "", int(f), bind(&PauseLayer::actionMenu));
  ZoomButton* again =
      ZoomButton::initFromNormalImage3("againNormal.png", "", int(f), bind(&PauseLayer::actionRestart));
  ZoomButton* shop =
      ZoomButton::initFromNormalImage3("shopNormal.png", "", int(f), bind(&PauseLayer::actionShop));
  ZoomButton* share =
      ZoomButton::initFromNormalImage3("shareNormal.png", "", int(f), bind(&PauseLayer::actionShare));
  std::vector<engine::MenuItem*> items;
  for (ZoomButton* b : {resume, menu, again, shop, share})
    if (b) items.push_back(b);
  buttonMenu = engine::Menu::createWithArray(items);
  if (!buttonMenu) return;
  const float bh = resume ? resume->getContentSize().height : 0;
  placements.add(buttonMenu, [picturePos, pictureHeight, bh](engine::Node& n, const engine::Size& win) {
    static_cast<engine::Menu&>(n).alignItemsHorizontallyWithPadding(kButtonSpacing * win.width);
    n.setPosition(win.width / 2, picturePos(win).y - pictureHeight / 2 - kLabelGap * bh);
  });
  addChild(buttonMenu);
}

void PauseLayer::showMusicButton() {
  auto nod = [this](engine::Node* sender) { actionNod(sender); };
  ZoomButton* on = ZoomButton::itemFromNormalImage4("musicOnNormal.png", "", nod);
  ZoomButton* off = ZoomButton::itemFromNormalImage4("musicOffNormal.png", "", nod);
  if (!on || !off) {
    // A toggle with one picture could not show the other state.
    engine::logWarning("asset.missing", "PauseLayer: the sound switch pictures are missing");
    return;
  }
  musicToggle = engine::MenuItemToggle::createWithCallback(
      [this](engine::Node* sender) { musicButtonTapped(sender); }, {on, off});
  if (!musicToggle) return;
  if (engine::Audio::getInstance()->getBackgroundMusicVolume() == 0.0f) musicToggle->setSelectedIndex(1);
  engine::Menu* menu = engine::Menu::create({musicToggle});
  if (!menu) return;
  const engine::Size onSize = on->getContentSize();
  placements.add(menu, [onSize](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.01f * win.width + onSize.width / 2, onSize.height);
  });
  addChild(menu);
}

// --- actions ----------------------------------------------------------------------

void PauseLayer::actionResume(engine::Node*) {
  // Removing the overlay may drop the last hold on it.
  engine::RefPtr<engine::Node> hold(this);
  if (gameLayer) gameLayer->resumeBattle();
  if (onResume) onResume();
  removeFromParentAndCleanup(true);
  context_.manager().paused = false;
}

void PauseLayer::leaveFor(engine::Scene* next) {
  // A screen that cannot be built leaves the battle paused under the
  // overlay, so the player can still resume or pick another button.
  if (fadeToScene(next)) context_.manager().paused = false;
}

void PauseLayer::actionMenu(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Menu));
}

void PauseLayer::actionRestart(engine::Node*) {
  playClickEffect();
  // GameState is left alone: the new battle replays the saved wave with the
  // life it was started with.
  leaveFor(newBattleScene(challengeMode));
}

void PauseLayer::actionShop(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Shop));
}

void PauseLayer::actionShare(engine::Node*) {
  playClickEffect();
  shareMEJNI();
}

void PauseLayer::musicButtonTapped(engine::Node* sender) {
  auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
  if (!toggle) return;
  applySoundSwitch(toggle->getSelectedIndex() == 0);
}

void PauseLayer::actionNod(engine::Node*) {}
