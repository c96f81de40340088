// Touch and key routing: fixed priorities, swallowing claims, multi-touch
// listeners seeing only unclaimed touches, keys to everyone, and listeners
// added or removed from inside callbacks.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class EventTest : public flaktest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Director::getInstance()->runWithScene(Scene::create());
  }
  EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

  // A single-touch listener that logs "<name>:<phase><id>" and claims the
  // touch when claim() says so.
  EventListenerTouchOneByOne* single(
      const std::string& name, int priority, bool swallow,
      std::function<bool(Touch*)> claim = [](Touch*) { return true; }) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [this, name, claim](Touch* t) {
      journal.push_back(name + ":b" + std::to_string(t->getId()));
      return claim(t);
    };
    l->onTouchMoved = [this, name](Touch* t) { journal.push_back(name + ":m" + std::to_string(t->getId())); };
    l->onTouchEnded = [this, name](Touch* t) { journal.push_back(name + ":e" + std::to_string(t->getId())); };
    l->onTouchCancelled = [this, name](Touch* t) {
      journal.push_back(name + ":c" + std::to_string(t->getId()));
    };
    dispatcher()->addEventListenerWithFixedPriority(l, priority);
    return l;
  }
  EventListenerTouchAllAtOnce* multi(const std::string& name, int priority) {
    auto* l = EventListenerTouchAllAtOnce::create();
    auto ids = [](const std::vector<Touch*>& ts) {
      std::string s;
      for (Touch* t : ts) s += std::to_string(t->getId());
      return s;
    };
    l->onTouchesBegan = [this, name, ids](const std::vector<Touch*>& ts) {
      journal.push_back(name + ":B" + ids(ts));
    };
    l->onTouchesMoved = [this, name, ids](const std::vector<Touch*>& ts) {
      journal.push_back(name + ":M" + ids(ts));
    };
    l->onTouchesEnded = [this, name, ids](const std::vector<Touch*>& ts) {
      journal.push_back(name + ":E" + ids(ts));
    };
    dispatcher()->addEventListenerWithFixedPriority(l, priority);
    return l;
  }
  std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(EventTest, LowerPriorityNumbersAskFirstAndASwallowingClaimKeepsItsTouch) {
  single("late", 10, true);
  single("early", -5, true);
  multi("all", 0);
  touchDown(0, {100, 100});
  touchMove(0, {110, 100});
  touchUp(0, {120, 100});
  EXPECT_EQ(journal, (Journal{"early:b0", "early:m0", "early:e0"}));
}

TEST_F(EventTest, DecliningOrNonSwallowingListenersPassTouchesOn) {
  single("decline", 1, true, [](Touch*) { return false; });
  single("share", 2, false);
  single("take", 3, true);
  multi("all", 4);
  touchDown(0, {1, 1});
  touchUp(0, {1, 1});
  EXPECT_EQ(journal, (Journal{"decline:b0", "share:b0", "take:b0", "share:e0", "take:e0"}));

  // Nobody swallows: the multi-touch listener sees the touch.
  journal.clear();
  dispatcher()->removeAllEventListeners();
  single("share", 2, false);
  multi("all", 4);
  touchDown(3, {1, 1});
  touchMove(3, {2, 2});
  touchUp(3, {2, 2});
  EXPECT_EQ(journal, (Journal{"share:b3", "all:B3", "share:m3", "all:M3", "share:e3", "all:E3"}));
}

TEST_F(EventTest, MultiTouchSeesOnlyTheTouchesNobodySwallowed) {
  // Claims touches on the left half only.
  single("left", 1, true, [](Touch* t) { return t->getLocation().x < 480; });
  multi("all", 2);
  touchDown(0, {100, 100});  // claimed
  touchDown(1, {800, 100});  // free
  touchMove(0, {120, 100});
  touchMove(1, {820, 100});
  touchUp(1, {820, 100});
  touchUp(0, {120, 100});
  EXPECT_EQ(journal, (Journal{"left:b0", "left:b1", "all:B1", "left:m0", "all:M1", "all:E1", "left:e0"}));
}

TEST_F(EventTest, TouchesCarryIdLocationAndHistory) {
  Vec2 start, prev, loc;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](Touch*) { return true; };
  l->onTouchMoved = [&](Touch* t) {
    start = t->getStartLocation();
    prev = t->getPreviousLocation();
    loc = t->getLocation();
  };
  dispatcher()->addEventListenerWithFixedPriority(l, 0);
  touchDown(5, {10, 20});
  touchMove(5, {15, 25});
  touchMove(5, {30, 40});
  EXPECT_EQ(start, Vec2(10, 20));
  EXPECT_EQ(prev, Vec2(15, 25));
  EXPECT_EQ(loc, Vec2(30, 40));

  // Moves and ends of a touch that never began are dropped quietly.
  touchMove(9, {1, 1});
  touchUp(9, {1, 1});
  EXPECT_EQ(loc, Vec2(30, 40));
}

TEST_F(EventTest, KeysReachEveryKeyboardListenerInPriorityOrder) {
  std::vector<std::string> keys;
  for (int p : {3, 1, 2}) {
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [&keys, p](KeyCode c) {
      keys.push_back("down" + std::to_string(p) + (c == KeyCode::BACK ? "back" : "?"));
    };
    k->onKeyReleased = [&keys, p](KeyCode) { keys.push_back("up" + std::to_string(p)); };
    dispatcher()->addEventListenerWithFixedPriority(k, p);
  }
  pressBack();
  EXPECT_EQ(keys, (std::vector<std::string>{"down1back", "down2back", "down3back", "up1", "up2", "up3"}));
}

TEST_F(EventTest, ListenersMayBeAddedAndRemovedInsideCallbacks) {
  EventListenerTouchOneByOne* second = nullptr;
  EventListenerTouchOneByOne* first = nullptr;
  // The first listener removes itself and the second one on its first
  // touch, and adds a third; it declines so that the touch goes on.
  first = single("first", 1, true, [&](Touch*) {
    dispatcher()->removeEventListener(first);
    dispatcher()->removeEventListener(second);
    single("third", 0, true);
    return false;
  });
  second = single("second", 2, true);
  single("fourth", 3, true);
  touchDown(0, {1, 1});
  touchUp(0, {1, 1});
  // Removed: no further calls; added: from the next touch on.
  EXPECT_EQ(journal, (Journal{"first:b0", "fourth:b0", "fourth:e0"}));
  journal.clear();
  touchDown(1, {1, 1});
  touchUp(1, {1, 1});
  EXPECT_EQ(journal, (Journal{"third:b1", "third:e1"}));

  // A listener removed while it holds a touch gets nothing more of it.
  journal.clear();
  dispatcher()->removeAllEventListeners();
  auto* holder = single("holder", 1, true);
  touchDown(2, {1, 1});
  dispatcher()->removeEventListener(holder);
  touchUp(2, {1, 1});
  EXPECT_EQ(journal, (Journal{"holder:b2"}));
  EXPECT_EQ(dispatcher()->listenerCount(), 0u);

  // Registering the same listener twice is refused.
  auto* twice = single("twice", 1, true);
  dispatcher()->addEventListenerWithFixedPriority(twice, 2);
  EXPECT_EQ(dispatcher()->listenerCount(), 1u);
  EXPECT_TRUE(logged("event.listener_refused"));
}

TEST_F(EventTest, DisabledListenersAreSkipped) {
  auto* off = single("off", 1, true);
  off->setEnabled(false);
  single("on", 2, true);
  touchDown(0, {1, 1});
  touchUp(0, {1, 1});
  EXPECT_EQ(journal, (Journal{"on:b0", "on:e0"}));
}

TEST_F(EventTest, FingersThatMoveTogetherArriveAsOneSet) {
  // Claims touches on the left half only.
  single("left", 1, true, [](Touch* t) { return t->getLocation().x < 480; });
  multi("all", 2);
  auto event = [](InputEvent::Type type, int id, float x) {
    InputEvent e;
    e.type = type;
    e.touchId = id;
    e.x = x;
    e.y = 320;
    return e;
  };
  using T = InputEvent::Type;
  // Three fingers down in one frame, one on the left; then all move, then
  // all lift, again each phase in one frame.
  for (int id : {0, 1, 2}) backend().queueEvent(event(T::TouchBegan, id, id == 1 ? 100.0f : 600.0f + id));
  runFrames(1);
  for (int id : {0, 1, 2}) backend().queueEvent(event(T::TouchMoved, id, id == 1 ? 110.0f : 610.0f + id));
  runFrames(1);
  for (int id : {2, 1, 0}) backend().queueEvent(event(T::TouchEnded, id, 0));
  runFrames(1);
  EXPECT_EQ(journal, (Journal{"left:b0", "left:b1", "left:b2", "all:B02", "left:m1", "all:M02", "left:e1",
                              "all:E20"}));
}

TEST_F(EventTest, BackendPixelsBecomePointsThroughTheView) {
  // A 1920x1080 frame at fixed height 640: 1.6875 pixels per point.
  View* view = Director::getInstance()->getOpenGLView();
  view->setFrameSize(1920, 1080);
  Vec2 got;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch* t) {
    got = t->getLocation();
    return true;
  };
  dispatcher()->addEventListenerWithFixedPriority(l, 0);
  InputEvent e;
  e.type = InputEvent::Type::TouchBegan;
  e.touchId = 0;
  e.x = 1687.5f;  // 1000 points from the left
  e.y = 270;      // a quarter down from the top: 480 points up
  Director::getInstance()->handleInput({e});
  EXPECT_NEAR(got.x, 1000, 1e-3f);
  EXPECT_NEAR(got.y, 480, 1e-3f);
}

}  // namespace

TEST_F(EventTest, AHandleOwnsTheRegistrationUntilResetOrDestroyedAndMovesIt) {
  auto keys = [this](const std::string& name) {
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [this, name](KeyCode) { journal.push_back(name); };
    return k;
  };
  {
    ListenerHandle<EventListenerKeyboard> a = dispatcher()->listen(keys("a"), 1);
    ListenerHandle<EventListenerKeyboard> b = dispatcher()->listen(keys("b"), 2);
    ASSERT_TRUE(a && b);

    // Moved on: the registration goes with it, the old handle is empty.
    ListenerHandle<EventListenerKeyboard> moved = std::move(b);
    EXPECT_FALSE(b);
    pressBack();
    EXPECT_EQ(journal, (Journal{"a", "b"}));

    // Reset: unregistered at once, and no further calls.
    a.reset();
    EXPECT_FALSE(a);
    journal.clear();
    pressBack();
    EXPECT_EQ(journal, (Journal{"b"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);

    // Reassigned: the old registration goes first.
    moved = dispatcher()->listen(keys("c"), 3);
    journal.clear();
    pressBack();
    EXPECT_EQ(journal, (Journal{"c"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);

    // A listener that the dispatcher dropped itself: the handle's reset is
    // then only the release.
    dispatcher()->removeAllEventListeners();
  }
  EXPECT_EQ(dispatcher()->listenerCount(), 0u);

  // Out of scope: unregistered.
  { ListenerHandle<EventListenerKeyboard> scoped = dispatcher()->listen(keys("d"), 1); }
  journal.clear();
  pressBack();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(dispatcher()->listenerCount(), 0u);

  // Refused registrations give an empty handle and take no hold.
  EXPECT_FALSE(dispatcher()->listen<EventListenerKeyboard>(nullptr, 1));
  EventListenerKeyboard* once = keys("once");
  ListenerHandle<EventListenerKeyboard> first = dispatcher()->listen(once, 1);
  EXPECT_FALSE(dispatcher()->listen(once, 2));
  EXPECT_TRUE(logged("event.listener_refused"));
  EXPECT_EQ(dispatcher()->listenerCount(), 1u);
}
