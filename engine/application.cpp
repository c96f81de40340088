#include "engine/application.h"

#include <algorithm>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
// A frame longer than this (a stall, a debugger stop) counts as this long,
// so the game does not leap ahead afterwards.
constexpr double kMaxFrameDt = 0.25;
}  // namespace

Application::Application() {
  if (g_app) logWarning("app.replaced", "a second Application replaces the first");
  g_app = this;
}

Application::~Application() {
  if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::setGLContextAttrs(const GLContextAttrs& a) { g_attrs = a; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

bool Application::launch() {
  initGLContextAttrs();
  if (!applicationDidFinishLaunching()) {
    logError("app.launch_failed", "launch failed");
    return false;
  }
  return true;
}

int Application::run(unsigned long maxFrames) {
  Director* d = Director::getInstance();
  if (!d->getBackend()) {
    logError("app.no_backend", "run: no backend");
    return 1;
  }
  if (!launch()) return 1;
  Backend* b = d->getBackend();
  if (!b) {
    logError("app.no_backend", "run: the backend went away during launch");
    return 1;
  }
  std::vector<InputEvent> events;
  events.reserve(64);
  double last = b->now();
  double next = last;
  unsigned long frames = 0;
  while (!d->isEnding() && b->windowOpen()) {
    const double interval = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : 1.0 / 60;
    next += interval;
    // Fell far behind (a slow frame, a stop in a debugger): start afresh
    // instead of rushing through the missed frames.
    if (b->now() > next + interval) next = b->now();
    b->waitUntil(next);

    events.clear();
    b->pollEvents(events);
    d->handleInput(events);
    if (d->isEnding()) break;

    const double now = b->now();
    const double dt = std::clamp(now - last, 0.0, kMaxFrameDt);
    last = now;
    // While stopped (in the background) this only drains the pool.
    d->mainLoop(d->isAnimating() ? static_cast<float>(dt) : 0.0f);
    ++frames;
    if (maxFrames && frames >= maxFrames) break;
  }
  return 0;
}

}  // namespace engine
