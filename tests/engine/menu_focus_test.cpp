// The keyboard's focus on menus: it visits the buttons a touch could press
// (enabled, shown, in a menu that takes the focus), the arrows go to the
// nearest that way and Tab in reading order, Enter presses the one in focus
// and keeps the focus there, and a touch or a new scene lets it go. Keys
// held when the window loses the keyboard are released once.
#include "engine/menu_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/ref.h"
#include "tests/support/engine_fixture.h"

namespace {

using K = engine::KeyCode;

class MenuFocusTest : public flaktest::EngineFixture {
 protected:
  // A 2x2 grid of 40x40 buttons, a disabled one under it and a menu that
  // takes no focus.
  void SetUp() override {
    EngineFixture::SetUp();
    scene = engine::Scene::create();
    engine::Menu* grid = engine::Menu::create();
    grid->setPosition(0, 0);
    const char* names[] = {"tl", "tr", "bl", "br", "off"};
    const engine::Vec2 at[] = {{100, 500}, {300, 500}, {100, 300}, {300, 300}, {200, 100}};
    for (int i = 0; i < 5; ++i) {
      engine::MenuItem* item =
          engine::MenuItem::create([this, i, names](engine::Node*) { pressed += names[i]; });
      item->setContentSize(engine::Size(40, 40));
      item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      item->setPosition(at[i]);
      item->setName(names[i]);
      grid->addChild(item);
      items.push_back(item);
    }
    items[4]->setEnabled(false);
    scene->addChild(grid);
    engine::Menu* hud = engine::Menu::create();
    hud->setKeyboardFocusable(false);
    engine::MenuItem* pause = engine::MenuItem::create([this](engine::Node*) { pressed += "pause"; });
    pause->setContentSize(engine::Size(40, 40));
    pause->setPosition(900, 600);
    hud->addChild(pause);
    scene->addChild(hud);
    director()->runWithScene(scene);
    runFrames(1);
  }
  engine::Director* director() { return engine::Director::getInstance(); }
  void tapKey(K k) {
    director()->injectKey(k, true);
    director()->injectKey(k, false);
  }
  std::string focused() {
    engine::MenuItem* f = director()->menuFocus().focused();
    return f ? f->getName() : "";
  }
  engine::Scene* scene = nullptr;
  std::vector<engine::MenuItem*> items;
  std::string pressed;
};

TEST_F(MenuFocusTest, ArrowsAndTabMoveAmongThePressableButtonsAndEnterPressesTheOneInFocus) {
  EXPECT_EQ(engine::MenuFocus::pressable(scene).size(), 4u);  // not the disabled one, not the HUD's
  tapKey(K::ENTER);
  EXPECT_EQ(pressed, "");  // nothing in focus yet
  struct Step {
    K key;
    const char* want;
  } steps[] = {{K::DOWN, "tl"}, {K::RIGHT, "tr"},   {K::RIGHT, "tr"}, {K::DOWN, "br"}, {K::LEFT, "bl"},
               {K::DOWN, "bl"}, {K::UP, "tl"},      {K::TAB, "tr"},   {K::TAB, "bl"},  {K::TAB, "br"},
               {K::TAB, "tl"},  {K::BACKTAB, "br"}, {K::SPACE, "br"}, {K::P, "br"}};
  for (const Step& s : steps) {
    tapKey(s.key);
    EXPECT_EQ(focused(), s.want) << int(s.key);
  }
  // Only the one in focus shows as pressed.
  for (engine::MenuItem* i : items) EXPECT_EQ(i->isSelected(), i->getName() == "br") << i->getName();
  tapKey(K::ENTER);
  EXPECT_EQ(pressed, "br");
  EXPECT_EQ(focused(), "br");  // the focus stays on a button that can still be pressed
  EXPECT_TRUE(items[3]->isSelected());
}

TEST_F(MenuFocusTest, AButtonThatCanNoLongerBePressedATouchOrANewSceneLetsTheFocusGo) {
  tapKey(K::TAB);
  ASSERT_EQ(focused(), "tl");
  items[0]->setEnabled(false);
  tapKey(K::TAB);
  EXPECT_EQ(focused(), "tr");  // started afresh among what is left
  EXPECT_FALSE(items[0]->isSelected());

  touchDown(3, engine::Vec2(700, 100));
  EXPECT_EQ(focused(), "");
  EXPECT_FALSE(items[1]->isSelected());
  touchUp(3, engine::Vec2(700, 100));

  tapKey(K::TAB);
  ASSERT_EQ(focused(), "tr");
  const engine::RefPtr<engine::MenuItem> tr = items[1];  // outlives its scene here
  director()->replaceScene(engine::Scene::create());
  runFrames(2);
  EXPECT_EQ(focused(), "");
  EXPECT_FALSE(tr->isSelected());
}

TEST_F(MenuFocusTest, KeysHeldWhenTheWindowLosesTheKeyboardAreReleasedOnce) {
  std::vector<std::string> seen;
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [&](K k) { seen.push_back("down " + std::to_string(int(k))); };
  keys->onKeyReleased = [&](K k) { seen.push_back("up " + std::to_string(int(k))); };
  auto handle = director()->getEventDispatcher()->listen(keys, 1);
  director()->injectKey(K::SPACE, true);
  director()->injectKey(K::LEFT, true);
  director()->injectKey(K::LEFT, false);
  engine::InputEvent lost;
  lost.type = engine::InputEvent::Type::FocusLost;
  director()->handleInput({lost});
  director()->injectKey(K::SPACE, false);  // its real release, later: not a second one
  director()->injectKey(K::SPACE, true);
  director()->injectKey(K::SPACE, false);
  const std::string space = std::to_string(int(K::SPACE)), left = std::to_string(int(K::LEFT));
  EXPECT_EQ(seen, (std::vector<std::string>{"down " + space, "down " + left, "up " + left, "up " + space,
                                            "down " + space, "up " + space}));
}

}  // namespace
