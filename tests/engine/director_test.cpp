// The director: scene replacement through a fade (timing, input blocked,
// the old scene released at the end and its pages given back), the frame
// loop, the view's fit policies and the shared frame loop on the headless
// backend.
#include "engine/director.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/event.h"
#include "engine/file_utils.h"
#include "engine/frame_loop.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/view.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/malloc_count.h"

using namespace engine;

namespace {

// A scene that says when it is destroyed, as the game's scenes do.
struct NamedScene : Scene {
  static NamedScene* make(const std::string& name) {
    auto* s = new NamedScene();
    EXPECT_TRUE(s->init());
    s->setName(name);
    s->autorelease();
    return s;
  }
  ~NamedScene() override { engine::logDebug("dealloc", "%s dealloc", getName().c_str()); }
};

class DirectorTest : public flaktest::EngineFixture {
 protected:
  Director* director() { return Director::getInstance(); }
  // The black quad the fade draws last, or -1 when there is none.
  int fadeAlpha() {
    const auto& cmds = director()->lastDrawList().commands;
    if (cmds.empty()) return -1;
    const DrawCommand& c = cmds.back();
    if (c.kind != DrawCommand::Kind::Fill || c.node != nullptr) return -1;
    EXPECT_EQ(c.color.r, 0);
    EXPECT_EQ(c.color.g, 0);
    EXPECT_EQ(c.color.b, 0);
    return c.color.a;
  }
};

TEST_F(DirectorTest, FadeTakesHalfToBlackHalfBackAndReleasesTheOldSceneAtTheEnd) {
  NamedScene* a = NamedScene::make("A");
  a->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
  director()->runWithScene(a);
  runFrames(1);
  NamedScene* b = NamedScene::make("B");
  b->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));

  int taps = 0;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*) {
    ++taps;
    return true;
  };
  director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 0);

  director()->replaceScene(b, 1.0f);
  EXPECT_TRUE(director()->isInTransition());
  struct Expect {
    Scene* running;
    int alpha;
    bool oldAlive;
  } frames[] = {
      {a, 128, true},  // 0.25 s: half way to black
      {b, 255, true},  // 0.50 s: black, the new scene has taken over
      {b, 128, true},  // 0.75 s: half way back
      {b, -1, false},  // 1.00 s: done, no curtain, the old scene is gone
  };
  int i = 0;
  for (const Expect& e : frames) {
    SCOPED_TRACE(i++);
    tap({100, 100});  // ignored while the fade runs
    runFrames(1, 0.25f);
    EXPECT_EQ(director()->getRunningScene(), e.running);
    EXPECT_EQ(fadeAlpha(), e.alpha);
    EXPECT_EQ(logged("dealloc", "A"), !e.oldAlive);
  }
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(director()->isInTransition());
  EXPECT_TRUE(b->isRunning());
  tap({100, 100});
  EXPECT_EQ(taps, 1);
}

TEST_F(DirectorTest, AReleasedScenesPagesGoBackEvenWithBlocksAfterThem) {
#if !FLAK_COUNT_MALLOC || !defined(__GLIBC__)
  GTEST_SKIP() << "glibc's own allocator only (sanitizer builds bring theirs)";
#else
  // Resident anonymous memory of the process (the heap among it), in KB.
  auto anonymousKb = [] {
    long pages = 0, resident = 0, shared = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1L;
    if (std::fscanf(f, "%ld %ld %ld", &pages, &resident, &shared) != 3) resident = shared = 0;
    std::fclose(f);
    return (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024);
  };
  director()->runWithScene(Scene::create());
  runFrames(1);
  const long before = anonymousKb();
  ASSERT_GT(before, 0);
  // A scene of many small nodes (several MB) and, among them, blocks that
  // outlive it, as a cache filled during a scene does: the scene's memory
  // is then holes inside the heap, not room at its top.
  std::vector<std::unique_ptr<char[]> > outlive;
  outlive.reserve(200);
  Scene* big = Scene::create();
  for (int i = 0; i < 20000; ++i) {
    big->addChild(Node::create());
    if (i % 100 == 99) outlive.push_back(std::make_unique<char[]>(64));
  }
  director()->replaceScene(big);
  runFrames(2);
  const long built = anonymousKb();
  ASSERT_GT(built - before, 4000) << "the scene did not take the memory this test needs";

  director()->replaceScene(Scene::create());
  runFrames(2);
  const long after = anonymousKb();
  // Without handing the pages back they would all stay resident.
  EXPECT_LT(after - before, (built - before) / 4)
      << "before " << before << " KB, with the scene " << built << " KB, after " << after << " KB";
#endif
}

TEST_F(DirectorTest, AFadeCancelsTheTouchesThatAreDown) {
  director()->runWithScene(Scene::create());
  std::vector<std::string> seen;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*) { return true; };
  l->onTouchEnded = [&](Touch*) { seen.push_back("ended"); };
  l->onTouchCancelled = [&](Touch*) { seen.push_back("cancelled"); };
  director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 0);
  touchDown(0, {10, 10});
  director()->replaceScene(Scene::create(), 0.5f);
  runFrames(1);
  touchUp(0, {10, 10});  // its end arrives during the fade: dropped
  runFrames(60);
  touchUp(0, {10, 10});  // and after it: an unknown touch
  EXPECT_EQ(seen, (std::vector<std::string>{"cancelled"}));
}

TEST_F(DirectorTest, ImmediateReplacementHappensAtTheNextFrame) {
  NamedScene* a = NamedScene::make("A");
  director()->runWithScene(a);
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_TRUE(a->isRunning());
  NamedScene* b = NamedScene::make("B");
  // Asked from inside the old scene's own timer: it must survive the call.
  a->scheduleOnce([&](float) { director()->replaceScene(b); }, 0, "go");
  runFrames(1);
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_FALSE(logged("dealloc", "A"));
  runFrames(1);
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_TRUE(logged("dealloc", "A"));
  EXPECT_TRUE(b->isRunning());
}

TEST_F(DirectorTest, ALaterRequestDuringTheFadeOutWins) {
  director()->runWithScene(NamedScene::make("A"));
  NamedScene* b = NamedScene::make("B");
  director()->replaceScene(b, 1.0f);
  runFrames(1, 0.25f);
  NamedScene* c = NamedScene::make("C");
  director()->replaceScene(c, 1.0f);
  runFrames(4, 0.25f);
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_TRUE(logged("dealloc", "A"));
  EXPECT_TRUE(logged("dealloc", "B"));  // never shown, freed with the pool's hold
  EXPECT_FALSE(director()->isInTransition());
}

TEST_F(DirectorTest, FrameCountsTimeAndAStoppedAnimationOnlyDrainsThePool) {
  director()->runWithScene(Scene::create());
  const unsigned long rendered = backend().framesRendered;
  runFrames(3, 0.02f);
  EXPECT_EQ(director()->getFrameCount(), 3u);
  EXPECT_NEAR(director()->getTotalTime(), 0.06, 1e-6);
  EXPECT_FLOAT_EQ(director()->getDeltaTime(), 0.02f);
  EXPECT_EQ(backend().framesRendered, rendered + 3);

  director()->stopAnimation();
  Node::create();
  EXPECT_EQ(AutoreleasePool::instance().size(), 1u);
  runFrames(2);
  EXPECT_EQ(director()->getFrameCount(), 3u);
  EXPECT_EQ(backend().framesRendered, rendered + 3);
  EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
  director()->startAnimation();
  runFrames(1);
  EXPECT_EQ(director()->getFrameCount(), 4u);
}

TEST_F(DirectorTest, FixedHeightFitAndTheOtherPolicies) {
  struct Case {
    float fw, fh;
    ResolutionPolicy policy;
    Size visible;
    float scale;
    Vec2 topLeftPx, topLeftPts;  // a pixel and the point it maps to
  } cases[] = {
      {960, 640, ResolutionPolicy::FIXED_HEIGHT, {960, 640}, 1, {0, 0}, {0, 640}},
      {1920, 1080, ResolutionPolicy::FIXED_HEIGHT, {1138, 640}, 1.6875f, {1687.5f, 540}, {1000, 320}},
      {1024, 768, ResolutionPolicy::FIXED_HEIGHT, {853, 640}, 1.2f, {0, 768}, {0, 0}},
      {640, 960, ResolutionPolicy::FIXED_HEIGHT, {427, 640}, 1.5f, {0, 0}, {0, 640}},
      {1136, 640, ResolutionPolicy::FIXED_HEIGHT, {1136, 640}, 1, {1136, 0}, {1136, 640}},
      {1920, 1920, ResolutionPolicy::FIXED_WIDTH, {960, 960}, 2, {0, 0}, {0, 960}},
      // Letterboxed: 1920x1080 shows 960x640 at 1.6875 with 150 px bars.
      {1920, 1080, ResolutionPolicy::SHOW_ALL, {960, 640}, 1.6875f, {150, 0}, {0, 640}},
  };
  View* v = director()->getOpenGLView();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.fw)) + "x" + std::to_string(int(c.fh)));
    v->setFrameSize(c.fw, c.fh);
    v->setDesignResolutionSize(960, 640, c.policy);
    EXPECT_EQ(v->getVisibleSize(), c.visible);
    EXPECT_EQ(director()->getWinSize(), c.visible);
    EXPECT_FLOAT_EQ(v->getScale(), c.scale);
    const Vec2 p = v->pixelsToPoints(c.topLeftPx.x, c.topLeftPx.y);
    EXPECT_NEAR(p.x, c.topLeftPts.x, 1e-3f);
    EXPECT_NEAR(p.y, c.topLeftPts.y, 1e-3f);
  }
  // Nonsense sizes are refused with a line and change nothing.
  v->setFrameSize(0, -5);
  v->setDesignResolutionSize(0, 640, ResolutionPolicy::FIXED_HEIGHT);
  EXPECT_EQ(v->getFrameSize(), Size(1920, 1080));
  EXPECT_TRUE(logged("view.frame"));
  EXPECT_TRUE(logged("view.design"));
}

// A layer that lays one child out from the window, as the screens do, and
// counts the times it was told.
struct CornerLayer : Layer {
  static CornerLayer* make() {
    auto* l = new CornerLayer();
    EXPECT_TRUE(l->init());
    l->corner = Node::create();
    l->addChild(l->corner);
    l->layout(Director::getInstance()->getWinSize());
    l->autorelease();
    return l;
  }
  void layout(const Size& win) { corner->setPosition(win.width - 10, win.height - 10); }
  void onFrameResize(const Size& visibleSize) override {
    Layer::onFrameResize(visibleSize);
    ++told;
    seen = visibleSize;
    layout(visibleSize);
  }
  Node* corner = nullptr;
  int told = 0;
  Size seen;
};

TEST_F(DirectorTest, AResizeReachesEveryLayerOfTheSceneAndOfTheSceneFadingIn) {
  Scene* a = Scene::create();
  CornerLayer* top = CornerLayer::make();
  CornerLayer* nested = CornerLayer::make();
  top->addChild(nested);
  LayerColor* cover = LayerColor::create(Color4B(0, 0, 0, 255));
  LayerColor* strip = LayerColor::create(Color4B(0, 0, 0, 255), 50, 6);
  a->addChild(top);
  a->addChild(cover);
  a->addChild(strip);
  director()->runWithScene(a);
  runFrames(1);

  // The backend's event, as a window dragged to 16:9 sends it: in that call,
  // before any frame is drawn.
  director()->handleInput({[] {
    InputEvent e;
    e.type = InputEvent::Type::Resize;
    e.width = 1920;
    e.height = 1080;
    return e;
  }()});
  const Size wide(1138, 640);
  EXPECT_EQ(director()->getWinSize(), wide);
  EXPECT_EQ(a->getContentSize(), wide);
  EXPECT_EQ(cover->getContentSize(), wide);
  EXPECT_EQ(strip->getContentSize(), Size(50, 6));  // made with a size of its own
  for (CornerLayer* l : {top, nested}) {
    EXPECT_EQ(l->told, 1);
    EXPECT_EQ(l->seen, wide);
    EXPECT_EQ(l->getContentSize(), wide);
    EXPECT_EQ(l->corner->getPosition(), Vec2(1128, 630));
  }
  // A frame of another size but the same points (a denser screen) is no
  // resize of the layout.
  director()->getOpenGLView()->setFrameSize(3840, 2160);
  EXPECT_EQ(top->told, 1);

  // During a fade both the scene going out (still drawn) and the one coming
  // in (built at the old size, not yet entered) follow; after the black
  // middle only the new one is drawn, and told.
  Scene* b = Scene::create();
  CornerLayer* incoming = CornerLayer::make();
  b->addChild(incoming);
  director()->replaceScene(b, 1.0f);
  runFrames(6);
  ASSERT_TRUE(director()->isInTransition());
  director()->getOpenGLView()->setFrameSize(2400, 1080);
  EXPECT_EQ(top->told, 2);
  EXPECT_EQ(incoming->told, 1);
  EXPECT_EQ(incoming->corner->getPosition(), Vec2(1412, 630));
  runFrames(30);  // past the middle
  ASSERT_TRUE(director()->isInTransition());
  ASSERT_EQ(director()->getRunningScene(), b);
  director()->getOpenGLView()->setFrameSize(740, 360);
  EXPECT_EQ(top->told, 2);
  EXPECT_EQ(incoming->told, 2);
  EXPECT_EQ(b->getContentSize(), Size(1316, 640));
  EXPECT_EQ(incoming->corner->getPosition(), Vec2(1306, 630));

  // A new view of another size is a resize too; a view the director does
  // not hold is not.
  View* other = View::createWithFrameSize("other", 1024, 768);
  other->setFrameSize(960, 640);
  EXPECT_EQ(incoming->told, 2);
  director()->setOpenGLView(other);
  EXPECT_EQ(incoming->told, 3);
  EXPECT_EQ(incoming->seen, Size(960, 640));
}

// The game's side of the life cycle, as small as it gets.
struct LoopApp : Application {
  std::vector<float> steps;
  int backgrounds = 0, foregrounds = 0;
  HeadlessBackend* backend = nullptr;
  bool applicationDidFinishLaunching() override {
    struct Stepper : Scene {
      LoopApp* app = nullptr;
      void update(float dt) override { app->steps.push_back(dt); }
    };
    auto* s = new Stepper();
    EXPECT_TRUE(s->init());
    s->autorelease();
    s->app = this;
    s->scheduleUpdate();
    Director::getInstance()->setAnimationInterval(1.0 / 60);
    Director::getInstance()->runWithScene(s);
    return true;
  }
  void applicationDidEnterBackground() override {
    ++backgrounds;
    Director::getInstance()->stopAnimation();
    InputEvent back;
    back.type = InputEvent::Type::EnterForeground;
    backend->queueEvent(back);  // the user comes straight back
  }
  void applicationWillEnterForeground() override {
    ++foregrounds;
    Director::getInstance()->startAnimation();
  }
};

TEST_F(DirectorTest, TheFrameLoopStepsAtTheIntervalAndBackgroundStopsTheAnimation) {
  LoopApp app;
  app.backend = &backend();
  const unsigned long rendered = backend().framesRendered;
  const double start = backend().now();
  InputEvent bg;
  bg.type = InputEvent::Type::EnterBackground;
  ASSERT_TRUE(app.launch());
  FrameLoop loop(false);
  EXPECT_EQ(loop.run(3), 3u);
  EXPECT_EQ(app.steps.size(), 3u);
  backend().queueEvent(bg);
  ASSERT_TRUE(app.launch());  // a fresh scene replaces the first
  EXPECT_EQ(loop.run(5), 5u);

  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_EQ(app.foregrounds, 1);
  // Eight frames, one of them spent in the background: seven drawn. The
  // first began as the loop was made (nothing had passed); each later one
  // is exactly one interval of engine time, the time the loop waited.
  EXPECT_EQ(backend().framesRendered, rendered + 7);
  ASSERT_EQ(app.steps.size(), 7u);
  EXPECT_FLOAT_EQ(app.steps[0], 0.0f);
  for (size_t i = 1; i < app.steps.size(); ++i) EXPECT_FLOAT_EQ(app.steps[i], 1.0f / 60) << i;
  EXPECT_NEAR(backend().now() - start, 8.0 / 60, 1e-6);

  // A fixed step is kFixedDt from the first frame on.
  app.steps.clear();
  FrameLoop fixed(true);
  EXPECT_EQ(fixed.run(2), 2u);
  EXPECT_EQ(app.steps, (std::vector<float>{float(FrameLoop::kFixedDt), float(FrameLoop::kFixedDt)}));

  // Director::end stops the loop before it runs a frame.
  director()->end();
  EXPECT_EQ(loop.run(100), 0u);
  EXPECT_NEAR(backend().now() - start, 10.0 / 60, 1e-6);
}

TEST_F(DirectorTest, FrameStatisticsAreDrawnInTheBottomLeftCorner) {
  ASSERT_TRUE(FileUtils::getInstance()->isFileExist("fonts/space.ttf"))
      << "the game font is part of resources/";
  director()->runWithScene(Scene::create());
  runFrames(1);
  EXPECT_TRUE(director()->lastDrawList().commands.empty());
  director()->setDisplayStats(true);
  runFrames(40);
  const auto& cmds = director()->lastDrawList().commands;
  ASSERT_FALSE(cmds.empty());
  const DrawCommand& text = cmds.back();
  EXPECT_EQ(text.kind, DrawCommand::Kind::Quad);
  EXPECT_NE(text.textureId, 0);
  for (const Vec2& p : text.verts) {
    EXPECT_LT(p.x, 300);
    EXPECT_LT(p.y, 60);
    EXPECT_GE(p.y, 0);
  }
}

}  // namespace
