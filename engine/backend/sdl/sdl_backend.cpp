/*
 * Creates the window backend behind the Backend interface, so callers of these factories need not
 * know the SdlWindowBackend class.
 */
#include "engine/backend/sdl/sdl_backend.h"

#include "engine/backend/sdl/sdl_window_backend.h"

namespace engine {

std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir) {
  return std::make_unique<SdlWindowBackend>(writableDir);
}

std::unique_ptr<Backend> createSdlBackend(const std::string& writableDir, const Settings& settings) {
  return std::make_unique<SdlWindowBackend>(writableDir, settings);
}

}  // namespace engine
