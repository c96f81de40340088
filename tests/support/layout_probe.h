#pragma once
// A screen's layout read from its node tree, not its pixels: every node's
// box on the screen, in tree order, named by its path. Two snapshots of the
// same screen (say, one resized to a window and one started at it) compare
// box by box; a part that moved by more than the tolerance, or a tree of
// another shape, is reported by path.
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/backend.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/view.h"

namespace flaktest {

struct NodeBox {
  std::string path;  // "/Scene/mainMenuLayer/Menu:ftMenu/ZoomButton:about" and so on
  engine::Rect box;  // on the screen, in points
  bool shown;        // the node and every node above it visible
};

// The bounds of the node's four corners on the screen (points), so a
// scaled or rotated node is covered too.
inline engine::Rect boxOnScreen(const engine::Node* n) {
  const engine::Size s = n->getContentSize();
  engine::Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
  for (engine::Vec2 c : {engine::Vec2(0, 0), engine::Vec2(s.width, 0), engine::Vec2(0, s.height),
                         engine::Vec2(s.width, s.height)}) {
    const engine::Vec2 w = n->convertToWorldSpace(c);
    lo = engine::Vec2(std::min(lo.x, w.x), std::min(lo.y, w.y));
    hi = engine::Vec2(std::max(hi.x, w.x), std::max(hi.y, w.y));
  }
  return engine::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// The class name without its namespace ("Sprite", "BattleLayer").
inline std::string shortTypeName(const engine::Node* n) {
  const char* mangled = typeid(*n).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string t = status == 0 && plain ? plain : mangled;
  std::free(plain);
  const size_t colon = t.rfind("::");
  return colon == std::string::npos ? t : t.substr(colon + 2);
}

// Subtrees the snapshot leaves out (things the physics or the clock moves).
using SkipNode = std::function<bool(const engine::Node*)>;

inline void collectLayout(const engine::Node* n, const std::string& parentPath, bool shown,
                          const SkipNode& skip, std::vector<NodeBox>& out) {
  if (skip && skip(n)) return;
  std::string path = parentPath + "/" + shortTypeName(n);
  if (!n->getName().empty()) path += ":" + n->getName();
  shown = shown && n->isVisible();
  out.push_back(NodeBox{path, boxOnScreen(n), shown});
  const auto& kids = n->getChildren();
  for (size_t i = 0; i < kids.size(); ++i)
    collectLayout(kids[i], path + "[" + std::to_string(i) + "]", shown, skip, out);
}

inline std::vector<NodeBox> layoutOf(const engine::Node* root, const SkipNode& skip = {}) {
  std::vector<NodeBox> out;
  if (root) collectLayout(root, "", true, skip, out);
  return out;
}

// "" when both hold the same nodes in the same places (within tol points),
// else the first few differences, one a line.
inline std::string layoutDifferences(const std::vector<NodeBox>& got, const std::vector<NodeBox>& want,
                                     float tol = 0.5f) {
  std::string out;
  int shownLines = 0;
  auto say = [&](const std::string& line) {
    if (shownLines++ < 12) out += line + "\n";
  };
  if (got.size() != want.size())
    say("node count " + std::to_string(got.size()) + " != " + std::to_string(want.size()));
  for (size_t i = 0, n = std::min(got.size(), want.size()); i < n; ++i) {
    const NodeBox& g = got[i];
    const NodeBox& w = want[i];
    if (g.path != w.path) {
      say("tree differs at " + g.path + " vs " + w.path);
      break;
    }
    auto off = [tol](float a, float b) { return !(std::fabs(a - b) <= tol); };
    if (off(g.box.origin.x, w.box.origin.x) || off(g.box.origin.y, w.box.origin.y) ||
        off(g.box.size.width, w.box.size.width) || off(g.box.size.height, w.box.size.height) ||
        g.shown != w.shown) {
      char line[512];
      std::snprintf(line, sizeof line, "%s: (%.1f,%.1f %.1fx%.1f)%s, want (%.1f,%.1f %.1fx%.1f)%s",
                    g.path.c_str(), g.box.origin.x, g.box.origin.y, g.box.size.width, g.box.size.height,
                    g.shown ? "" : " hidden", w.box.origin.x, w.box.origin.y, w.box.size.width,
                    w.box.size.height, w.shown ? "" : " hidden");
      say(line);
    }
  }
  if (shownLines > 12) out += "... " + std::to_string(shownLines - 12) + " more\n";
  return out;
}

// Resizes the window as the backend reports it (a turn, a drag, fullscreen):
// the Resize event through the director, as the frame loop feeds it.
template <class Backend>
void resizeWindow(Backend& backend, int widthPx, int heightPx) {
  backend.setFrameSize(widthPx, heightPx);
  engine::InputEvent e;
  e.type = engine::InputEvent::Type::Resize;
  e.width = widthPx;
  e.height = heightPx;
  engine::Director::getInstance()->handleInput({e});
}

}  // namespace flaktest
