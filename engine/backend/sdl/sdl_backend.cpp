/*
 * Makes window backends and lets the host send the app to the background or back, by queuing the
 * matching app event and using gAway to have the keepAway filter drop the window's own signs of
 * return in between.
 */
#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include "engine/backend/sdl/sdl_window_backend.h"

namespace engine {

std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir) {
  return std::make_unique<SdlWindowBackend>(writableDir);
}

std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir, const Settings& settings) {
  return std::make_unique<SdlWindowBackend>(writableDir, settings);
}

namespace {
bool gAway = false;

// While away, the window showing again does not bring the game back.
// Everything else passes.
int keepAway(void*, SDL_Event* e) {
  if (!gAway) return 1;
  if (e->type == SDL_APP_DIDENTERFOREGROUND) return 0;
  if (e->type == SDL_WINDOWEVENT &&
      (e->window.event == SDL_WINDOWEVENT_SHOWN || e->window.event == SDL_WINDOWEVENT_RESTORED ||
       e->window.event == SDL_WINDOWEVENT_MAXIMIZED))
    return 0;
  return 1;
}
}  // namespace

void setSdlAppAway(bool away) {
  if (away == gAway) return;
  SDL_SetEventFilter(keepAway, nullptr);
  // Set before the push, because SDL_PushEvent runs the filter too: with gAway still true, the
  // foreground event would be dropped.
  gAway = away;
  SDL_Event e{};
  e.type = away ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
  SDL_PushEvent(&e);
}

}  // namespace engine
