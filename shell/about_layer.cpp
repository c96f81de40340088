/*
 * Puts together the About screen for one version type, which decides the buttons, the contact line
 * and the channel letter. Most nodes are not positioned once but registered in placements with a
 * rule that works from the window size, and onFrameResize runs those rules again. The layout
 * numbers come from layoutFor, so a turned window changes over without rebuilding a node. The Menu
 * button and the back key both end in backToMenu.
 */
#include "shell/about_layer.h"

#include <cstdio>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "host/host_bridge.h"
#include "menus/zoom_button.h"
#include "rules/game_manager.h"
#include "rules/links.h"
#include "rules/screen_exit.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr float kSmallTextSize = 20;
constexpr int kTouchPriority = 9;
constexpr int kKeyPriority = 10;
constexpr int kContentZ = 1;
const engine::Color3B kTextColour{100, 100, 100};
constexpr const char* kContactLine = "Flak Frontier team - hello@flakfrontier.example";

// One letter per distribution channel, by version type 1..64; the channels
// past the twelfth have no letter of their own yet.
struct ChannelTable {
  char letters[64];
  // Type 1 sits at index 0, so letters[0] is 'B' and letters[11] is 'V'. The bound of 12 is the
  // length of the string: a thirteenth letter needs both changed, or it stays 'X'.
  constexpr ChannelTable() : letters() {
    constexpr const char* known = "BTAOGHSQFMNV";
    for (int i = 0; i < 64; ++i) letters[i] = i < 12 ? known[i] : 'X';
  }
};
constexpr ChannelTable kChannels;

// Builds without a more-games page keep only share and menu.
bool hasNoMoreGames(int verType) { return verType == 7 || verType == 10 || verType == 12; }
// Type 12 is in both lists, so it loses the More games button and may show the contact line, while
// type 11 keeps the button. showContent asks this only on Chinese devices; elsewhere the line does
// not appear for either type.
bool showsContactLine(int verType) { return verType == 11 || verType == 12; }

}  // namespace

engine::Scene* AboutLayer::scene() { return engine::sceneWith<AboutLayer>("AboutLayer: the About screen"); }

AboutLayer* AboutLayer::create() { return createForVerType(GameManager::getVerType()); }

AboutLayer* AboutLayer::createForVerType(int type) {
  return engine::make(new AboutLayer(), [type](AboutLayer& layer) {
    // Has to be set before init, which builds the content at once: the button column, the contact
    // line and the version line would otherwise follow the default type 5.
    layer.verType = type;
    return layer.init();
  });
}

char AboutLayer::channelLetter(int type) {
  // The range test runs before the lookup and keeps the index within 0..63. Type 5 reads
  // letters[4], 'G'; types 0 and 65 give 'X' without touching the table.
  return type >= 1 && type <= 64 ? kChannels.letters[type - 1] : 'X';
}

char AboutLayer::getVendorCh() { return channelLetter(GameManager::getVerType()); }

std::string AboutLayer::versionLine(int type) {
  char text[48];
  // "Version 3.63-G" needs 15 of the 48 bytes with its terminator; a far longer version string
  // would be cut short, not written past the end.
  std::snprintf(text, sizeof text, "Version %s-%c", kVersion, channelLetter(type));
  return text;
}

bool AboutLayer::init() {
  if (!Layer::init()) return false;

  engine::Sprite* background = engine::Sprite::create("background_game.png");
  // Pinned by its (0, 0) corner to the origin, so it needs no rule in placements and stays put
  // when the window changes.
  background->setAnchorPoint(engine::Vec2(0, 0));
  background->setPosition(0, 0);
  addChild(background);

  showContent();

  geneADJNI(AdCode::ScreenOpens);

  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  // Touches that no button takes stop here rather than reach anything else.
  auto* touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [](engine::Touch*) { return true; };
  touch->onTouchMoved = [](engine::Touch*) {};
  touch->onTouchEnded = [](engine::Touch*) {};
  touchListener = dispatcher->listen(touch, kTouchPriority);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode key) {
    if (key == engine::KeyCode::BACK) backToMenu();
  };
  // The handle has to be kept in the member: it takes the listener away with the layer, and the
  // lambda above holds a bare this that must not be called after that.
  keyListener = dispatcher->listen(keys, kKeyPriority);
  return true;
}

AboutLayer::~AboutLayer() = default;

void AboutLayer::onFrameResize(const engine::Size& win) {
  Layer::onFrameResize(win);
  placements.apply(win);
}

// Everything here is a share of the height: a 960 by 640 window gives a spacing of 32, the menu at
// 384, the links at 192 and the logo at 320.
AboutLayer::Layout AboutLayer::showMenu(const engine::Size& win) {
  return Layout{0.05f * win.height, 0.6f * win.height, 0.3f * win.height, 0.5f * win.height};
}

// The spacing comes from the width here, so both layouts take it from the shorter side. A 640 by
// 960 window gives 32, with the menu at 384, the links at 192 and the logo at 672.
AboutLayer::Layout AboutLayer::showMenuP(const engine::Size& win) {
  return Layout{0.05f * win.width, 0.4f * win.height, 0.2f * win.height, 0.7f * win.height};
}

AboutLayer::Layout AboutLayer::layoutFor(const engine::Size& win) {
  // A square window counts as portrait, since the comparison is strict.
  return win.width > win.height ? showMenu(win) : showMenuP(win);
}

void AboutLayer::showContent() {
  const int font = GameManager::getBigFontSize();
  const bool cn = GameManager::isCN();

  // Chinese devices get captioned pictures; elsewhere one board picture
  // carries an English caption.
  auto bigButton = [&](const char* cnPicture, const char* caption,
                       void (AboutLayer::*action)(engine::Node*)) {
    return ZoomButton::initFromNormalImage3(
        cn ? cnPicture : "board1.png", cn ? "" : caption, font,
        [this, action](engine::Node* sender) { (this->*action)(sender); });
  };
  ZoomButton* share = bigButton("about_share.png", "Share", &AboutLayer::actionShare);
  ZoomButton* more = bigButton("about_more.png", "More games", &AboutLayer::actionMore);
  ZoomButton* menu = bigButton("about_menu.png", "Menu", &AboutLayer::actionMainMenu);
  std::vector<engine::MenuItem*> column{share};
  if (!hasNoMoreGames(verType)) column.push_back(more);
  column.push_back(menu);
  engine::Menu* buttons = engine::Menu::createWithArray(column);
  // The padding depends on the window too, so the column is spaced afresh on each run of the rule,
  // not just moved.
  placements.add(buttons, [](engine::Node& n, const engine::Size& win) {
    const Layout layout = layoutFor(win);
    static_cast<engine::Menu&>(n).alignItemsVerticallyWithPadding(layout.columnSpacing);
    n.setPosition(0.5f * win.width, layout.menuY);
  });
  buttons->setName("buttons");
  addChild(buttons, kContentZ);

  auto linkButton = [&](const char* picture, void (AboutLayer::*action)(engine::Node*)) {
    return ZoomButton::initFromNormalImage3(
        picture, "", font, [this, action](engine::Node* sender) { (this->*action)(sender); });
  };
  engine::Menu* linkMenu = nullptr;
  if (!cn) {
    linkMenu = engine::Menu::create({linkButton("privacypolicy.png", &AboutLayer::actionPolicy)});
  } else {
    ZoomButton* user = linkButton("userrule.png", &AboutLayer::actionUser);
    linkMenu = engine::Menu::create({user, linkButton("privacy.png", &AboutLayer::actionPrivacy)});
    if (showsContactLine(verType)) {
      engine::Label* contact = engine::Label::createWithTTF(kContactLine, kFont, kSmallTextSize);
      contact->setColor(kTextColour);
      // Puts the contact line one link button's height under the row of links. The number is
      // captured by value because the rule runs again on later resizes, long after this function's
      // locals are gone.
      const float below = user ? user->getContentSize().height : 0.0f;
      placements.add(contact, [below](engine::Node& n, const engine::Size& win) {
        n.setPosition(0.5f * win.width, layoutFor(win).linkY - below);
      });
      addChild(contact, kContentZ);
    }
  }
  placements.add(linkMenu, [cn](engine::Node& n, const engine::Size& win) {
    // Only the Chinese menu has two links to space out; the single policy link just needs its
    // position.
    if (cn) static_cast<engine::Menu&>(n).alignItemsHorizontallyWithPadding(0.05f * win.height);
    n.setPosition(0.5f * win.width, layoutFor(win).linkY);
  });
  linkMenu->setName("links");
  addChild(linkMenu, kContentZ);

  engine::Label* version = engine::Label::createWithTTF(versionLine(verType), kFont, kSmallTextSize);
  version->setColor(kTextColour);
  placements.add(version, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.1f * win.height);
  });
  version->setName("version");
  addChild(version);

  engine::Sprite* logo = engine::Sprite::create("logo.png");
  placements.add(logo, [](engine::Node& n, const engine::Size& win) {
    // Tied to the logo's own width, not the window's: a logo 200 wide goes to x = 150 on any
    // window.
    n.setPosition(0.75f * n.getContentSize().width, layoutFor(win).logoY);
  });
  addChild(logo);

  engine::Sprite* icon = engine::Sprite::create("icon.png");
  icon->setScale(1.2f);
  placements.add(icon, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.8f * win.width, layoutFor(win).logoY);
  });
  addChild(icon);
}

void AboutLayer::backToMenu() {
  // A second tap or a back key during a fade is dropped here; without this it would build another
  // menu and start a new fade over the running one.
  if (engine::Director::getInstance()->isInTransition()) return;
  // A null scene makes fadeToScene return false before it touches the director, so this screen
  // simply stays up.
  if (!fadeToScene(newScreen(ScreenId::Menu)))
    engine::logError("screen.build_failed", "AboutLayer: the main menu could not be built");
}

void AboutLayer::actionShare(engine::Node*) { shareMEJNI(); }
void AboutLayer::actionMore(engine::Node*) { GameManager::sharedGameManager()->MoreGames(); }
void AboutLayer::actionMainMenu(engine::Node*) { backToMenu(); }
void AboutLayer::actionUser(engine::Node*) { openURLJNI(links::kUserAgreement); }
void AboutLayer::actionPrivacy(engine::Node*) { openURLJNI(links::kPrivacyCN); }
void AboutLayer::actionPolicy(engine::Node*) { openURLJNI(links::kPrivacy); }
