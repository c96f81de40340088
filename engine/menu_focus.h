#pragma once
// Keyboard play on menus and overlays: a focus that visits the buttons a
// touch could press now (the enabled, shown items of the running scene's
// enabled, shown menus that take the keyboard's focus). The arrows move it
// to the nearest button that way, Tab (BACKTAB) to the next (previous) in
// reading order, Enter presses the one in focus. The button in focus shows
// as pressed (MenuItem::selected), which on the zooming buttons is a zoom.
// The director owns one and feeds it the player's keys; a touch or a new
// scene lets the focus go.
#include <vector>

#include "engine/backend.h"
#include "engine/ref.h"

namespace engine {

class MenuItem;
class Node;

class MenuFocus {
 public:
  MenuFocus();
  ~MenuFocus();
  MenuFocus(const MenuFocus&) = delete;
  MenuFocus& operator=(const MenuFocus&) = delete;

  // One key of the player's. True when it moved or pressed the focus.
  bool key(KeyCode key, bool pressed, Node* scene);
  // Lets go of the focus; the button shows at rest again.
  void clear();
  MenuItem* focused() const { return item_.get(); }

  // The buttons a touch could press now under `scene`, in reading order
  // (top row first, left to right).
  static std::vector<MenuItem*> pressable(Node* scene);

 private:
  void focus(MenuItem* item);
  RefPtr<MenuItem> item_;
};

}  // namespace engine
