#pragma once
// Small helpers for the engine's own tests: pictures made on the spot in the
// test's temporary directory, and a resource root pointed there.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/file_utils.h"
#include "engine/types.h"

namespace flaktest {

// Writes dir/rel (making folders) as a w x h PNG coloured by fn(x, y), y from
// the top row.
inline std::string writePicture(const std::string& dir, const std::string& rel, int w, int h,
                                const std::function<engine::Color4B(int, int)>& fn) {
  std::filesystem::path p = std::filesystem::path(dir) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::vector<engine::Color4B> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = fn(x, y);
  if (!engine::HeadlessBackend::writePNG(p.string(), w, h, px)) return "";
  return p.string();
}

inline std::string writePicture(const std::string& dir, const std::string& rel, int w, int h,
                                engine::Color4B c) {
  return writePicture(dir, rel, w, h, [c](int, int) { return c; });
}

// A decoded frame with pixel access in frame pixels (origin top-left).
struct Picture {
  int w = 0, h = 0;
  std::vector<engine::Color4B> px;
  bool load(const std::string& path) { return engine::HeadlessBackend::readPNG(path, w, h, px); }
  engine::Color4B at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  // Pixel under a design point (origin bottom-left) at pixel scale k.
  engine::Color4B atPoint(float xPts, float yPts, float k = 1.0f) const {
    return at(int(xPts * k), int(float(h) - yPts * k));
  }
};

// Points the engine's resource root at a directory for one test.
class ScopedResourceRoot {
 public:
  explicit ScopedResourceRoot(const std::string& dir)
      : oldRoot_(engine::FileUtils::getInstance()->getResourceRoot()) {
    engine::FileUtils::getInstance()->setResourceRoot(dir);
  }
  ~ScopedResourceRoot() { engine::FileUtils::getInstance()->setResourceRoot(oldRoot_); }
  ScopedResourceRoot(const ScopedResourceRoot&) = delete;
  ScopedResourceRoot& operator=(const ScopedResourceRoot&) = delete;

 private:
  std::string oldRoot_;
};

}  // namespace flaktest
