#include "overlays/game_over_layer.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "menus/fit_to_plate.h"
#include "menus/save_notice.h"
#include "menus/zoom_button.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/screen_exit.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr engine::Color4B kWhite{255, 255, 255, 255};
constexpr engine::Color3B kScoreColour{96, 85, 93};
constexpr int kKeyPriority = 10;
constexpr int kHeadlineZ = 50;
// The headline swells from the window's centre across the score's row; the
// score stays on top so it can be read all the while.
constexpr int kScoreZ = kHeadlineZ + 1;
// The score's room on the result card: centred on its spot, 0.25 of the
// card right of the card's centre, up to the card's rim on the right.
constexpr float kScorePlateShare = 0.43f;  // of the card's width
constexpr float kHeadlineSeconds = 2.0f;
// The not-saving notice is over the card and the headline.
constexpr int kNoticeZ = kScoreZ + 1;

// Past the eighth wave the saved run is complete; the result screen says
// so in either mode.
bool runComplete(const GameState& state) { return state.level > GameManager::kWaves; }

int askHost(const GameContext& context, AdCode code) { return context.geneAD(static_cast<int>(code)); }

}  // namespace

GameOverLayer* GameOverLayer::create(const GameContext& context) {
  return engine::make(new GameOverLayer(context));
}

GameOverLayer::~GameOverLayer() { engine::logDebug("dealloc", "GameOverLayer dealloc"); }

void GameOverLayer::onFrameResize(const engine::Size& win) {
  LayerColor::onFrameResize(win);
  placements.apply(win);
}

bool GameOverLayer::init() {
  gameLayer = nullptr;
  scoreLabel = nullptr;
  challengeMode = false;
  if (!initWithColor(kWhite)) return false;
  // Shown over the paused battle (a child of its layer), it runs on.
  setRunsWhileTreePaused(true);

  context_.manager().playBgAudio(true);

  if (engine::Sprite* background = engine::Sprite::create("background_menu.png")) {
    placements.add(background, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, win.height / 2);
    });
    addChild(background);
  }
  if (engine::Sprite* ground = engine::Sprite::create("ground.png")) {
    placements.add(ground, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, n.getContentSize().height / 2);
    });
    addChild(ground);
  }

  showResult(runComplete(context_.state()));
  if (SaveNotice* notice = SaveNotice::createIfNotSaving()) addChild(notice, kNoticeZ);

  askHost(context_, AdCode::OfferScreenOpens);

  // Keys go on to the battle layer's own listener too: the battle checks
  // whether it is still running before it reacts.
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
  keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
  keyListener = engine::Director::getInstance()->getEventDispatcher()->listen(keys, kKeyPriority);

  context_.manager().showITWrapper(1, this);
  askHost(context_, AdCode::ScreenOpens);
  return true;
}

void GameOverLayer::showResult(bool complete) {
  // Built again when setParams says the battle was a challenge: a
  // challenge has its own result whatever the saved run has reached.
  auto drop = [this](auto*& part) {
    if (part) removeChild(part, true);
    part = nullptr;
  };
  drop(resultPicture);
  drop(scoreLabel);
  drop(headline);
  drop(gameOverMenu);
  shownComplete_ = complete;
  const int f = GameManager::getMenuFontSize();
  auto resultPos = [](const engine::Size& win) { return engine::Vec2(win.width / 2, 0.6f * win.height); };
  engine::Size resultSize;
  resultPicture =
      engine::Sprite::create(GameManager::localeImage(complete ? "good_job.png" : "pass_fail.png"));
  if (resultPicture) {
    placements.add(resultPicture,
                   [resultPos](engine::Node& n, const engine::Size& win) { n.setPosition(resultPos(win)); });
    resultSize = resultPicture->getContentSize();
    addChild(resultPicture);
  }

  scoreLabel = engine::Label::createWithTTF(" - 0", kFont, float(f));
  if (scoreLabel) {
    scoreLabel->setColor(kScoreColour);
    placements.add(scoreLabel, [resultPos, resultSize](engine::Node& n, const engine::Size& win) {
      const engine::Vec2 at = resultPos(win);
      n.setPosition(at.x + 0.25f * resultSize.width, at.y - 0.19f * resultSize.height);
    });
    addChild(scoreLabel, kScoreZ);
  }

  displayGameOverMenu(complete);

  headline = engine::Label::createWithTTF(complete ? "CONGRATULATIONS" : "GAME OVER", kFont, 0.6f * float(f));
  if (headline) {
    headline->setColor(GameManager::getMenuFontColor());
    placements.add(headline, [](engine::Node& n, const engine::Size& win) {
      n.setPosition(win.width / 2, win.height / 2);
    });
    addChild(headline, kHeadlineZ);
    // It swells and vanishes over the first two seconds.
    headline->runAction(engine::Spawn::create(
        {engine::ScaleBy::create(kHeadlineSeconds, 4.0f), engine::FadeOut::create(kHeadlineSeconds)}));
  }
}

void GameOverLayer::setParams(int score, int seconds, BattleLayer* layer) {
  // Shown x1000; in 64 bits so that a large score is shown, not wrapped.
  const long long shown = static_cast<long long>(score) * 1000;
  char text[64];
  if (seconds < 1) {
    std::snprintf(text, sizeof text, " %lld", shown);
  } else {
    std::snprintf(text, sizeof text, " %ds / %lld", seconds, shown);
    challengeMode = true;
    if (shownComplete_) showResult(false);
  }
  if (scoreLabel) {
    scoreLabel->setString(text);
    if (resultPicture) fitToPlate(scoreLabel, kScorePlateShare * resultPicture->getContentSize().width);
  }
  gameLayer = layer;
}

void GameOverLayer::displayGameOverMenu(bool complete) {
  const int f = GameManager::getMenuFontSize();
  auto bind = [this](void (GameOverLayer::*action)(engine::Node*)) {
    return [this, action](engine::Node* sender) { (this->*action)(sender); };
  };
  std::vector<engine::MenuItem*> items;
  // A complete run has no wave left to restart.
  if (!complete)
    if (ZoomButton* b =
            ZoomButton::initFromNormalImage3("againNormal.png", "", f, bind(&GameOverLayer::actionRestart)))
      items.push_back(b);
  if (ZoomButton* b =
          ZoomButton::initFromNormalImage3("mainNormal.png", "", f, bind(&GameOverLayer::actionMenu)))
    items.push_back(b);
  if (ZoomButton* b =
          ZoomButton::initFromNormalImage3("shopNormal.png", "", f, bind(&GameOverLayer::actionShop)))
    items.push_back(b);
  if (ZoomButton* b =
          ZoomButton::initFromNormalImage3("shareNormal.png", "", f, bind(&GameOverLayer::actionShare)))
    items.push_back(b);
  gameOverMenu = engine::Menu::createWithArray(items);
  if (!gameOverMenu) return;
  placements.add(gameOverMenu, [](engine::Node& n, const engine::Size& win) {
    static_cast<engine::Menu&>(n).alignItemsHorizontallyWithPadding(0.03f * win.height);
    n.setPosition(win.width / 2, 0.15f * win.height);
  });
  addChild(gameOverMenu);
}

void GameOverLayer::displayReviveMenu() {
  if (!gameLayer) return;
  if (askHost(context_, AdCode::RewardAvailable) == 0) return;
  ZoomButton* revive = ZoomButton::initFromNormalImage3(
      GameManager::localeImage("revive.png"), "", GameManager::getMenuFontSize(),
      [this](engine::Node* sender) { actionRevive(sender); });
  if (!revive) return;
  engine::Menu* menu = engine::Menu::create({revive});
  if (!menu) return;
  placements.add(menu, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, 0.3f * win.height);
  });
  menu->setName("reviveMenu");
  addChild(menu);
  ++reviveMenus;
}

// --- actions ----------------------------------------------------------------------

void GameOverLayer::leaveFor(engine::Scene* next) { fadeToScene(next); }

void GameOverLayer::actionRevive(engine::Node*) {
  // The overlay goes away below; keep it alive until this returns.
  engine::RefPtr<engine::Node> hold(this);
  if (!gameLayer) return;
  // A second tap on another revive button must not revive again.
  gameLayer = nullptr;
  askHost(context_, AdCode::RewardTaken);
  if (onRevive) onRevive();
  removeFromParentAndCleanup(true);
}

void GameOverLayer::actionRestart(engine::Node*) {
  playClickEffect();
  leaveFor(newBattleScene(challengeMode));
}

void GameOverLayer::actionMenu(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Menu));
}

void GameOverLayer::actionShop(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Shop));
}

void GameOverLayer::actionShare(engine::Node*) {
  playClickEffect();
  shareMEJNI();
}

// The listener is registered by priority, not with the node: an overlay
// that is no longer on screen (revived, or not yet added) ignores keys.
// Only the host's own key brings the offer up (on a phone the host sends
// it; the desktop's stand-in too): the player's keys move the focus and
// press buttons, and never bring up an offer.
void GameOverLayer::onKeyPressed(engine::KeyCode key) {
  if (isRunning() && key == engine::KeyCode::MENU) displayReviveMenu();
}

void GameOverLayer::onKeyReleased(engine::KeyCode key) {
  if (isRunning() && key == engine::KeyCode::BACK) leaveFor(newScreen(ScreenId::Menu));
}
