#pragma once
// PNG files for both backends' screenshots, written so that a failure shows.
#include <string>

struct SDL_Surface;

namespace engine {

// Writes `surface` as a PNG file at `path`: encoded in memory first, then
// written and closed with every error checked, since a full disk may only
// report at the close. A failed write leaves no regular file behind (no
// 0-byte screenshot that looks made). False with the reason in `why`.
bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& why);

}  // namespace engine
