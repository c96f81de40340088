/*
 * Builds a one-line text plate from the reason GameState gives and sizes it once around the
 * measured label; a resize afterwards only rescales and repositions it, without reading the reason
 * again.
 */
#include "menus/save_notice.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr float kPadding = 6.0f;  // around the text, inside the plate
constexpr float kMargin = 6.0f;   // from the window's top and side edges
constexpr engine::Color4B kPlate{0, 0, 0, 150};
constexpr engine::Color3B kText{255, 214, 90};

}  // namespace

SaveNotice* SaveNotice::createIfNotSaving() {
  if (GameState::sharedGameState()->notSavingReason().empty()) return nullptr;
  return engine::make(new SaveNotice());
}

std::string SaveNotice::text(const std::string& reason) { return "Progress is not being saved: " + reason; }

bool SaveNotice::init() {
  if (!Node::init()) return false;
  setName(kName);
  label_ = engine::Label::createWithTTF(text(GameState::sharedGameState()->notSavingReason()), kFont,
                                        float(GameManager::getSmallFontSize()));
  if (!label_) return false;
  label_->setColor(kText);
  const engine::Size t = label_->getContentSize();
  const engine::Size plate(t.width + 2 * kPadding, t.height + 2 * kPadding);
  setContentSize(plate);
  // With the anchor at the top centre, place() can position the top edge directly, and shrinking
  // keeps the gap above the plate at kMargin.
  setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  // The backing is optional: without it the text still shows, while a missing label fails init().
  if (engine::LayerColor* back = engine::LayerColor::create(kPlate, plate.width, plate.height))
    addChild(back, 0);
  label_->setPosition(0.5f * plate.width, 0.5f * plate.height);
  addChild(label_, 1);
  place(engine::Director::getInstance()->getWinSize());
  return true;
}

void SaveNotice::onFrameResize(const engine::Size& visibleSize) {
  Node::onFrameResize(visibleSize);
  place(visibleSize);
}

void SaveNotice::place(const engine::Size& win) {
  const float width = getContentSize().width;
  // Computed afresh from the width set in init(), so widening the window restores full size: a
  // plate 600 wide gets (480 - 12) / 600 = 0.78 in a window of 480, and 1 in one of 960.
  setScale(width > 0 ? std::min(1.0f, (win.width - 2 * kMargin) / width) : 1.0f);
  setPosition(0.5f * win.width, win.height - kMargin);
}
