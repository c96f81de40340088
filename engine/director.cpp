/*
 * Runs the game's frame loop: it holds the running scene, fades from one scene to the next, routes
 * input and hands the finished draw list to the backend. Each mainLoop() call first cancels
 * touches if a scene change asked for it, then advances the transition, ticks the scheduler,
 * visits the scene, paints the fade and the statistics over it, renders, and last clears the
 * autorelease pool. replaceScene() only records a request; stepTransition() carries it out in a
 * later frame. Touches and keys are dropped while a transition is active, so both input paths test
 * the same transition state. teardown() gives back what is held, and reset() adds default settings
 * on top.
 */
#include "engine/director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/application.h"
#include "engine/file_utils.h"
#include "engine/heap.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine/text_cache.h"

namespace engine {

namespace {
// Stays true through the teardown in ~Director(), so nodes cleaned up there still find the
// scheduler alive, and turns false before the member scheduler_ is destroyed.
bool g_schedulerAlive = false;
constexpr size_t kMaxTouches = 16;
constexpr const char* kStatsFont = "fonts/space.ttf";

// Cleans the parent before its children, depth first. The child list is walked in place, so a
// cleanup() must not add or remove children of a node being walked.
void cleanupTree(Node* n) {
  n->cleanup();
  for (Node* c : n->getChildren()) cleanupTree(c);
}

// A scene that is not running is left alone, so one that has already exited does not get its exit
// callbacks twice.
void exitScene(Scene* s) {
  if (s->isRunning()) {
    s->onExitTransitionDidStart();
    s->onExit();
  }
}
}  // namespace

bool schedulerAlive() { return g_schedulerAlive; }

Director::Director() : scheduler_(std::make_unique<Scheduler>()) {
  // Built before us, so destroyed after us: our teardown may still drain it.
  AutoreleasePool::instance();
  // Sized once and not resized afterwards: touchArg_ hands listeners pointers into this array, and
  // growing it would leave them dangling.
  touches_.resize(kMaxTouches);
  touchActive_.assign(kMaxTouches, 0);
  touchArg_.reserve(kMaxTouches);
  g_schedulerAlive = true;
}

Director::~Director() {
  teardown();
  g_schedulerAlive = false;
}

Scheduler& Director::scheduler() { return *scheduler_; }

void Director::setBackend(std::unique_ptr<Backend> backend) {
  // Textures belong to the backend that made them.
  if (backend_) {
    // The caches are emptied while the old backend still exists; the move below destroys it.
    TextureCache::instance().removeAll();
    SpriteFrameCache::instance().removeAll();
    TextCache::instance().forgetTextures(backend_.get());
  }
  backend_ = std::move(backend);
}

void Director::setOpenGLView(View* view) {
  if (view == view_) return;
  // Taken before the switch, so scenes are laid out again only if the size really changes. With no
  // view the size counts as 960x640, so a first view of just that size sends no resize.
  const Size before = getWinSize();
  if (view) view->retain();
  if (view_) view_->release();
  view_ = view;
  if (view_ && view_->getVisibleSize() != before) viewResized(view_);
}

void Director::viewResized(View* view) {
  if (!view || view != view_) return;
  const Size win = view_->getVisibleSize();
  // Both held for the walk: a layout routine may ask for another scene.
  Scene* running = running_;
  // A scene waiting behind the fade is resized too, or it would enter with a stale layout. After
  // the swap it is running_ itself, and transition_.next is null.
  Scene* next = transition_.active && !transition_.swapped ? transition_.next : nullptr;
  if (running) running->retain();
  if (next) next->retain();
  if (running) running->onFrameResize(win);
  if (next && next != running) next->onFrameResize(win);
  if (next) next->release();
  if (running) running->release();
}

Size Director::getWinSize() const {
  if (view_) return view_->getVisibleSize();
  return Size(960, 640);
}

// --- scenes --------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    logWarning("scene.refused", "runWithScene: null scene ignored");
    return;
  }
  // Only a first scene starts at once; with one running, the request becomes a replacement with no
  // fade. The two functions call each other, but on opposite states of running_, so they cannot
  // loop.
  if (running_) {
    replaceScene(scene);
    return;
  }
  // This reference belongs to running_. At a swap it passes to transition_.old, and
  // finishTransition() or teardown() releases it.
  scene->retain();
  running_ = scene;
  scene->onEnter();
  scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) { replaceScene(scene, 0.0f); }

void Director::replaceScene(Scene* scene, float fadeDuration) {
  if (!scene) {
    logWarning("scene.refused", "replaceScene: null scene ignored");
    return;
  }
  if (!running_) {
    runWithScene(scene);
    return;
  }
  if (transition_.active) {
    if (!transition_.swapped) {
      // Still fading out: the newest request wins.
      if (scene != transition_.next) {
        // Retained before the other is released. Only the target changes: the fade keeps the time
        // already elapsed and its first duration, and the new fadeDuration is not used.
        scene->retain();
        transition_.next->release();
        transition_.next = scene;
      }
      return;
    }
    // The new scene is already in place, so the fade in is cut short and a fresh transition starts
    // from it. The test against running_ has to come after this point.
    finishTransition();
  }
  if (scene == running_) {
    logWarning("scene.refused", "replaceScene: the scene is already running");
    return;
  }
  // Even an immediate replacement waits for the next frame, so that a
  // callback of the old scene never runs on a destroyed scene.
  scene->retain();
  transition_.active = true;
  transition_.next = scene;
  transition_.old = nullptr;
  // A NaN duration would make the comparisons in stepTransition() false for good, and an infinite
  // one would never be reached, so both become an immediate change, as does a negative one.
  transition_.duration = std::isfinite(fadeDuration) ? std::max(0.0f, fadeDuration) : 0.0f;
  transition_.elapsed = 0;
  transition_.swapped = false;
  // Only flagged here, since this may be running inside a touch callback. mainLoop() sends the
  // cancels before stepTransition(), while the old scene is still the running one.
  cancelTouches_ = true;
}

void Director::stepTransition(float dt) {
  if (!transition_.active) return;
  transition_.elapsed += dt;
  // The swap falls at half time: with a duration of 1.0 the scenes change at 0.5 and the fade ends
  // at 1.0. With a duration of 0 both tests pass in the first step, so the swap and the finish
  // happen in one frame.
  const float half = transition_.duration / 2;
  if (!transition_.swapped && transition_.elapsed >= half) {
    // Fully black: the new scene takes over behind the curtain.
    focus_.clear();
    Scene* old = running_;
    exitScene(old);
    // References move along with the pointers, old scene to transition_.old and next scene to
    // running_, so nothing is retained or released here. The old scene has exited but lives until
    // finishTransition().
    transition_.old = old;
    running_ = transition_.next;
    transition_.next = nullptr;
    transition_.swapped = true;
    running_->onEnter();
  }
  if (transition_.swapped && transition_.elapsed >= transition_.duration) finishTransition();
}

void Director::finishTransition() {
  if (!transition_.active) return;
  if (!transition_.swapped) {
    focus_.clear();
    exitScene(running_);
    transition_.old = running_;
    running_ = transition_.next;
    transition_.next = nullptr;
    running_->onEnter();
  }
  Scene* old = transition_.old;
  // Cleared before the callback, so that a scene which asks for another one in
  // onEnterTransitionDidFinish() starts a new transition instead of altering this one. The old
  // scene is kept in a local for that reason.
  transition_ = Transition{};
  running_->onEnterTransitionDidFinish();
  if (old) {
    cleanupTree(old);
    old->release();  // the old scene's destructors run here
    returnFreeHeap();
  }
}

// Only sets a flag; nothing is torn down, so the current frame and its callbacks run to their end.
void Director::end() { ending_ = true; }

// --- frame ---------------------------------------------------------------

void Director::mainLoop(float dt) {
  // While paused no time passes and nothing is drawn, but the pool is still emptied, or objects
  // autoreleased meanwhile would pile up.
  if (!animating_) {
    AutoreleasePool::instance().clear();
    return;
  }
  // One NaN step would stay in totalTime_ and in the fade's elapsed time for good, so a bad step
  // counts as a frame of no length.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  lastDt_ = dt;
  ++frames_;
  totalTime_ += dt;

  if (cancelTouches_) {
    cancelTouches_ = false;
    cancelAllTouches();
  }
  stepTransition(dt);
  scheduler_->tick(dt);

  drawList_.clear();
  const Size win = getWinSize();
  // What lies wholly outside the window is never drawn: it stays out of
  // the list (the backends would only clip it away).
  Renderer renderer(drawList_, Rect(0, 0, win.width, win.height));
  if (running_) running_->visit(renderer, Affine{});
  // The duration test also guards the division by half. For a duration of 1.0, elapsed 0.25 gives
  // 0.25 / 0.5 = 0.5 on the way out, and 0.75 gives 1 - 0.25 / 0.5 = 0.5 on the way in; both paint
  // black at alpha 128.
  if (transition_.active && transition_.duration > 0) {
    const float half = transition_.duration / 2;
    float a = transition_.swapped ? 1.0f - (transition_.elapsed - half) / half : transition_.elapsed / half;
    a = std::clamp(a, 0.0f, 1.0f);
    renderer.fill(nullptr, Affine{}, win.width, win.height,
                  Color4B(0, 0, 0, static_cast<uint8_t>(std::lround(a * 255))));
  }
  // Added after the curtain, so the figures stay readable during a fade.
  if (displayStats_) drawStats(renderer);
  if (backend_) backend_->render(drawList_, view_ ? view_->getScale() : 1.0f, win);

  // Comes after rendering, so objects autoreleased during the frame last until its draw list has
  // been used.
  AutoreleasePool::instance().clear();
}

void Director::drawStats(Renderer& r) {
  statsTime_ += lastDt_;
  ++statsFrames_;
  if (!statsLabel_) {
    if (!FileUtils::getInstance()->isFileExist(kStatsFont)) return;
    statsLabel_ = Label::createWithTTF("-- fps", kStatsFont, 16);
    if (!statsLabel_) return;
    // Kept from frame to frame, past the pool's clearing; teardown() releases it. The counters
    // restart below so that time spent before the label existed does not enter the first average.
    statsLabel_->retain();
    statsLabel_->setAnchorPoint(Vec2(0, 0));
    statsLabel_->setPosition(Vec2(4, 4));
    statsTime_ = 0;
    statsFrames_ = 0;
  }
  // Refreshed twice a second: often enough to read, rarely enough that the
  // text is not rasterised every frame.
  if (statsTime_ >= 0.5 && statsFrames_ > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f fps  %.1f ms", statsFrames_ / statsTime_,
                  statsTime_ * 1000.0 / statsFrames_);
    statsLabel_->setString(text);
    statsTime_ = 0;
    statsFrames_ = 0;
  }
  statsLabel_->visit(r, Affine{});
}

// --- input ---------------------------------------------------------------

void Director::handleInput(const std::vector<InputEvent>& events) {
  // Touches of one phase that arrive together (two fingers down in the same
  // frame) are dispatched as one set, so multi-touch listeners see them
  // together.
  int ids[kMaxTouches];
  Vec2 pts[kMaxTouches];
  for (size_t i = 0; i < events.size();) {
    const InputEvent& e = events[i];
    switch (e.type) {
      case InputEvent::Type::TouchBegan:
      case InputEvent::Type::TouchMoved:
      case InputEvent::Type::TouchEnded:
      case InputEvent::Type::TouchCancelled: {
        size_t n = 0;
        // Stops at the size of the local arrays; further touches form the next batch. The first
        // pass always takes one event, so the outer loop moves on.
        while (i < events.size() && events[i].type == e.type && n < kMaxTouches) {
          bool repeated = false;
          for (size_t k = 0; k < n; ++k) repeated = repeated || ids[k] == events[i].touchId;
          // A finger may appear once per set. Moves of fingers 1, 2, 1 become the sets {1, 2} and
          // {1}, which keeps both positions of finger 1, in order.
          if (repeated) break;
          const InputEvent& t = events[i];
          if (view_) {
            pts[n] = view_->pixelsToPoints(t.x, t.y);
          } else {
            const float h = backend_ ? backend_->frameSizePx().height : 640.0f;
            // Window pixels count down from the top and points count up from the bottom: at height
            // 640, y = 40 becomes 600.
            pts[n] = Vec2(t.x, h - t.y);
          }
          ids[n++] = t.touchId;
          ++i;
        }
        touchBatch(e.type, ids, pts, n);
        // The inner loop has already stepped past the events it took, so the increment at the
        // bottom must be skipped.
        continue;
      }
      case InputEvent::Type::KeyPressed:
      case InputEvent::Type::KeyReleased:
        injectKey(e.key, e.type == InputEvent::Type::KeyPressed);
        break;
      case InputEvent::Type::EnterBackground:
        if (inputTap_) inputTap_(e);
        // Keys are let go before the application hears of the change. The tap has been given the
        // event itself, not the releases that follow from it.
        releaseHeldKeys();
        if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
        break;
      case InputEvent::Type::FocusLost:
        if (inputTap_) inputTap_(e);
        releaseHeldKeys();
        if (Application* app = Application::getInstance()) app->applicationDidLoseFocus();
        break;
      case InputEvent::Type::FocusGained:
        if (inputTap_) inputTap_(e);
        if (Application* app = Application::getInstance()) app->applicationDidGainFocus();
        break;
      case InputEvent::Type::EnterForeground:
        if (inputTap_) inputTap_(e);
        if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
        break;
      case InputEvent::Type::Resize:
        if (inputTap_) inputTap_(e);
        if (e.width > 0 && e.height > 0) {
          if (view_) view_->setFrameSize(static_cast<float>(e.width), static_cast<float>(e.height));
        } else {
          logWarning("view.resize_ignored", "resize to %dx%d ignored", e.width, e.height);
        }
        break;
      case InputEvent::Type::Quit:
        end();
        break;
    }
    ++i;
  }
}

void Director::touchEvent(InputEvent::Type type, int id, Vec2 pts) { touchBatch(type, &id, &pts, 1); }

void Director::touchBatch(InputEvent::Type type, const int* ids, const Vec2* pts, size_t n) {
  // The tap gets positions in points, and before the transition test, so it also sees touches the
  // game ignores.
  if (inputTap_) {
    for (size_t k = 0; k < n; ++k) {
      InputEvent e;
      e.type = type;
      e.touchId = ids[k];
      e.x = pts[k].x;
      e.y = pts[k].y;
      inputTap_(e);
    }
  }
  // Dropping an end here leaves no slot taken: replaceScene() asked for every finger down to be
  // cancelled in the next running frame.
  if (transition_.active) return;  // no input while a fade runs
  // A finger on the screen takes over from the keyboard's focus.
  if (type == InputEvent::Type::TouchBegan && n > 0) focus_.clear();
  // Gives kMaxTouches for "not found". The active flag is tested first because a freed slot still
  // holds its last id.
  auto slotOf = [this](int id) {
    for (size_t i = 0; i < kMaxTouches; ++i)
      if (touchActive_[i] && touches_[i].getId() == id) return i;
    return kMaxTouches;
  };
  auto dispatch = [this](InputEvent::Type phase) {
    if (touchArg_.empty()) return;
    switch (phase) {
      case InputEvent::Type::TouchBegan:
        dispatcher_.dispatchTouchesBegan(touchArg_);
        break;
      case InputEvent::Type::TouchMoved:
        dispatcher_.dispatchTouchesMoved(touchArg_);
        break;
      case InputEvent::Type::TouchEnded:
        dispatcher_.dispatchTouchesEnded(touchArg_);
        break;
      default:
        dispatcher_.dispatchTouchesCancelled(touchArg_);
        break;
    }
  };
  touchArg_.clear();
  if (type == InputEvent::Type::TouchBegan) {
    for (size_t k = 0; k < n; ++k) {
      if (!std::isfinite(pts[k].x) || !std::isfinite(pts[k].y)) continue;
      size_t slot = slotOf(ids[k]);
      if (slot != kMaxTouches) {
        // A finger that began again without ending: close the old one first.
        touchArg_.assign(1, &touches_[slot]);
        dispatch(InputEvent::Type::TouchCancelled);
        touchActive_[slot] = 0;
        touchArg_.clear();
      }
      slot = kMaxTouches;
      for (size_t i = 0; i < kMaxTouches && slot == kMaxTouches; ++i)
        if (!touchActive_[i]) slot = i;
      if (slot == kMaxTouches) {
        logDebug("input.touch_ignored", "touch %d ignored: more than %zu fingers down", ids[k], kMaxTouches);
        continue;
      }
      touches_[slot] = Touch();
      touches_[slot].setTouchInfo(ids[k], pts[k]);
      touchActive_[slot] = 1;
      touchArg_.push_back(&touches_[slot]);
    }
    dispatch(type);
    touchArg_.clear();
    return;
  }
  size_t slots[kMaxTouches];
  size_t m = 0;
  for (size_t k = 0; k < n; ++k) {
    if (!std::isfinite(pts[k].x) || !std::isfinite(pts[k].y)) continue;
    const size_t slot = slotOf(ids[k]);
    if (slot == kMaxTouches) continue;  // a move or end of a touch we never saw begin
    touches_[slot].setTouchInfo(ids[k], pts[k]);
    touchArg_.push_back(&touches_[slot]);
    slots[m++] = slot;
  }
  dispatch(type);
  touchArg_.clear();
  // Slots are freed only after the dispatch, since listeners read the touches through pointers
  // into them. A move keeps its slot.
  if (type != InputEvent::Type::TouchMoved)
    for (size_t k = 0; k < m; ++k) touchActive_[slots[k]] = 0;
}

// Calls the dispatcher directly, because touchBatch() would drop the cancels: a transition is
// already active when mainLoop() gets here. Each slot is freed before its listener runs.
void Director::cancelAllTouches() {
  for (size_t i = 0; i < kMaxTouches; ++i) {
    if (!touchActive_[i]) continue;
    touchActive_[i] = 0;
    touchArg_.assign(1, &touches_[i]);
    dispatcher_.dispatchTouchesCancelled(touchArg_);
  }
}

void Director::injectTouchBegan(int id, Vec2 pts) { touchEvent(InputEvent::Type::TouchBegan, id, pts); }
void Director::injectTouchMoved(int id, Vec2 pts) { touchEvent(InputEvent::Type::TouchMoved, id, pts); }
void Director::injectTouchEnded(int id, Vec2 pts) { touchEvent(InputEvent::Type::TouchEnded, id, pts); }

void Director::injectTouchCancelled(int id, Vec2 pts) {
  touchEvent(InputEvent::Type::TouchCancelled, id, pts);
}

void Director::injectKey(KeyCode key, bool pressed) {
  if (inputTap_) {
    InputEvent e;
    e.type = pressed ? InputEvent::Type::KeyPressed : InputEvent::Type::KeyReleased;
    e.key = key;
    inputTap_(e);
  }
  // The tap is fed only by injectKey(); keys given straight to injectHostKey() do not reach it.
  injectHostKey(key, pressed);
}

void Director::injectHostKey(KeyCode key, bool pressed) {
  if (transition_.active) return;
  auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
  if (!pressed) {
    // The real release of a key already let go when the focus went.
    auto early = std::find(releasedByFocus_.begin(), releasedByFocus_.end(), key);
    if (early != releasedByFocus_.end()) {
      releasedByFocus_.erase(early);
      // The listeners were told of this release when the focus went, so it is swallowed. If the
      // key was pressed again since, it is back in heldKeys_ and this release goes through.
      if (held == heldKeys_.end()) return;
    }
    if (held != heldKeys_.end()) heldKeys_.erase(held);
  } else if (held == heldKeys_.end()) {
    heldKeys_.push_back(key);
  }
  dispatcher_.dispatchKey(key, pressed);
  focus_.key(key, pressed, running_);
}

void Director::releaseHeldKeys() {
  std::vector<KeyCode> keys;
  // Swapped out first, so a listener that presses or releases keys changes heldKeys_ and not the
  // list being walked.
  keys.swap(heldKeys_);
  for (KeyCode k : keys) {
    releasedByFocus_.push_back(k);
    dispatcher_.dispatchKey(k, false);
  }
}

void Director::setCursor(Cursor cursor) {
  // hasCursor_ is false at first and after teardown(), so the next call reaches the backend even
  // when the shape equals the one remembered.
  if (hasCursor_ && cursor == cursor_) return;
  hasCursor_ = true;
  cursor_ = cursor;
  if (backend_) backend_->setCursor(cursor);
}

// --- reset ---------------------------------------------------------------

void Director::teardown() {
  focus_.clear();
  if (transition_.active) {
    // The waiting scene never entered, so it needs neither exit nor cleanup. The old one exited at
    // the swap and needs only its cleanup.
    if (transition_.next) transition_.next->release();
    if (transition_.old) {
      cleanupTree(transition_.old);
      transition_.old->release();
    }
    transition_ = Transition{};
  }
  if (running_) {
    Scene* s = running_;
    // Cleared before the exit callbacks, so code they call finds no running scene.
    running_ = nullptr;
    exitScene(s);
    cleanupTree(s);
    s->release();
  }
  cancelTouches_ = false;
  touchActive_.assign(kMaxTouches, 0);
  heldKeys_.clear();
  releasedByFocus_.clear();
  hasCursor_ = false;
  dispatcher_.removeAllEventListeners();
  if (statsLabel_) {
    statsLabel_->release();
    statsLabel_ = nullptr;
  }
  if (view_) {
    view_->release();
    view_ = nullptr;
  }
  // Runs after the scenes, label and view are released, so objects still waiting in the pool go as
  // well.
  AutoreleasePool::instance().clear();
  drawList_.clear();
}

void Director::reset() {
  teardown();
  SpriteFrameCache::instance().removeAll();
  TextureCache::instance().removeAll();
  AutoreleasePool::instance().clear();
  TextCache::instance().forgetTextures(backend_.get());
  // Set only after teardown(), because the exit callbacks run there may still change these values,
  // for instance by calling end(). The backend is kept.
  ending_ = false;
  animating_ = true;
  displayStats_ = false;
  interval_ = 1.0 / 60;
  contentScale_ = 1;
  settings_ = Settings{};
  frames_ = 0;
  totalTime_ = 0;
  lastDt_ = 0;
  inputTap_ = nullptr;
  statsTime_ = 0;
  statsFrames_ = 0;
}

}  // namespace engine
