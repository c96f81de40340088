#pragma once
// What a battle tells the display over it. The battle layer holds its view
// through this and nothing else, so the battle never names a screen: the
// HUD (one level up) implements it, and the scene that holds both links
// them (BattleLayer::makeScene).
#include "engine/types.h"

namespace engine {
class Node;
}
class BattleLayer;

class BattleView {
 public:
  // Refreshes money line, clock, life bar, life text and coins.
  virtual void numFiredChanged(int score, int life, int clock) = 0;
  // A points pop-up at `position` (kind 0 kill, 1 pilot hit).
  virtual void ChangeScore(engine::Vec2 position, int kind, int amount) = 0;
  // The pause button and the prop buttons together.
  virtual void enableButtons(bool on) = 0;
  // The prop counts and the prop buttons' state.
  virtual void updatePropMenu() = 0;
  // Opens the pause overlay (sender null: the back key, the return from
  // background, the revive).
  virtual void actionPause(engine::Node* sender) = 0;
  // Closes the overlay actionPause opened.
  virtual void removePause() = 0;
  // A prop by its key (index 0..3): as a tap on its button, when that
  // button is shown and can be pressed.
  virtual void pressProp(int index) = 0;
  // The view's own node (shown, hidden, added to the scene). Never null.
  virtual engine::Node* viewNode() = 0;
  // The battle the view shows and reports to (not owned).
  virtual void setBattle(BattleLayer* layer) = 0;

 protected:
  ~BattleView() = default;
};
