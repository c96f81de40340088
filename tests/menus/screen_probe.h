#pragma once
// A player's-eye view of the running screen for the menu, shell and
// scenario tests: find the screen's layer and its named parts, say where a
// part is on the screen, and tap it the way a finger would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"

namespace flaktest {

// Depth-first search for a node by name.
inline engine::Node* findNamed(engine::Node* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->getName() == name) return root;
  for (engine::Node* c : root->getChildren())
    if (engine::Node* hit = findNamed(c, name)) return hit;
  return nullptr;
}

// Every node of type T under root.
template <class T>
int countOf(engine::Node* root) {
  if (!root) return 0;
  int n = dynamic_cast<T*>(root) ? 1 : 0;
  for (engine::Node* c : root->getChildren()) n += countOf<T>(c);
  return n;
}

// A game fixture with a scripted host (see HostedGameFixture).
class ScreenTest : public HostedGameFixture {
 protected:
  ScreenTest() : HostedGameFixture(7) {}

  void run(engine::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->runWithScene(scene);
    runFrames(1);
  }

  // Runs frames until the running scene holds a T (a fade takes 0.5 s).
  template <class T>
  T* waitFor(float seconds = 1.0f) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (!engine::Director::getInstance()->isInTransition())
        if (T* l = runningLayer<T>()) return l;
      runFrames(1);
    }
    if (!engine::Director::getInstance()->isInTransition()) return runningLayer<T>();
    return nullptr;
  }

  bool inTransition() const { return engine::Director::getInstance()->isInTransition(); }
};

}  // namespace flaktest
