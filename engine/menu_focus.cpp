#include "engine/menu_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/menu.h"

namespace engine {

namespace {

// Items whose centres are closer than this in height read as one row.
constexpr float kRowTolerancePts = 8;

void collect(Node* node, std::vector<MenuItem*>& out) {
  if (!node->isVisible()) return;
  if (auto* menu = dynamic_cast<Menu*>(node)) {
    if (!menu->isEnabled() || !menu->isKeyboardFocusable() || !menu->isRunning()) return;
    for (Node* c : menu->getChildren()) {
      auto* item = dynamic_cast<MenuItem*>(c);
      if (item && item->isEnabled() && item->isVisible()) out.push_back(item);
    }
    return;
  }
  for (Node* c : node->getChildren()) collect(c, out);
}

Vec2 centreOf(const MenuItem* item) {
  const Size s = item->getContentSize();
  return item->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

bool readsBefore(Vec2 a, Vec2 b) {
  if (std::fabs(a.y - b.y) > kRowTolerancePts) return a.y > b.y;
  return a.x < b.x;
}

// The nearest item the way of `step` (a unit step on the screen, y up):
// first among those within a cone of that way, else any ahead at all.
MenuItem* nearestToward(const std::vector<MenuItem*>& items, const MenuItem* from, Vec2 step) {
  const Vec2 c = centreOf(from);
  MenuItem* best = nullptr;
  float bestScore = 0;
  bool bestInCone = false;
  for (MenuItem* item : items) {
    if (item == from) continue;
    const Vec2 d = centreOf(item) - c;
    const float ahead = d.x * step.x + d.y * step.y;
    const float aside = std::fabs(d.x * step.y - d.y * step.x);
    if (ahead <= 0.5f) continue;
    const bool inCone = ahead * 2 >= aside;
    const float score = ahead + 2 * aside;
    if (!best || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
      best = item;
      bestScore = score;
      bestInCone = inCone;
    }
  }
  return best;
}

}  // namespace

MenuFocus::MenuFocus() = default;
MenuFocus::~MenuFocus() = default;

std::vector<MenuItem*> MenuFocus::pressable(Node* scene) {
  std::vector<MenuItem*> items;
  if (scene) collect(scene, items);
  std::vector<std::pair<Vec2, MenuItem*>> placed;
  placed.reserve(items.size());
  for (MenuItem* i : items) placed.emplace_back(centreOf(i), i);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return readsBefore(a.first, b.first); });
  for (size_t i = 0; i < placed.size(); ++i) items[i] = placed[i].second;
  return items;
}

void MenuFocus::focus(MenuItem* item) {
  if (item == item_.get()) return;
  if (item_) item_->unselected();
  item_.reset(item);
  if (item_) {
    item_->selected();
    const Vec2 c = centreOf(item_.get());
    logDebug("focus.moved", "keyboard focus on the button at %.0f,%.0f", double(c.x), double(c.y));
  }
}

void MenuFocus::clear() { focus(nullptr); }

bool MenuFocus::key(KeyCode key, bool pressed, Node* scene) {
  const bool moves = key == KeyCode::UP || key == KeyCode::DOWN || key == KeyCode::LEFT ||
                     key == KeyCode::RIGHT || key == KeyCode::TAB || key == KeyCode::BACKTAB;
  if (!pressed || (!moves && key != KeyCode::ENTER)) return false;
  const std::vector<MenuItem*> items = pressable(scene);
  auto at = std::find(items.begin(), items.end(), item_.get());
  // A button that went away, or can no longer be pressed, has no focus.
  if (item_ && at == items.end()) clear();
  if (items.empty()) return false;

  if (key == KeyCode::ENTER) {
    if (!item_) return false;
    RefPtr<MenuItem> item = item_;
    // As a finger's release: the press shown ends, then the button acts.
    item->unselected();
    item_.reset();
    item->activate();
    // The focus stays where it was while that button can still be pressed
    // (a toggle, a buy button); a new screen or overlay starts without one.
    const std::vector<MenuItem*> after = pressable(scene);
    if (std::find(after.begin(), after.end(), item.get()) != after.end()) focus(item.get());
    return true;
  }

  if (!item_) {
    focus(key == KeyCode::BACKTAB ? items.back() : items.front());
    return true;
  }
  const size_t i = size_t(at - items.begin());
  switch (key) {
    case KeyCode::TAB:
      focus(items[(i + 1) % items.size()]);
      return true;
    case KeyCode::BACKTAB:
      focus(items[(i + items.size() - 1) % items.size()]);
      return true;
    default:
      break;
  }
  const Vec2 step = key == KeyCode::UP     ? Vec2(0, 1)
                    : key == KeyCode::DOWN ? Vec2(0, -1)
                    : key == KeyCode::LEFT ? Vec2(-1, 0)
                                           : Vec2(1, 0);
  if (MenuItem* next = nearestToward(items, item_.get(), step)) focus(next);
  return true;
}

}  // namespace engine
