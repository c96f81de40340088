#pragma once
// The SDL backend: a real window (accelerated renderer, software fallback),
// textures from PNG in a shared atlas, TTF text, SDL_mixer audio, the mouse
// as one touch, real multi-touch, Escape/Backspace as the back key, and
// window minimise/restore as background/foreground.
#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/settings.h"

namespace engine {

// With the settings from the environment (settingsFromEnvironment), or the
// ones given.
std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir);
std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir, const Settings& settings);

// The host's word that the app is away (a phone held upright on the web)
// or back: the game goes to the background and comes back as with a
// hidden window, and while away a window shown again does not bring it
// back. Call from the main thread, between frames.
void setSdlAppAway(bool away);

// The language an SDL backend made with Settings::language = forced plays
// in ("zh", "en", or "" for the system's own), before one is made: the web
// page asks it to fetch only that language's pictures.
LanguageType sdlLanguage(const std::string& forced);

}  // namespace engine
