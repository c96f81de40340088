// Menus: an item is selected while the finger that began on it is over it
// and activated when lifted on it; menus take touches on their items before
// the game's layers; only live, visible, enabled menus and items count;
// alignment; toggles and image items.
#include "engine/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class MenuTest : public flaktest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
  }
  // A 100 x 40 item that logs its activations.
  MenuItem* item(const std::string& name) {
    MenuItem* i = MenuItem::create([this, name](Node*) { activated.push_back(name); });
    i->setContentSize(Size(100, 40));
    return i;
  }
  // A menu with its origin at the window's corner and one item centred on
  // `at`.
  Menu* menuWith(MenuItem* i, Vec2 at, Node* parent = nullptr) {
    Menu* m = Menu::create({i});
    m->setPosition(0, 0);
    i->setPosition(at);
    (parent ? parent : scene)->addChild(m);
    return m;
  }
  Scene* scene = nullptr;
  std::vector<std::string> activated;
};

TEST_F(MenuTest, SelectedWhileOverActivatedWhenLiftedOnIt) {
  MenuItem* ok = item("ok");
  MenuItem* other = item("other");
  Menu* m = menuWith(ok, {200, 200});
  m->addChild(other);
  other->setPosition(200, 300);

  touchDown(0, {210, 205});
  EXPECT_TRUE(ok->isSelected());
  touchMove(0, {400, 205});  // off the item
  EXPECT_FALSE(ok->isSelected());
  touchMove(0, {200, 300});  // over another item: it does not light up
  EXPECT_FALSE(other->isSelected());
  touchMove(0, {190, 195});  // back on
  EXPECT_TRUE(ok->isSelected());
  touchUp(0, {190, 195});
  EXPECT_FALSE(ok->isSelected());
  EXPECT_EQ(activated, (std::vector<std::string>{"ok"}));

  // Lifted elsewhere: nothing.
  touchDown(0, {200, 200});
  touchUp(0, {600, 600});
  touchDown(0, {200, 200});
  touchUp(0, {200, 300});
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, MenusTakeTouchesOnItemsBeforeTheLayersBelow) {
  MenuItem* ok = item("ok");
  menuWith(ok, {200, 200});
  std::vector<Vec2> layerTouches;
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(true);
  l->onTouchBegan = [&](Touch* t) {
    layerTouches.push_back(t->getLocation());
    return true;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);

  tap({200, 200});  // on the item: the menu takes it
  tap({700, 500});  // elsewhere: passes through
  EXPECT_EQ(activated, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(layerTouches, (std::vector<Vec2>{Vec2(700, 500)}));

  // A listener registered below the menu priority comes first (a modal
  // overlay that blocks the menus under it).
  auto* modal = EventListenerTouchOneByOne::create();
  modal->setSwallowTouches(true);
  modal->onTouchBegan = [](Touch*) { return true; };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
      modal, EventDispatcher::MENU_PRIORITY - 1);
  tap({200, 200});
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, OnlyLiveVisibleEnabledMenusAndItemsTakeTouches) {
  Node* holder = Node::create();
  scene->addChild(holder);
  MenuItem* ok = item("ok");
  Menu* m = menuWith(ok, {200, 200}, holder);

  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
  } cases[] = {
      {"hidden ancestor", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
      {"hidden menu", [&] { m->setVisible(false); }, [&] { m->setVisible(true); }},
      {"hidden item", [&] { ok->setVisible(false); }, [&] { ok->setVisible(true); }},
      {"disabled item", [&] { ok->setEnabled(false); }, [&] { ok->setEnabled(true); }},
      {"disabled menu", [&] { m->setEnabled(false); }, [&] { m->setEnabled(true); }},
      {"out of the scene",
       [&] {
         holder->retain();
         holder->removeFromParentAndCleanup(false);
       },
       [&] {
         scene->addChild(holder);
         holder->release();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    tap({200, 200});
    EXPECT_TRUE(activated.empty());
    c.mend();
    tap({200, 200});
    EXPECT_EQ(activated.size(), 1u);
    activated.clear();
  }

  // Hidden while pressed: the release does not activate, and the menu is
  // free for the next touch.
  touchDown(0, {200, 200});
  m->setVisible(false);
  touchUp(0, {200, 200});
  m->setVisible(true);
  EXPECT_TRUE(activated.empty());
  tap({200, 200});
  EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, TheTopmostOfOverlappingMenusWins) {
  MenuItem* below = item("below");
  MenuItem* above = item("above");
  menuWith(above, {200, 200})->setLocalZOrder(5);
  menuWith(below, {200, 200});  // arrives later but lies under
  tap({200, 200});
  EXPECT_EQ(activated, (std::vector<std::string>{"above"}));
}

TEST_F(MenuTest, OneFingerAtATime) {
  MenuItem* a = item("a");
  MenuItem* b = item("b");
  Menu* m = menuWith(a, {200, 200});
  m->addChild(b);
  b->setPosition(500, 200);
  touchDown(0, {200, 200});
  touchDown(1, {500, 200});  // the menu is busy with finger 0
  EXPECT_FALSE(b->isSelected());
  touchUp(1, {500, 200});
  touchUp(0, {200, 200});
  EXPECT_EQ(activated, (std::vector<std::string>{"a"}));
}

TEST_F(MenuTest, AlignmentCentresItemsOnTheMenuOriginWithPadding) {
  MenuItem* a = item("a");
  MenuItem* b = item("b");
  MenuItem* c = item("c");
  c->setContentSize(Size(50, 20));
  Menu* m = Menu::create({a, b, c});
  // By default the menu's origin is the middle of the window.
  EXPECT_EQ(m->getPosition(), Vec2(480, 320));

  m->alignItemsVerticallyWithPadding(10);
  // Heights 40 + 40 + 20 with two gaps of 10: 120 high, top at +60.
  EXPECT_EQ(a->getPosition(), Vec2(0, 40));
  EXPECT_EQ(b->getPosition(), Vec2(0, -10));
  EXPECT_EQ(c->getPosition(), Vec2(0, -50));

  m->alignItemsHorizontallyWithPadding(10);
  // Widths 100 + 100 + 50 with two gaps: 270 wide, left at -135.
  EXPECT_EQ(a->getPosition(), Vec2(-85, 0));
  EXPECT_EQ(b->getPosition(), Vec2(25, 0));
  EXPECT_EQ(c->getPosition(), Vec2(110, 0));

  // Scaled items take their scaled size; the default padding is 5.
  b->setScale(2);
  m->alignItemsVertically();
  // Heights 40 + 80 + 20 with two gaps of 5: 150 high, top at +75.
  EXPECT_EQ(a->getPosition(), Vec2(0, 55));
  EXPECT_EQ(b->getPosition(), Vec2(0, -10));
  EXPECT_EQ(c->getPosition(), Vec2(0, -65));
}

TEST_F(MenuTest, ToggleAdvancesThenCalls) {
  std::vector<unsigned> seen;
  MenuItemToggle* t = nullptr;
  t = MenuItemToggle::createWithCallback(
      [&](Node* sender) {
        EXPECT_EQ(sender, t);
        seen.push_back(t->getSelectedIndex());
      },
      {item("on"), item("off"), item("auto")});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getSelectedIndex(), 0u);
  EXPECT_EQ(t->getContentSize(), Size(100, 40));
  menuWith(t, {300, 300});
  tap({300, 300});
  tap({300, 300});
  tap({300, 300});
  EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0}));
  EXPECT_TRUE(activated.empty());  // the sub-items' own callbacks stay quiet

  t->setSelectedIndex(2);
  EXPECT_EQ(t->getSelectedItem(), t->getSubItems()[2]);
  EXPECT_EQ(t->getChildrenCount(), 1u);  // only the shown sub-item is a child
  t->setSelectedIndex(7);
  EXPECT_EQ(t->getSelectedIndex(), 2u);
  EXPECT_TRUE(logged("menu.index"));
}

TEST_F(MenuTest, SpriteItemShowsTheImageForItsState) {
  auto img = [](float w) {
    Node* n = Node::create();
    n->setContentSize(Size(w, 30));
    return n;
  };
  Node* normal = img(80);
  Node* pressed = img(80);
  Node* disabled = img(80);
  auto* s = MenuItemSprite::create(normal, pressed, disabled, [this](Node*) { activated.push_back("s"); });
  EXPECT_EQ(s->getContentSize(), Size(80, 30));
  auto shown = [&] {
    return std::string(normal->isVisible() ? "n" : "") + (pressed->isVisible() ? "p" : "") +
           (disabled->isVisible() ? "d" : "");
  };
  EXPECT_EQ(shown(), "n");
  s->selected();
  EXPECT_EQ(shown(), "p");
  s->unselected();
  s->setEnabled(false);
  EXPECT_EQ(shown(), "d");
  s->activate();
  EXPECT_TRUE(activated.empty());
  s->setEnabled(true);
  s->activate();
  EXPECT_EQ(activated.size(), 1u);

  // No pressed image: the normal one stays up while pressed.
  Node* only = img(60);
  auto* plain = MenuItemSprite::create(only, nullptr, nullptr, nullptr);
  plain->selected();
  EXPECT_TRUE(only->isVisible());
  plain->setEnabled(false);
  EXPECT_TRUE(only->isVisible());
}

TEST_F(MenuTest, LabelItemZoomsWhilePressedAndComesBack) {
  Node* text = Node::create();
  text->setContentSize(Size(120, 30));
  auto* li = MenuItemLabel::create(text, [this](Node*) { activated.push_back("label"); });
  ASSERT_NE(li, nullptr);
  menuWith(li, {400, 400});
  touchDown(0, {400, 400});
  runFrames(12);  // the 0.1 s zoom
  EXPECT_NEAR(li->getScale(), 1.2f, 1e-3f);
  touchUp(0, {400, 400});
  EXPECT_EQ(li->getScale(), 1.0f);
  EXPECT_EQ(activated, (std::vector<std::string>{"label"}));

  text->setContentSize(Size(200, 30));  // the text grew
  runFrames(1);
  EXPECT_EQ(li->getContentSize(), Size(200, 30));
  li->setEnabled(false);
  EXPECT_EQ(li->getDisplayedColor(), Color3B(126, 126, 126));
  EXPECT_EQ(text->getDisplayedColor(), Color3B(126, 126, 126));
}

TEST_F(MenuTest, AnItemCallbackMayTearTheMenuDown) {
  Menu* m = nullptr;
  MenuItem* quit = MenuItem::create([&](Node*) { m->removeFromParent(); });
  quit->setContentSize(Size(50, 50));
  m = menuWith(quit, {100, 100});
  runFrames(1);  // only the scene holds the menu now
  tap({100, 100});
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  tap({100, 100});  // nothing left to answer; nothing breaks
  runFrames(1);
}

}  // namespace
