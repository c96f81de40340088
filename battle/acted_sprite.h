#pragma once
// A battle sprite with its one action made once (a wreck piece's
// darkening, a stone's turn): one taken back from its pool runs the same
// action again instead of a new one. The battle layer owns the pools.
#include <string>

#include "engine/action.h"
#include "engine/ref.h"
#include "engine/sprite.h"

class ActedSprite : public engine::Sprite {
 public:
  // `action` (autoreleased) is kept. A picture that cannot be loaded gives
  // null, or with keepWhenMissing an empty sprite (as Sprite::create).
  static ActedSprite* create(const std::string& picture, engine::Action* action, bool keepWhenMissing) {
    ActedSprite* s = engine::make(new ActedSprite(), [&](ActedSprite& a) {
      return a.initWithFile(picture) || (keepWhenMissing && a.init());
    });
    if (s) s->action_.reset(action);
    return s;
  }
  // Runs the action from where the sprite is now (it must not be running).
  void play() {
    if (action_) runAction(action_.get());
  }

 private:
  ActedSprite() = default;
  engine::RefPtr<engine::Action> action_;
};
