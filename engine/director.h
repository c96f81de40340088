#pragma once
// The director: the running scene, scene replacement through a fade, the
// frame loop, the event dispatcher, the view and the backend.
//
// Scene replacement through a fade of d seconds: the old scene fades to
// black over d/2, the new one fades in over d/2, input is ignored meanwhile,
// and the old scene is released at the end (its destructors run then; its
// freed pages go back to the system, engine/heap.h).
#include <functional>
#include <memory>
#include <vector>

#include "engine/backend.h"
#include "engine/event.h"
#include "engine/menu_focus.h"
#include "engine/render.h"
#include "engine/settings.h"
#include "engine/view.h"

namespace engine {

class Label;
class Scene;
class Scheduler;

class Director {
 public:
  // Never null. Inline: much of a frame asks for it (each label's draw, the
  // actions, the battle's steps).
  static Director* getInstance() {
    static Director instance;
    return &instance;
  }
  ~Director();

  // The backend the engine draws and plays through; the director owns it.
  void setBackend(std::unique_ptr<Backend> backend);
  Backend* getBackend() const { return backend_.get(); }
  // The host program's configuration (window size for View::create, ...);
  // defaults until set, and again after reset().
  void setSettings(const Settings& settings) { settings_ = settings; }
  const Settings& settings() const { return settings_; }

  // Retains. A view of another visible size than the last one's is a
  // resize: the scenes are told as by viewResized.
  void setOpenGLView(View* view);
  View* getOpenGLView() const { return view_; }
  Size getWinSize() const;  // visible size in points
  Size getVisibleSize() const { return getWinSize(); }
  float getContentScaleFactor() const { return contentScale_; }
  void setContentScaleFactor(float f) { contentScale_ = f; }

  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);                      // at once
  void replaceScene(Scene* scene, float fadeDuration);  // through black
  Scene* getRunningScene() const { return running_; }
  // The view's visible size changed (View calls this; a view that is not
  // ours is ignored): onFrameResize(new size) walks the running scene and,
  // during a fade, the incoming scene as well (built at the old size, not
  // yet entered), in this call, so the next frame draws the new layout.
  // The outgoing scene of a fade past its black middle is no longer drawn
  // and is not told. May be called from input handling or a timer; not
  // from inside a node's own onFrameResize.
  void viewResized(View* view);
  bool isInTransition() const { return transition_.active; }
  void end();  // the application ends after this frame
  bool isEnding() const { return ending_; }
  // For a host that cannot end (a web page): the end asked for is set
  // aside and frames run again.
  void carryOnAfterEnd() { ending_ = false; }

  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }

  // One frame: input already dispatched; timers, actions, transition, draw
  // list, backend render, then the release pool is drained. Does nothing
  // but drain the pool while the animation is stopped.
  void mainLoop(float dt);
  // Feeds backend input events (pixels) to the dispatcher and life cycle.
  void handleInput(const std::vector<InputEvent>& events);
  // Convenience for tests: touches and keys in points.
  void injectTouchBegan(int id, Vec2 pts);
  void injectTouchMoved(int id, Vec2 pts);
  void injectTouchEnded(int id, Vec2 pts);
  void injectTouchCancelled(int id, Vec2 pts);
  void injectKey(KeyCode key, bool pressed);
  // A key the host itself produces (not the player): the same as injectKey
  // but unseen by the input tap, since a replay's host produces it again.
  void injectHostKey(KeyCode key, bool pressed);
  // Sees every touch (x, y in points) and key the director is handed, from
  // the backend or injected, and every window event handleInput is handed
  // (a resize in pixels, background, foreground; not Quit), before anything
  // filters it: feeding the same ones at the same frame gives the same game
  // (a recording). Empty: none.
  using InputTap = std::function<void(const InputEvent& inPoints)>;
  void setInputTap(InputTap tap) { inputTap_ = std::move(tap); }

  // The keyboard's focus on the running scene's buttons (engine/menu_focus.h).
  MenuFocus& menuFocus() { return focus_; }
  // The pointer's look over the window (the backend's; none headless).
  void setCursor(Cursor cursor);

  EventDispatcher* getEventDispatcher() { return &dispatcher_; }  // never null
  const DrawList& lastDrawList() const { return drawList_; }
  unsigned long getFrameCount() const { return frames_; }
  double getTotalTime() const { return totalTime_; }  // seconds of frames run
  float getDeltaTime() const { return lastDt_; }

  // Drops the scene, listeners and caches; used between tests.
  void reset();

 private:
  // Nodes reach the scheduler (engine/scheduler.h) for their timers and actions.
  friend class Node;
  Scheduler& scheduler();
  Director();
  void drawStats(Renderer& r);
  void stepTransition(float dt);
  void finishTransition();
  void touchEvent(InputEvent::Type type, int id, Vec2 pts);
  // Several fingers in the same phase at once (ids distinct, points).
  void touchBatch(InputEvent::Type type, const int* ids, const Vec2* pts, size_t n);
  void cancelAllTouches();
  // Every key the listeners saw go down and not yet up goes up now (the
  // window lost the keyboard): no key stays held.
  void releaseHeldKeys();
  void teardown();
  std::unique_ptr<Backend> backend_;
  View* view_ = nullptr;
  Settings settings_;
  float contentScale_ = 1;
  Scene* running_ = nullptr;
  struct Transition {
    bool active = false;
    Scene* next = nullptr;
    float duration = 0, elapsed = 0;
    bool swapped = false;
    Scene* old = nullptr;  // the outgoing scene once swapped, until the end
  } transition_;
  bool cancelTouches_ = false;  // touches down when a fade starts get cancelled
  bool ending_ = false;
  bool animating_ = true;
  bool displayStats_ = false;
  double interval_ = 1.0 / 60;
  DrawList drawList_;
  EventDispatcher dispatcher_;
  unsigned long frames_ = 0;
  double totalTime_ = 0;
  float lastDt_ = 0;
  std::vector<Touch> touches_;              // fixed slots, never reallocated
  std::vector<unsigned char> touchActive_;  // which slots hold a finger
  std::vector<Touch*> touchArg_;            // one-touch argument buffer
  Label* statsLabel_ = nullptr;
  double statsTime_ = 0;
  unsigned statsFrames_ = 0;
  std::unique_ptr<Scheduler> scheduler_;
  InputTap inputTap_;
  MenuFocus focus_;
  std::vector<KeyCode> heldKeys_;         // pressed, as the listeners saw them
  std::vector<KeyCode> releasedByFocus_;  // let go by releaseHeldKeys, still down
  bool hasCursor_ = false;
  Cursor cursor_ = Cursor::Arrow;
};

}  // namespace engine
