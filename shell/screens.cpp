#include "shell/screens.h"

#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/layer.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "overlays/game_over_layer.h"
#include "rules/game_manager.h"
#include "rules/screen_exit.h"
#include "shell/about_layer.h"
#include "shell/ad_time_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"

namespace {

struct NamedScreen {
  const char* name;
  FirstSceneFactory factory;
};

struct ScreenEntry {
  ScreenId id;
  ScreenFactory factory;
};

engine::Node* emptyScreen() { return engine::Scene::create(); }

const ScreenEntry kScreenTable[] = {
    {ScreenId::Splash, [] { return splashLayer::scene(); }},
    {ScreenId::Menu, [] { return mainMenuLayer::scene(); }},
    {ScreenId::About, [] { return AboutLayer::scene(); }},
    {ScreenId::Shop, [] { return PurchaseLayer::scene(); }},
    {ScreenId::Deals, [] { return weaponDealLayer::scene(); }},
    {ScreenId::Battle, [] { return mainModeLayer::scene(); }},
    {ScreenId::Challenge, [] { return challengeModeLayer::scene(); }},
};
static_assert(sizeof kScreenTable / sizeof kScreenTable[0] == kScreenIds, "one entry per screen id");

// The names go through the same table, so --start NAME builds exactly what
// a screen leaving for that screen builds.
template <ScreenId id>
engine::Node* screenById() {
  return newScreen(id);
}

const NamedScreen kScreens[] = {
    {"empty", emptyScreen},
    {"splash", screenById<ScreenId::Splash>},
    {"menu", screenById<ScreenId::Menu>},
    {"about", screenById<ScreenId::About>},
    {"shop", screenById<ScreenId::Shop>},
    {"deals", screenById<ScreenId::Deals>},
    {"battle", screenById<ScreenId::Battle>},
    {"challenge", screenById<ScreenId::Challenge>},
};

engine::Node* newAdCard() { return adTimeLayer::create(); }

engine::Node* newGameOver(int score, int seconds, BattleLayer* reviveTarget) {
  GameOverLayer* over = GameOverLayer::create();
  if (over) over->setParams(score, seconds, reviveTarget);
  return over;
}

}  // namespace

void installScreens() {
  for (const auto& s : kScreenTable) setScreenFactory(s.id, s.factory);
  GameManager::setAdCardFactory(newAdCard);
  BattleLayer::setGameOverFactory(newGameOver);
}

bool selectFirstScreen(const std::string& name) {
  for (const auto& s : kScreens) {
    if (name == s.name) {
      installScreens();
      setFirstSceneFactory(s.factory);
      return true;
    }
  }
  return false;
}

std::vector<std::string> screenNames() {
  std::vector<std::string> names;
  for (const auto& s : kScreens) names.push_back(s.name);
  return names;
}
