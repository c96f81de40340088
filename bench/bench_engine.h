#pragma once
// The engine for the benchmarks: the director on a HeadlessBackend (or, for
// the window benchmarks, the backend given) with a fresh temporary writable
// directory, a 960x640 view with the
// fixed-height 960x640 design, and the game's pictures from resources/ipad
// (FLAK_RESOURCES when set, else the source tree's resources/). Log lines
// are kept, not printed, so a benchmark's table stays readable; lines about
// missing or unreadable files are counted and the first one is kept.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"

namespace flakbench {

class BenchEngine {
 public:
  BenchEngine();  // headless
  // makeBackend gets the writable directory; its backend goes to the director.
  explicit BenchEngine(std::unique_ptr<engine::Backend> (*makeBackend)(const std::string& writableDir));
  ~BenchEngine();
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  bool ok() const { return ok_; }
  engine::Backend& backend() { return *backend_; }
  // nullptr unless the backend is the headless one.
  engine::HeadlessBackend* headless() { return headless_; }
  const std::string& tempDir() const { return tempDir_; }
  const std::string& resourceRoot() const { return resourceRoot_; }

  // One 1/60 s frame as the desktop program's headless loop runs it: the
  // (virtual) clock advances, backend input is delivered, the director runs a frame.
  void frame(float dt = 1.0f / 60);
  void frames(int n, float dt = 1.0f / 60);

  // Drops the running scene and the caches (between benchmark scenes).
  void resetScene();

  // The first kKeptLogLines lines the engine logged, in room made at the
  // start: a long run logs a line at every kill, and its record must not
  // grow the process it measures.
  static constexpr std::size_t kKeptLogLines = 200;
  std::vector<std::string> logLines;

 private:
  bool setUpView();
  bool ok_ = false;
  std::string tempDir_;
  std::string resourceRoot_;
  engine::Backend* backend_ = nullptr;  // owned by the director
  engine::HeadlessBackend* headless_ = nullptr;
  std::vector<engine::InputEvent> events_;
  int missingFiles_ = 0;
  std::string firstMissing_;
};

}  // namespace flakbench
