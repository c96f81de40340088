#pragma once
// A player's-eye view of the running screen for the menu, shell and
// scenario tests: find the screen's layer and its named parts, say where a
// part is on the screen, and tap it the way a finger would.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/view.h"
#include "host/host_bridge.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "tests/support/game_fixture.h"
#include "tests/support/layout_probe.h"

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

// The node's box on the screen, in points (the bounds of its four corners,
// so a scaled or rotated node is covered too).
inline engine::Rect screenBox(const engine::Node* n) { return boxOnScreen(n); }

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

// A window size in pixels, for screen tests run over several window shapes.
struct Window {
  int width, height;
  bool narrow = false;  // narrower than 960 points
};
inline void PrintTo(const Window& w, std::ostream* os) { *os << w.width << "x" << w.height; }

// A screen test run once per window shape: the frame and the view take the
// parameter's size before the screen is built.
class WindowShapeTest : public ScreenTest, public ::testing::WithParamInterface<Window> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const Window w = GetParam();
    backend().setFrameSize(w.width, w.height);
    engine::Director::getInstance()->setOpenGLView(
        engine::View::createWithFrameSize("flak", float(w.width), float(w.height)));
  }
  float width() const { return engine::Director::getInstance()->getWinSize().width; }
};

}  // namespace flaktest
