/*
 * Brings the engine up for benchmarks and runs it one frame at a time on request. The constructor
 * works in a fixed order: temporary directory, log sink, backend, resource paths, view. ok_ turns
 * true only if the view is made at the end, so an early return leaves it false. After an early
 * return backend_ is still null, and frame must not be called.
 */
#include "bench/bench_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/view.h"

namespace flakbench {

namespace {

std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/flak-bench-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so it needs a writable buffer with its
  // own terminator.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return std::string(buf.data());
}

}  // namespace

BenchEngine::BenchEngine() : BenchEngine(nullptr) {}

BenchEngine::BenchEngine(std::unique_ptr<engine::Backend> (*makeBackend)(const std::string& writableDir)) {
  tempDir_ = makeTempDir();
  if (tempDir_.empty()) return;
  logLines.reserve(kKeptLogLines);
  firstMissing_.reserve(256);
  // The sink holds this, so the destructor has to unset it before the members go.
  engine::setLogSink([this](const engine::LogLine& l) {
    // A figure taken with a picture or the font missing measures a
    // different frame: such lines are counted wherever they come.
    const std::string& line = l.text;
    if (std::strncmp(l.tag, "asset.", 6) == 0) {
      // Only the first such line is kept, cut to 255 characters: a 300-character line still fits
      // the 256 reserved, so storing it allocates nothing.
      if (missingFiles_++ == 0) firstMissing_.assign(line, 0, std::min<std::size_t>(line.size(), 255));
    }
    if (logLines.size() < kKeptLogLines) logLines.push_back(line);
  });

  std::unique_ptr<engine::Backend> backend;
  if (makeBackend) {
    backend = makeBackend(tempDir_);
  } else {
    auto h = std::make_unique<engine::HeadlessBackend>(tempDir_);
    headless_ = h.get();
    backend = std::move(h);
  }
  if (!backend) return;
  // The raw pointer is taken before the move below empties the unique_ptr.
  backend_ = backend.get();
  engine::Director* director = engine::Director::getInstance();
  director->setBackend(std::move(backend));
  director->setContentScaleFactor(1.0f);

  const char* env = std::getenv("FLAK_RESOURCES");
  resourceRoot_ = env && *env ? env : FLAK_RESOURCES_DIR;
  engine::FileUtils::getInstance()->setResourceRoot(resourceRoot_);
  engine::FileUtils::getInstance()->setSearchPaths({"ipad"});

  ok_ = setUpView();
}

bool BenchEngine::setUpView() {
  engine::View* view = engine::View::createWithFrameSize("flak bench", 960, 640);
  if (!view) return false;
  view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
  engine::Director::getInstance()->setOpenGLView(view);
  return true;
}

BenchEngine::~BenchEngine() {
  // Said where the figures are read.
  if (missingFiles_)
    std::fprintf(stderr, "bench: %d log lines about missing or unreadable files, the first: %s\n",
                 missingFiles_, firstMissing_.c_str());
  // The sink goes after the director and the pool, so lines logged during teardown still have live
  // members to land in.
  engine::Director::getInstance()->reset();
  engine::AutoreleasePool::instance().clear();
  engine::setLogSink(nullptr);
  if (!tempDir_.empty()) {
    // With the error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }
}

void BenchEngine::frame(float dt) {
  engine::Director* director = engine::Director::getInstance();
  if (headless_) headless_->advanceClock(dt);
  // clear keeps the vector's capacity, so later frames can reuse it.
  events_.clear();
  backend_->pollEvents(events_);
  if (!events_.empty()) director->handleInput(events_);
  director->mainLoop(dt);
}

void BenchEngine::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

void BenchEngine::resetScene() {
  engine::Director* director = engine::Director::getInstance();
  // reset() drops the view with the scene and puts the content scale back
  // to 1 (ours too); the backend and the resource root stay.
  director->reset();
  engine::AutoreleasePool::instance().clear();
  // A failed rebuild shows up through ok().
  ok_ = setUpView();
}

}  // namespace flakbench
