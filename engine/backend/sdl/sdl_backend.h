#pragma once
// The SDL backend: a real window (accelerated renderer, software fallback),
// textures from PNG in a shared atlas, TTF text, SDL_mixer audio, the mouse
// as one touch, real multi-touch, Escape/Backspace as the back key, and
// window minimise/restore as background/foreground.
#include <memory>
#include <string>

#include "engine/backend.h"

namespace engine {

std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir);

}  // namespace engine
