// A warm frame of timers, updates, actions, menus and colour layers makes
// no heap allocation. Every malloc of the process is counted here (glibc's
// own allocator does the work), for this program's other tests too
// (tests/support/malloc_count.h); sanitizer builds bring their own
// allocator, so the count is only taken in the plain build.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/text_cache.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/malloc_count.h"

namespace flaktest {
bool g_countMallocs = false;
long g_mallocs = 0;
}  // namespace flaktest

#if FLAK_COUNT_MALLOC
using flaktest::g_countMallocs;
using flaktest::g_mallocs;

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t n) {
  if (g_countMallocs) ++g_mallocs;
  return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t s) {
  if (g_countMallocs) ++g_mallocs;
  return __libc_calloc(n, s);
}
extern "C" void* realloc(void* p, std::size_t n) {
  if (g_countMallocs) ++g_mallocs;
  return __libc_realloc(p, n);
}
#endif

namespace {

using namespace engine;
using flaktest::g_countMallocs;
using flaktest::g_mallocs;

class FrameAllocTest : public flaktest::EngineFixture {};

TEST_F(FrameAllocTest, SteadyFramesOfTimersActionsAndMenusAllocateNothing) {
#if !FLAK_COUNT_MALLOC
  GTEST_SKIP() << "allocations are counted in the plain build only";
#else
  // The counter itself must see allocations, or a zero below means nothing.
  g_mallocs = 0;
  g_countMallocs = true;
  Node::create();
  g_countMallocs = false;
  ASSERT_GT(g_mallocs, 0);

  Scene* scene = Scene::create();
  int ticks = 0, calls = 0;
  for (int i = 0; i < 100; ++i) {
    Node* n = LayerColor::create(Color4B(200, 100, 50, 255), 20, 20);
    n->setPosition(float(i % 10) * 90, float(i / 10) * 60);
    scene->addChild(n, i % 4);
    n->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.3f, Vec2(10, 0)),
                          Spawn::create({RotateBy::create(0.2f, 30), FadeTo::create(0.2f, 100)}),
                          CallFunc::create([&calls] { ++calls; }), MoveBy::create(0.3f, Vec2(-10, 0)),
                          FadeTo::create(0.1f, 255)})));
    n->schedule([&ticks](float) { ++ticks; }, 0.1f, "tick");
    n->schedule([&ticks](float) { ++ticks; }, 0, "frame");
  }
  MenuItem* a = MenuItem::create([](Node*) {});
  a->setContentSize(Size(100, 40));
  MenuItem* b = MenuItem::create([](Node*) {});
  b->setContentSize(Size(100, 40));
  Menu* menu = Menu::create({a, b});
  menu->alignItemsVertically();
  scene->addChild(menu, 10);
  Director::getInstance()->runWithScene(scene);
  runFrames(120);  // warm: lists grown, the pool's buffers sized

  g_mallocs = 0;
  const int callsBefore = calls;
  g_countMallocs = true;
  runFrames(60);
  g_countMallocs = false;
  EXPECT_EQ(g_mallocs, 0);
  EXPECT_GT(calls, callsBefore);  // the frames did run the actions
  EXPECT_GT(ticks, 0);
#endif
}

// Counters and score pop-ups show a text never shown before every frame:
// once the font's glyphs and neighbouring pairs have been met, measuring,
// caching and making the texture of a new text allocate nothing, neither
// in our code nor in SDL_ttf (its shaper mallocs for every string it sizes).
TEST_F(FrameAllocTest, LabelsShowingNewTextsEveryFrameAllocateNothing) {
#if !FLAK_COUNT_MALLOC
  GTEST_SKIP() << "allocations are counted in the plain build only";
#else
  Scene* scene = Scene::create();
  const char* const kFormats[] = {"%7d", "%2d", "Inc %d", "Dec %d", "X%d"};
  std::vector<Label*> labels;
  for (size_t i = 0; i < std::size(kFormats); ++i) {
    Label* l = Label::createWithTTF("0", "fonts/space.ttf", 18.0f + 6 * float(i));
    ASSERT_GT(l->getContentSize().width, 0);  // the font is there
    l->setPosition(300, 60.0f + 90 * float(i));
    scene->addChild(l);
    labels.push_back(l);
  }
  // Warm-up: every pair of neighbours these texts can hold, in each label
  // (each size is a font of its own).
  const std::string alphabet = "0123456789 IncDecX";
  std::vector<std::string> pairs;
  for (char a : alphabet)
    for (char b : alphabet) pairs.push_back(std::string{a, b});
  bool warm = true;
  size_t warmFrame = 0;
  int value = 4000, fresh = 0;
  scene->schedule(
      [&](float) {
        char text[32];
        for (size_t i = 0; i < labels.size(); ++i) {
          if (warm) {
            labels[i]->setString(pairs[(warmFrame + i) % pairs.size()]);
            continue;
          }
          value += 37;
          std::snprintf(text, sizeof text, kFormats[i], i == 1 ? value % 100 : value);
          labels[i]->setString(text);
          ++fresh;
        }
        ++warmFrame;
      },
      0, "counters");
  Director::getInstance()->runWithScene(scene);
  runFrames(int(pairs.size()) + 2);
  warm = false;
  runFrames(20);  // the cache full of old texts, the lists grown

  g_mallocs = 0;
  g_countMallocs = true;
  runFrames(120);
  g_countMallocs = false;
  EXPECT_EQ(g_mallocs, 0);
  // Far more new texts than the cache keeps: entries were recycled.
  EXPECT_GT(fresh, 600);
  EXPECT_GT(size_t(fresh), 4 * TextCache::kKeptUnused);
  std::string score = std::to_string(value - 4 * 37);
  EXPECT_EQ(labels[0]->getString(), score.insert(0, 7 - score.size(), ' '));

  // The counters see what they must: text outside the font's plain table
  // goes to SDL_ttf's shaper, which mallocs.
  g_mallocs = 0;
  g_countMallocs = true;
  labels[2]->setString("Inc \xc3\xa9 1");
  g_countMallocs = false;
  EXPECT_GT(g_mallocs, 0);
#endif
}

}  // namespace
