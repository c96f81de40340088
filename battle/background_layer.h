#pragma once
// The battle's background: one picture at the window centre, left out in
// the debug mode (the rule book's debugMode, which the battle hands in).
// The screen shake moves this whole layer; kills darken it for a moment
// (blackIt).
#include "engine/action.h"
#include "engine/layer.h"
#include "engine/placements.h"
#include "engine/ref.h"
#include "engine/sprite.h"

class BackgroundLayer : public engine::Layer {
 public:
  // `debugMode`: GameManager::debugMode of the battle's rule book (it
  // changes only on the splash screen, never during a battle).
  static BackgroundLayer* create(bool debugMode);
  ~BackgroundLayer() override;
  [[nodiscard]] bool init() override;
  void onFrameResize(const engine::Size& win) override;  // the picture stays centred

  // A short darkening: tint to grey 64, 96, 128 or 160 over 0.2 s and back
  // to white over 0.2 s. Nothing in the debug mode. The two tints are made
  // once; a darkening during a darkening starts over from the picture's
  // colour then.
  void blackIt();

  // "background1.png", a child of this layer; null in the debug mode.
  engine::Sprite* backgroundPicture = nullptr;

 protected:
  explicit BackgroundLayer(bool debugMode) : debugMode_(debugMode) {}

 private:
  bool debugMode_ = false;
  engine::RefPtr<engine::TintTo> darkenTo_;
  engine::RefPtr<engine::Sequence> darken_;
  engine::Placements placements;
};
