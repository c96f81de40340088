/*
 * Keeps one process-wide application pointer and one set of GL attributes, and runs the start
 * hooks in a fixed order.
 */
#include "engine/application.h"

#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() {
  if (g_app) logWarning("app.replaced", "a second Application replaces the first");
  g_app = this;
}

Application::~Application() {
  // A replaced instance destroyed late must not clear the pointer to its successor.
  if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::setGLContextAttrs(const GLContextAttrs& a) { g_attrs = a; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

bool Application::launch() {
  // Goes first so attributes set here are in place during applicationDidFinishLaunching.
  initGLContextAttrs();
  if (!applicationDidFinishLaunching()) {
    logError("app.launch_failed", "launch failed");
    return false;
  }
  return true;
}

}  // namespace engine
