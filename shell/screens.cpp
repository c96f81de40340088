/*
 * Ties the names, ids and factories of the screens together, and tells which screen is running.
 * installScreens hands the table's factories to the screen switch, along with those for the ad
 * card and the game-over overlay. selectFirstScreen looks a name up in the same table and installs
 * the factories before it sets the first scene, because the chosen function builds its scene
 * through that switch. runningScreenName does not read the table: it goes by the types of the
 * layers in the running scene.
 */
#include "shell/screens.h"

#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/battle_hud.h"
#include "overlays/game_over_layer.h"
#include "overlays/pause_layer.h"
#include "rules/game_manager.h"
#include "rules/screen_exit.h"
#include "shell/about_layer.h"
#include "shell/ad_time_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"

namespace {

// Every screen once: its --start name, its id and how it is built. --start
// goes through the screen switch too (screenById), so it builds exactly what
// a screen leaving for that screen builds.
struct ScreenEntry {
  const char* name;
  ScreenId id;
  ScreenFactory build;
  FirstSceneFactory first;
};

// The id is a template argument, so each instance is a plain function without parameters that fits
// the table's last column.
template <ScreenId id>
engine::Node* screenById() {
  return newScreen(id);
}

const ScreenEntry kScreenTable[] = {
    {"splash", ScreenId::Splash, &splashLayer::scene, screenById<ScreenId::Splash>},
    {"menu", ScreenId::Menu, &mainMenuLayer::scene, screenById<ScreenId::Menu>},
    {"about", ScreenId::About, &AboutLayer::scene, screenById<ScreenId::About>},
    {"shop", ScreenId::Shop, &PurchaseLayer::scene, screenById<ScreenId::Shop>},
    {"deals", ScreenId::Deals, &weaponDealLayer::scene, screenById<ScreenId::Deals>},
    {"battle", ScreenId::Battle, &mainModeLayer::scene, screenById<ScreenId::Battle>},
    {"challenge", ScreenId::Challenge, &challengeModeLayer::scene, screenById<ScreenId::Challenge>},
};
// Only the number of entries is compared; keeping the ids distinct is up to whoever edits the
// table.
static_assert(sizeof kScreenTable / sizeof kScreenTable[0] == kScreenIds, "one entry per screen id");

// Not a screen of the game: a scene with nothing in it, for the engine alone.
constexpr const char* kEmptyScreen = "empty";
engine::Node* emptyScreen() { return engine::Scene::create(); }

engine::Node* newAdCard() { return adTimeLayer::create(); }

engine::Node* newGameOver(const GameContext& context, int score, int seconds, BattleLayer* reviveTarget) {
  GameOverLayer* over = GameOverLayer::create(context);
  if (!over) return nullptr;
  over->setParams(score, seconds, reviveTarget);
  // The overlay is a child of the battle it would revive, so the battle
  // outlives the call.
  if (reviveTarget) over->onRevive = [reviveTarget] { reviveTarget->continueGame(); };
  return over;
}

}  // namespace

void installScreens() {
  for (const auto& s : kScreenTable) setScreenFactory(s.id, s.build);
  GameManager::setAdCardFactory(newAdCard);
  BattleLayer::setGameOverFactory(newGameOver);
}

// An unknown name returns false before anything is installed or set, so an earlier choice stands.
// The match is exact, letter case included.
bool selectFirstScreen(const std::string& name) {
  FirstSceneFactory first = name == kEmptyScreen ? emptyScreen : nullptr;
  for (const auto& s : kScreenTable)
    if (name == s.name) first = s.first;
  if (!first) return false;
  installScreens();
  setFirstSceneFactory(first);
  return true;
}

std::vector<std::string> screenNames() {
  std::vector<std::string> names{kEmptyScreen};
  for (const auto& s : kScreenTable) names.push_back(s.name);
  return names;
}

namespace {

// The whole parent chain is asked, as a hidden parent hides a child whose own flag is still on.
bool shown(const engine::Node* n) {
  if (!n || !n->isRunning()) return false;
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

}  // namespace

// The order of the tests matters: a fade is reported before any layer is looked at, and in a
// battle the game-over overlay wins over the pause overlay, which wins over the battle's own name.
// A battle layer that is not a mainModeLayer counts as challenge.
std::string runningScreenName() {
  engine::Director* d = engine::Director::getInstance();
  if (d->isInTransition()) return "fade";
  engine::Scene* s = d->getRunningScene();
  if (auto* b = engine::firstChildOfType<BattleLayer>(s)) {
    for (engine::Node* n : b->getChildren())
      if (dynamic_cast<GameOverLayer*>(n) && shown(n)) return "game over";
    BattleHud* hud = BattleHud::of(b);
    if (hud && hud->pauseOverlay.get() && hud->pauseOverlay->isRunning()) return "pause";
    return dynamic_cast<mainModeLayer*>(b) ? "battle" : "challenge";
  }
  if (auto* m = engine::firstChildOfType<mainMenuLayer>(s))
    return m->exitNotice && shown(m->exitNotice) ? "exit notice" : "menu";
  if (engine::firstChildOfType<weaponDealLayer>(s)) return "deals";
  if (engine::firstChildOfType<PurchaseLayer>(s)) return "shop";
  if (engine::firstChildOfType<AboutLayer>(s)) return "about";
  if (engine::firstChildOfType<splashLayer>(s)) return "splash";
  return "other";
}
