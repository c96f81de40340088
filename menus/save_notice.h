#pragma once
// SaveNotice: the small plate a screen shows while the game is not saving
// progress (a full disk, a read-only or locked folder, a profile that
// cannot be read), with the reason, so that a player is not left to find
// out at the next start. It sits at the top centre of the window, above
// the menu's title and the result card, shrinks to fit a narrow window and
// places itself again on every resize.
#include <string>

#include "engine/node.h"

namespace engine {
class Label;
}

class SaveNotice : public engine::Node {
 public:
  static constexpr const char* kName = "saveNotice";
  // Null when progress is being saved: then nothing is shown.
  static SaveNotice* createIfNotSaving();
  // The line shown for `reason` (GameState::notSavingReason()).
  static std::string text(const std::string& reason);

  [[nodiscard]] bool init() override;
  void onFrameResize(const engine::Size& visibleSize) override;
  engine::Label* label() const { return label_; }

 private:
  void place(const engine::Size& win);
  engine::Label* label_ = nullptr;  // a child
};
