#include "shell/screens.h"

#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "engine/layer.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/weapon_deal_layer.h"
#include "shell/about_layer.h"
#include "shell/app_delegate.h"
#include "shell/splash_layer.h"

namespace {

struct NamedScreen {
  const char* name;
  FirstSceneFactory factory;
};

engine::Node* emptyScreen() { return engine::Scene::create(); }

const NamedScreen kScreens[] = {
    {"empty", emptyScreen},
    {"splash", [] { return static_cast<engine::Node*>(splashLayer::scene()); }},
    {"menu", [] { return static_cast<engine::Node*>(mainMenuLayer::scene()); }},
    {"about", [] { return static_cast<engine::Node*>(AboutLayer::scene()); }},
    {"shop", [] { return static_cast<engine::Node*>(PurchaseLayer::scene()); }},
    {"deals", [] { return static_cast<engine::Node*>(weaponDealLayer::scene()); }},
    {"battle", [] { return static_cast<engine::Node*>(mainModeLayer::scene()); }},
    {"challenge", [] { return static_cast<engine::Node*>(challengeModeLayer::scene()); }},
};

}  // namespace

bool selectFirstScreen(const std::string& name) {
  for (const auto& s : kScreens) {
    if (name == s.name) {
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
