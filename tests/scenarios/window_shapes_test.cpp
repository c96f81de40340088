// Every screen at every window shape a phone or a desktop gives it, from 3:2
// and 4:3 to 21:9 and small phone pages (the menu's screens upright too),
// each launched the way the game
// launches (the picture set the frame height chooses): nothing the player
// needs lies outside the window, no two buttons overlap, every number sits
// inside its plate, and a picture covers the whole window behind it (no
// band at the sides). Read from the node tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/particle.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "host/host_codes.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_board_layer.h"
#include "menus/purchase_layer.h"
#include "menus/save_notice.h"
#include "menus/weapon_deal_layer.h"
#include "menus/zoom_button.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "physics/physics.h"
#include "shell/about_layer.h"
#include "shell/ad_time_layer.h"
#include "shell/app_delegate.h"
#include "shell/reward_card.h"
#include "shell/splash_layer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/layout_probe.h"

namespace {

using engine::Node;
using engine::Rect;

struct Frame {
  int w, h;
};

// The landscape frames every screen lays out for, then the upright ones (a
// phone held upright, a tall desktop or browser window), which the menu's
// screens lay out for (kUprightScreens).
const Frame kFrames[] = {{960, 640},   {1024, 768}, {1136, 640}, {1280, 720}, {1920, 1080}, {2400, 1080},
                         {2560, 1080}, {915, 412},  {740, 360},  {412, 915},  {360, 740}};
constexpr size_t kLandscapeFrames = 9;

// Half a point either way: positions come from float sums.
constexpr float kTolerance = 0.5f;

bool inside(const Rect& inner, const Rect& outer, float tol = kTolerance) {
  return inner.getMinX() >= outer.getMinX() - tol && inner.getMaxX() <= outer.getMaxX() + tol &&
         inner.getMinY() >= outer.getMinY() - tol && inner.getMaxY() <= outer.getMaxY() + tol;
}

bool overlap(const Rect& a, const Rect& b, float tol = kTolerance) {
  return a.getMinX() < b.getMaxX() - tol && b.getMinX() < a.getMaxX() - tol &&
         a.getMinY() < b.getMaxY() - tol && b.getMinY() < a.getMaxY() - tol;
}

std::string boxText(const Rect& r) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f,%.1f %.1fx%.1f)", r.origin.x, r.origin.y, r.size.width,
                r.size.height);
  return text;
}

std::string pictureOf(const Node* n) {
  auto* s = dynamic_cast<const engine::Sprite*>(n);
  return s ? s->getFileName() : "";
}

bool shown(const Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// What a screen's checks walk over.
struct Parts {
  std::vector<const Node*> needed;   // must lie inside the window
  std::vector<const Node*> buttons;  // must not overlap each other
  std::vector<const Node*> covers;   // the backgrounds
};

// The pictures drawn wider than any window, to be cut by its edges.
bool isBackground(const Node* n) {
  const std::string p = pictureOf(n);
  return p == "background_menu.png" || p == "background1.png" || p == "background_game.png" ||
         p == "ground.png";
}

// Pictures that by design reach past an edge: the sign's posts stand in
// the ground below the window's bottom edge.
bool reachesPastAnEdge(const Node* n) { return pictureOf(n) == "menu_bar.png"; }

// Parts the physics, the clock or the strip moves, which no layout places.
using Skip = std::function<bool(const Node*)>;

void collect(const Node* n, const Skip& skip, Parts& out) {
  if (!n->isVisible() || (skip && skip(n))) return;
  if (dynamic_cast<const engine::MenuItem*>(n) && dynamic_cast<const engine::Menu*>(n->getParent())) {
    out.buttons.push_back(n);
    out.needed.push_back(n);
  } else if (auto* label = dynamic_cast<const engine::Label*>(n)) {
    if (!label->getString().empty()) out.needed.push_back(n);
  } else if (dynamic_cast<const engine::Sprite*>(n)) {
    if (isBackground(n))
      out.covers.push_back(n);
    else if (!reachesPastAnEdge(n) && n->getOpacity() > 0)
      out.needed.push_back(n);
  }
  for (const Node* c : n->getChildren()) collect(c, skip, out);
}

// A number and the plate it must stay in.
struct OnPlate {
  const Node* label;
  Rect plate;
  std::string name;
};

enum class Backdrop { Picture, Colour };

struct ScreenCase {
  const char* name;
  std::function<engine::Scene*()> build;
  // What the player did before looking (opened an overlay, turned a page).
  std::function<void(flaktest::HostedGameFixture&)> setUp;
  Skip skip;
  // The numbers on the screen and their plates.
  std::function<std::vector<OnPlate>(engine::Scene*)> plates;
  Backdrop backdrop = Backdrop::Picture;
  // What else must stay apart on this screen.
  std::function<void(engine::Scene*)> alsoApart = {};
  // Saves fail from the start (a profile that cannot be read), so the
  // screen shows its "not saving" notice.
  bool notSaving = false;
};

// --- finding the screen's parts ---------------------------------------------------

template <class T>
T* find(Node* root) {
  if (!root) return nullptr;
  if (auto* t = dynamic_cast<T*>(root)) return t;
  for (Node* c : root->getChildren())
    if (T* hit = find<T>(c)) return hit;
  return nullptr;
}

// The shown picture named `file` whose box holds the point (the plate a
// label is centred on).
const Node* pictureAt(const Node* root, const std::string& file, engine::Vec2 p) {
  if (!root || !root->isVisible()) return nullptr;
  if (pictureOf(root) == file && flaktest::boxOnScreen(root).containsPoint(p)) return root;
  for (const Node* c : root->getChildren())
    if (const Node* hit = pictureAt(c, file, p)) return hit;
  return nullptr;
}

engine::Vec2 centreOf(const Node* n) {
  const Rect b = flaktest::boxOnScreen(n);
  return engine::Vec2(b.getMidX(), b.getMidY());
}

// The label and the plate picture under its centre; a label with no plate
// under it gets an empty plate, which fails.
OnPlate onPicture(const Node* root, const Node* label, const std::string& file, const std::string& name) {
  const Node* plate = label ? pictureAt(root, file, centreOf(label)) : nullptr;
  return OnPlate{label, plate ? flaktest::boxOnScreen(plate) : Rect(), name + " on " + file};
}

std::vector<OnPlate> hudPlates(engine::Scene* scene) {
  std::vector<OnPlate> out;
  BattleHud* hud = find<BattleHud>(scene);
  if (!hud) return out;
  out.push_back(onPicture(hud, hud->timeLabel, "time_dollar.png", "clock"));
  out.push_back(onPicture(hud, hud->dollarsLabel, "time_dollar.png", "money"));
  out.push_back(onPicture(hud, hud->coinsLabel, "shop_coins.png", "coins"));
  out.push_back(onPicture(hud, hud->lifeLabel, "life_bg.png", "life"));
  for (engine::Label* l : hud->propCountLabels)
    out.push_back(onPicture(hud, l, "prop_txt_board.png", "prop count"));
  return out;
}

std::vector<OnPlate> shopPlates(engine::Scene* scene) {
  std::vector<OnPlate> out;
  PurchaseLayer* shop = find<PurchaseLayer>(scene);
  if (!shop) return out;
  out.push_back(onPicture(shop, shop->coinsLabel, "shop_coins.png", "coins"));
  for (engine::Label* l : shop->propCountLabels)
    out.push_back(onPicture(shop, l, "prop_txt_board.png", "prop count"));
  // The current board's price stays over its own picture's width.
  for (PurchaseBoardLayer* board : shop->boards) {
    if (!board || board->getScale() < 0.999f) continue;
    const Node* price = board->getChildByName("price");
    for (const Node* c : board->getChildren())
      if (pictureOf(c).rfind("shopboard", 0) == 0 && price) {
        const Rect pic = flaktest::boxOnScreen(c);
        const Rect p = flaktest::boxOnScreen(price);
        out.push_back(
            OnPlate{price, Rect(pic.getMinX(), p.getMinY(), pic.size.width, p.size.height), "price"});
      }
  }
  return out;
}

std::vector<OnPlate> dealPlates(engine::Scene* scene) {
  std::vector<OnPlate> out;
  weaponDealLayer* deals = find<weaponDealLayer>(scene);
  if (!deals) return out;
  const Node* cover = nullptr;
  for (const Node* c : deals->getChildren())
    if (pictureOf(c) == "dealCover.png") cover = c;
  if (!cover) return out;
  // The price wells drawn on the panel: x 626..790 of its 820 points, each
  // as high as its deal's row.
  const Rect panel = flaktest::boxOnScreen(cover);
  const float k = panel.size.width / 820.0f;
  for (size_t n = 0; n < deals->priceItems.size(); ++n) {
    if (!deals->priceItems[n] || !deals->dealItems[n]) continue;
    const Rect row = flaktest::boxOnScreen(deals->dealItems[n]);
    out.push_back(OnPlate{deals->priceItems[n],
                          Rect(panel.getMinX() + 626 * k, row.getMinY(), 164 * k, row.size.height),
                          "deal price " + std::to_string(n)});
  }
  out.push_back(onPicture(deals, deals->dollarsLabel, "deal_coins.png", "dollars"));
  return out;
}

std::vector<OnPlate> gameOverPlates(engine::Scene* scene) {
  std::vector<OnPlate> out = hudPlates(scene);
  GameOverLayer* over = find<GameOverLayer>(scene);
  if (over && over->resultPicture)
    out.push_back(
        OnPlate{over->scoreLabel, flaktest::boxOnScreen(over->resultPicture), "score on the result card"});
  return out;
}

// --- parts that must stay apart ---------------------------------------------------

const Node* namedPicture(const Node* root, const std::string& file) {
  if (!root) return nullptr;
  if (pictureOf(root) == file) return root;
  for (const Node* c : root->getChildren())
    if (const Node* hit = namedPicture(c, file)) return hit;
  return nullptr;
}

// The coin board keeps off the frame's corner brackets and its header
// plate (the frame's picture: brackets from 14 to 74 points in from each
// corner, the header 180 wide and 4..60 below the top; tools/assets/ui.py).
void coinsOffTheFrame(engine::Scene* scene) {
  const Node* frame = namedPicture(scene, "shop_board.png");
  const Node* coins = namedPicture(scene, "shop_coins.png");
  ASSERT_TRUE(frame && coins);
  const Rect f = flaktest::boxOnScreen(frame);
  const float k = f.size.width / 1140.0f;
  const Rect board = flaktest::boxOnScreen(coins);
  for (float x : {f.getMinX() + 14 * k, f.getMaxX() - 74 * k})
    for (float y : {f.getMinY() + 14 * k, f.getMaxY() - 74 * k}) {
      const Rect bracket(x, y, 60 * k, 60 * k);
      EXPECT_FALSE(overlap(board, bracket))
          << "the coin board " << boxText(board) << " is on the frame's bracket " << boxText(bracket);
    }
  const Rect header(f.getMidX() - 90 * k, f.getMaxY() - 60 * k, 180 * k, 56 * k);
  EXPECT_FALSE(overlap(board, header)) << "the coin board " << boxText(board) << " is on the frame's header";
}

// The version plate hangs clear of the sign's board (its picture's rows
// 12..386 from the top and columns 6..294 of 300 x 460; the sign is turned).
void plateOffTheSign(engine::Scene* scene) {
  mainMenuLayer* menu = find<mainMenuLayer>(scene);
  const Node* sign = namedPicture(scene, "menu_bar.png");
  ASSERT_TRUE(menu && menu->versionPlate && sign);
  const Rect boardInSign(6, 460 - 386, 288, 374);
  const Rect plate = flaktest::boxOnScreen(menu->versionPlate);
  const engine::Size ps = menu->versionPlate->getContentSize();
  for (engine::Vec2 c : {engine::Vec2(0, 0), engine::Vec2(ps.width, 0), engine::Vec2(0, ps.height),
                         engine::Vec2(ps.width, ps.height)}) {
    const engine::Vec2 inSign = sign->convertToNodeSpace(menu->versionPlate->convertToWorldSpace(c));
    EXPECT_FALSE(boardInSign.containsPoint(inSign))
        << "the version plate " << boxText(plate) << " is behind the sign";
  }
  for (engine::Vec2 c : {engine::Vec2(boardInSign.getMinX(), boardInSign.getMinY()),
                         engine::Vec2(boardInSign.getMaxX(), boardInSign.getMaxY()),
                         engine::Vec2(boardInSign.getMinX(), boardInSign.getMaxY()),
                         engine::Vec2(boardInSign.getMaxX(), boardInSign.getMinY())})
    EXPECT_FALSE(plate.containsPoint(sign->convertToWorldSpace(c)))
        << "the sign's corner is on the version plate " << boxText(plate);
}

// The big buttons stand on the sign's board, the version plate clear of it.
void signTogether(engine::Scene* scene) {
  plateOffTheSign(scene);
  mainMenuLayer* menu = find<mainMenuLayer>(scene);
  const Node* sign = namedPicture(scene, "menu_bar.png");
  ASSERT_TRUE(menu && menu->mainMenu && sign);
  const Rect boardInSign(6, 460 - 386, 288, 374);
  for (const Node* b : menu->mainMenu->getChildren()) {
    if (!shown(b)) continue;
    const Rect box = flaktest::boxOnScreen(b);
    for (engine::Vec2 corner :
         {engine::Vec2(box.getMinX(), box.getMinY()), engine::Vec2(box.getMaxX(), box.getMaxY()),
          engine::Vec2(box.getMinX(), box.getMaxY()), engine::Vec2(box.getMaxX(), box.getMinY())})
      EXPECT_TRUE(boardInSign.containsPoint(sign->convertToNodeSpace(corner)))
          << "the button " << b->getName() << " " << boxText(box) << " is off the sign's board";
  }
}

// The back key brought the exit notice and its answers up.
void exitNoticeShown(engine::Scene* scene) {
  mainMenuLayer* menu = find<mainMenuLayer>(scene);
  ASSERT_TRUE(menu && menu->exitNotice && menu->exitYesButton && menu->exitNoButton);
  EXPECT_TRUE(shown(menu->exitNotice) && shown(menu->exitYesButton) && shown(menu->exitNoButton));
}

// The bottom row of buttons stays below the deal panel.
void rowOffThePanel(engine::Scene* scene) {
  weaponDealLayer* deals = find<weaponDealLayer>(scene);
  const Node* panel = namedPicture(scene, "dealCover.png");
  ASSERT_TRUE(deals && panel);
  const Node* row = deals->getChildByName("buttonMenu");
  ASSERT_NE(row, nullptr);
  for (const Node* b : row->getChildren())
    EXPECT_FALSE(overlap(flaktest::boxOnScreen(b), flaktest::boxOnScreen(panel)))
        << "a button " << boxText(flaktest::boxOnScreen(b)) << " is on the panel "
        << boxText(flaktest::boxOnScreen(panel));
}

// --- the screens -----------------------------------------------------------------

bool movedByTheMenuWorld(const Node* n) {
  return n->getTag() == tagCannonShell || dynamic_cast<const engine::ParticleSystem*>(n) != nullptr;
}

// While the exit notice is up the big buttons and the hint wait off the
// edges.
bool awayForTheExitNotice(const Node* n) {
  auto* menu = dynamic_cast<const mainMenuLayer*>(n->getParent());
  return movedByTheMenuWorld(n) || (menu && (n == menu->mainMenu || n == menu->tipsSprite));
}

// The battle's world flies in from beyond the edges; its HUD and overlays
// and the background are the layout.
bool battleWorld(const Node* n) {
  if (dynamic_cast<const engine::ParticleSystem*>(n)) return true;
  const Node* parent = n->getParent();
  if (!parent || !dynamic_cast<const BattleLayer*>(parent)) return false;
  return !dynamic_cast<const engine::Layer*>(n) && pictureOf(n) != "background1.png" &&
         pictureOf(n) != "ground.png";
}

// Boards on other pages are off the screen by design.
bool offPageBoard(const Node* n) {
  auto* board = dynamic_cast<const PurchaseBoardLayer*>(n);
  return board && board->getScale() < 0.999f;
}

// The host's own key, which brings a screen's offer up.
void anyKey(flaktest::HostedGameFixture& f) {
  auto* d = engine::Director::getInstance();
  d->injectKey(engine::KeyCode::MENU, true);
  d->injectKey(engine::KeyCode::MENU, false);
  (void)f;
}

std::function<void(flaktest::HostedGameFixture&)> shopPage(int page) {
  return [page](flaktest::HostedGameFixture& f) {
    anyKey(f);  // the free-coins offer
    if (PurchaseLayer* shop = flaktest::runningLayer<PurchaseLayer>())
      shop->actionChapter(shop->dotButtons[page]);
  };
}

void pauseBattle(flaktest::HostedGameFixture&) {
  if (auto* battle = flaktest::runningLayer<mainModeLayer>())
    if (BattleHud* hud = BattleHud::of(battle)) hud->actionPause(nullptr);
}

void loseBattle(flaktest::HostedGameFixture& f) {
  if (auto* battle = flaktest::runningLayer<mainModeLayer>()) battle->loseBattle();
  anyKey(f);  // the revive offer
}

template <class Card>
std::function<void(flaktest::HostedGameFixture&)> cardOver() {
  return [](flaktest::HostedGameFixture&) {
    if (Card* card = Card::create())
      engine::Director::getInstance()->getRunningScene()->addChild(card, RewardCard::kZOrder);
  };
}

const ScreenCase kScreens[] = {
    {"splash", [] { return splashLayer::scene(); }, {}, {}, {}, Backdrop::Colour},
    {"about", [] { return AboutLayer::scene(); }, {}, {}, {}},
    {"menu",
     [] { return mainMenuLayer::scene(); },
     {},
     movedByTheMenuWorld,
     {},
     Backdrop::Picture,
     signTogether},
    {"menu_exit_notice",
     [] { return mainMenuLayer::scene(); },
     [](flaktest::HostedGameFixture& f) {
       auto* d = engine::Director::getInstance();
       for (int i = 0; i < 2; ++i) {
         d->injectKey(engine::KeyCode::BACK, true);
         d->injectKey(engine::KeyCode::BACK, false);
       }
       (void)f;
     },
     awayForTheExitNotice,
     {},
     Backdrop::Picture,
     exitNoticeShown},
    {"shop_page1", [] { return PurchaseLayer::scene(); }, shopPage(0), offPageBoard, shopPlates,
     Backdrop::Picture, coinsOffTheFrame},
    {"shop_page4", [] { return PurchaseLayer::scene(); }, shopPage(3), offPageBoard, shopPlates,
     Backdrop::Picture, coinsOffTheFrame},
    {"shop_page8", [] { return PurchaseLayer::scene(); }, shopPage(7), offPageBoard, shopPlates,
     Backdrop::Picture, coinsOffTheFrame},
    {"deals",
     [] { return weaponDealLayer::scene(); },
     anyKey,
     {},
     dealPlates,
     Backdrop::Picture,
     rowOffThePanel},
    {"battle", [] { return mainModeLayer::scene(); }, {}, battleWorld, hudPlates},
    {"pause", [] { return mainModeLayer::scene(); }, pauseBattle, battleWorld, hudPlates},
    {"game_over", [] { return mainModeLayer::scene(); }, loseBattle, battleWorld, gameOverPlates},
    {"challenge", [] { return challengeModeLayer::scene(); }, {}, battleWorld, hudPlates},
    {"menu_not_saving",
     [] { return mainMenuLayer::scene(); },
     {},
     movedByTheMenuWorld,
     {},
     Backdrop::Picture,
     signTogether,
     true},
    {"game_over_not_saving",
     [] { return mainModeLayer::scene(); },
     loseBattle,
     battleWorld,
     gameOverPlates,
     Backdrop::Picture,
     {},
     true},
    {"ad_card", [] { return mainMenuLayer::scene(); }, cardOver<adTimeLayer>(), movedByTheMenuWorld, {}},
    {"reward_card", [] { return mainMenuLayer::scene(); }, cardOver<RewardCard>(), movedByTheMenuWorld, {}},
};

class WindowShapes : public flaktest::HostedGameFixture,
                     public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
 protected:
  WindowShapes() : HostedGameFixture(13) {}

  // The frame and the picture set as the launch chooses them for it.
  void launchAt(Frame f) {
    backend().setFrameSize(f.w, f.h);
    auto* d = engine::Director::getInstance();
    d->setOpenGLView(engine::View::createWithFrameSize("flak", float(f.w), float(f.h)));
    const ResourceDirectory& set = AppDelegate::resourceForFrameHeight(float(f.h));
    engine::FileUtils::getInstance()->setSearchPaths({set.directory});
    d->setContentScaleFactor(AppDelegate::contentScaleFor(set));
  }

  // The longest numbers a run gives: the last wave, the dearest deals,
  // balances of seven and more digits.
  void bigNumbers() {
    gs().maxLifeLevel = 8;
    gs().dollars = 99999;
    gs().score = 99999;
    gs().coins = 99999999;
    gs().boughtStones = gs().boughtStorms = gs().boughtShields = gs().boughtRestores = 9999;
    gm().toLevel(8);
  }

  // Builds the screen and replays what the player did on it.
  void show(const ScreenCase& screen) {
    // The back key is the game's (the menu's exit notice), not the host's.
    host.answerHasGS(static_cast<int>(HostQuery::BackKeyTaken), 0);
    if (screen.notSaving) {
      flaktest::purgeGameSingletons();
      ASSERT_TRUE(std::filesystem::create_directory(profilePath()));
      ASSERT_FALSE(GameState::sharedGameState()->notSavingReason().empty());
    }
    bigNumbers();
    engine::Scene* scene = screen.build();
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->replaceScene(scene);
    runFrames(2);
    if (screen.setUp) screen.setUp(*this);
    runSeconds(2.5f);  // slides, page moves and fades settle
  }

  void checkFits(const ScreenCase& screen);
};

void WindowShapes::checkFits(const ScreenCase& screen) {
  auto* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  ASSERT_NE(scene, nullptr);
  const engine::Size win = director->getWinSize();
  const Rect window(0, 0, win.width, win.height);
  Parts parts;
  collect(scene, screen.skip, parts);
  ASSERT_FALSE(parts.needed.empty());

  for (const Node* n : parts.needed) {
    const Rect box = flaktest::boxOnScreen(n);
    EXPECT_TRUE(inside(box, window)) << flaktest::shortTypeName(n) << " " << n->getName() << pictureOf(n)
                                     << " at " << boxText(box) << " is outside the window "
                                     << boxText(window);
  }
  for (size_t i = 0; i < parts.buttons.size(); ++i)
    for (size_t j = i + 1; j < parts.buttons.size(); ++j) {
      const Rect a = flaktest::boxOnScreen(parts.buttons[i]), b = flaktest::boxOnScreen(parts.buttons[j]);
      EXPECT_FALSE(overlap(a, b)) << "buttons overlap: " << boxText(a) << " and " << boxText(b);
    }
  // A number fills its plate's width at most and is centred on its height
  // (a label's box holds the font's whole line, taller than a thin plate).
  if (screen.plates) {
    for (const OnPlate& p : screen.plates(scene)) {
      ASSERT_NE(p.label, nullptr) << p.name;
      if (!shown(p.label)) continue;
      const Rect box = flaktest::boxOnScreen(p.label);
      const bool fits = p.plate.size.width > 0 && box.getMinX() >= p.plate.getMinX() - kTolerance &&
                        box.getMaxX() <= p.plate.getMaxX() + kTolerance &&
                        box.getMidY() >= p.plate.getMinY() && box.getMidY() <= p.plate.getMaxY();
      EXPECT_TRUE(fits) << p.name << ": " << boxText(box) << " is not inside " << boxText(p.plate);
    }
  }
  // Behind it all, one picture (or, for the colour screens, a colour layer)
  // covers the whole window.
  bool covered = false;
  if (screen.backdrop == Backdrop::Picture) {
    for (const Node* n : parts.covers) covered = covered || inside(window, flaktest::boxOnScreen(n));
  } else {
    for (const Node* n : scene->getChildren())
      if (dynamic_cast<const engine::LayerColor*>(n) && shown(n))
        covered = covered || inside(window, flaktest::boxOnScreen(n));
  }
  EXPECT_TRUE(covered) << "a band of the window " << boxText(window) << " shows no picture";
  if (screen.alsoApart) screen.alsoApart(scene);
  if (screen.notSaving) {
    const Node* notice = nullptr;
    for (const Node* n : parts.needed)
      if (n->getParent() && n->getParent()->getName() == SaveNotice::kName) notice = n;
    EXPECT_NE(notice, nullptr) << "no notice that progress is not saved";
  }
  EXPECT_TRUE(missingAssetLines().empty()) << missingAssetLines().front();
}

TEST_P(WindowShapes, EverythingFitsTheWindow) {
  const ScreenCase& screen = kScreens[std::get<0>(GetParam())];
  launchAt(kFrames[std::get<1>(GetParam())]);
  show(screen);
  checkFits(screen);
}

// The same screen shown first at another shape (a phone turned, a page gone
// fullscreen: 16:9 to the frame, or 21:9 when the frame is 16:9), then the
// window changes under it. The picture set stays the launch's.
TEST_P(WindowShapes, EverythingFitsAfterTheWindowChanges) {
  const ScreenCase& screen = kScreens[std::get<0>(GetParam())];
  const Frame to = kFrames[std::get<1>(GetParam())];
  const Frame from = to.w == 1280 && to.h == 720 ? Frame{2560, 1080} : Frame{1280, 720};
  launchAt(from);
  show(screen);
  flaktest::resizeWindow(backend(), to.w, to.h);
  runSeconds(0.25f);  // the new layout is there at once; the splash is still up
  ASSERT_NEAR(engine::Director::getInstance()->getWinSize().width,
              std::round(640.0f * float(to.w) / float(to.h)), 1)
      << "the window did not change";
  checkFits(screen);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  const Frame& f = kFrames[std::get<1>(info.param)];
  return std::string(kScreens[std::get<0>(info.param)].name) + "_" + std::to_string(f.w) + "x" +
         std::to_string(f.h);
}

// The menu, its notices and the cards shown over it.
std::vector<size_t> uprightScreens() {
  std::vector<size_t> out;
  for (size_t i = 0; i < std::size(kScreens); ++i)
    for (const char* name : {"menu", "menu_exit_notice", "menu_not_saving", "ad_card", "reward_card"})
      if (std::string(kScreens[i].name) == name) out.push_back(i);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowShapes,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kScreens)),
                                            ::testing::Range(size_t(0), kLandscapeFrames)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Upright, WindowShapes,
                         ::testing::Combine(::testing::ValuesIn(uprightScreens()),
                                            ::testing::Range(kLandscapeFrames, std::size(kFrames))),
                         caseName);

}  // namespace
