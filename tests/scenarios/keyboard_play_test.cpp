// A battle played from the keyboard: the arrows (or A/D) turn the barrel at
// 90 degrees a second within a finger's reach, Space fires at a finger's
// reload, 1-4 use the props, P pauses as back does; the pause overlay's
// arrows move its focus, not the barrel. A window that loses the keyboard
// pauses the battle as back does and lets go of every key held.
#include <cmath>

#include "engine/backend/headless/headless_backend.h"
#include "engine/math.h"
#include "engine/menu_focus.h"
#include "overlays/pause_layer.h"
#include "shell/app_delegate.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

using K = engine::KeyCode;

class KeyboardPlay : public BattleScenario {
 protected:
  void SetUp() override {
    BattleScenario::SetUp();
    toWave(1);
    ASSERT_NE(start(), nullptr);
    stopSpawner();
  }
  void press(K k) { engine::Director::getInstance()->injectKey(k, true); }
  void release(K k) { engine::Director::getInstance()->injectKey(k, false); }
  void tapKey(K k) {
    press(k);
    release(k);
  }
  void window(engine::InputEvent::Type type) {
    engine::InputEvent e;
    e.type = type;
    backend().queueEvent(e);
    runFrames(1);
  }
  float rotation() const { return layer->snapshot().barrelRotation; }
  bool paused() { return gm().paused; }
};

TEST_F(KeyboardPlay, TheArrowsAndADTurnTheBarrelAtNinetyDegreesASecondWithinAFingersReach) {
  struct Case {
    K key;
    float perSecond;
  } cases[] = {{K::RIGHT, 90}, {K::LEFT, -90}, {K::D, 90}, {K::A, -90}};
  for (const Case& c : cases) {
    BattleAccess::setBarrelRotation(*layer, 0);
    press(c.key);
    runFrames(30);
    release(c.key);
    EXPECT_NEAR(rotation(), c.perSecond / 2, 0.01f) << int(c.key);
    runFrames(10);  // released: it stays
    EXPECT_NEAR(rotation(), c.perSecond / 2, 0.01f) << int(c.key);
  }
  // Left and right together cancel out; held long, the barrel stops where
  // a finger at the window's edge, one point above it, would put it.
  BattleAccess::setBarrelRotation(*layer, 10);
  press(K::LEFT);
  press(K::D);
  runFrames(20);
  EXPECT_FLOAT_EQ(rotation(), 10);
  release(K::LEFT);
  runFrames(180);
  const engine::Vec2 c = barrel();
  const float edge = engine::radToDeg(std::atan(float(int(960 - c.x)) / 1.0f));
  EXPECT_NEAR(rotation(), edge, 1e-3f);
  EXPECT_LT(rotation(), 90);
  release(K::D);
}

TEST_F(KeyboardPlay, SpaceFiresWhileHeldAtTheReloadOfAFinger) {
  const engine::Vec2 aim = barrel() + engine::Vec2(0, 200);
  const int before = played("gun.mp3");
  touchDown(0, aim);
  runFrames(240);
  touchUp(0, aim);
  const int byFinger = played("gun.mp3") - before;
  runFrames(30);
  EXPECT_EQ(played("gun.mp3") - before, byFinger);  // the finger gone, no more

  const int spaceBefore = played("gun.mp3");
  press(K::SPACE);
  runFrames(240);
  release(K::SPACE);
  const int bySpace = played("gun.mp3") - spaceBefore;
  runFrames(30);
  EXPECT_EQ(played("gun.mp3") - spaceBefore, bySpace);
  EXPECT_GT(byFinger, 5);
  EXPECT_NEAR(bySpace, byFinger, 1);
}

TEST_F(KeyboardPlay, TheDigitsUseTheFourPropsAsTheirButtonsDo) {
  *layer->run().perRunProp(0) = 2;
  const int stones = count(tagStone);
  tapKey(K::DIGIT_1);
  EXPECT_EQ(count(tagStone), stones + 3);
  EXPECT_EQ(*layer->run().perRunProp(0), 1);
  // The buttons disabled (the pause overlay): no prop.
  hud->enableButtons(false);
  tapKey(K::DIGIT_1);
  EXPECT_EQ(*layer->run().perRunProp(0), 1);
  hud->enableButtons(true);
  const int32_t restores = *layer->run().perRunProp(3);
  BattleAccess::setCannonLife(*layer, 10);
  tapKey(K::DIGIT_4);
  EXPECT_EQ(*layer->run().perRunProp(3), restores - 1);
  EXPECT_GT(layer->snapshot().cannonLife, 10);
}

TEST_F(KeyboardPlay, PPausesAndResumesAndThePausedArrowsMoveTheFocusNotTheBarrel) {
  auto& backend = this->backend();
  runFrames(1);
  EXPECT_EQ(backend.cursor, engine::Cursor::Crosshair);
  tapKey(K::P);
  runFrames(1);
  ASSERT_TRUE(paused());
  EXPECT_EQ(backend.cursor, engine::Cursor::Arrow);  // the overlay's buttons take the pointer
  const float r = rotation();
  tapKey(K::RIGHT);
  press(K::LEFT);
  runFrames(30);
  release(K::LEFT);
  EXPECT_FLOAT_EQ(rotation(), r);
  engine::MenuItem* focused = engine::Director::getInstance()->menuFocus().focused();
  ASSERT_NE(focused, nullptr);
  EXPECT_NE(dynamic_cast<PauseLayer*>(focused->getParent()->getParent()), nullptr);
  EXPECT_TRUE(focused->isSelected());  // shown as a press
  tapKey(K::P);
  runFrames(1);
  EXPECT_FALSE(paused());
  EXPECT_EQ(backend.cursor, engine::Cursor::Crosshair);
  press(K::RIGHT);
  runFrames(6);
  release(K::RIGHT);
  EXPECT_NEAR(rotation(), r + 9, 0.01f);
}

TEST_F(KeyboardPlay, LosingTheKeyboardPausesAsBackDoesKeepsTheMusicAndLetsGoOfHeldKeys) {
  AppDelegate app;  // the window's news reaches the game through it
  gm().playBgAudio(false);
  const bool music = backend().isMusicPlaying();
  press(K::RIGHT);
  press(K::SPACE);
  runFrames(10);
  const int shots = played("gun.mp3");
  window(engine::InputEvent::Type::FocusLost);
  EXPECT_TRUE(paused());
  EXPECT_EQ(backend().isMusicPlaying(), music);
  window(engine::InputEvent::Type::FocusGained);
  runFrames(30);
  EXPECT_TRUE(paused());  // the return resumes nothing
  // The keys held went up with the focus: after the resume the barrel does
  // not turn and the cannon does not fire, though their real releases come
  // only now (and are not seen twice).
  tapKey(K::P);
  ASSERT_FALSE(paused());
  const float r = rotation();
  runFrames(30);
  EXPECT_FLOAT_EQ(rotation(), r);
  EXPECT_EQ(played("gun.mp3"), shots);
  release(K::RIGHT);
  release(K::SPACE);
  EXPECT_FALSE(paused());
  // Lost again while paused: still paused, nothing toggled.
  tapKey(K::P);
  window(engine::InputEvent::Type::FocusLost);
  EXPECT_TRUE(paused());
}

}  // namespace
}  // namespace flaktest
