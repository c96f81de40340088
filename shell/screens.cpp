#include "shell/screens.h"

#include "engine/layer.h"
#include "shell/app_delegate.h"

namespace {

struct NamedScreen {
  const char* name;
  FirstSceneFactory factory;
};

engine::Node* emptyScreen() { return engine::Scene::create(); }

const NamedScreen kScreens[] = {
    {"empty", emptyScreen},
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
