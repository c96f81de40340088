/*
 * Builds a headless engine around a test and takes it down again. SetUp fills engine singletons
 * that outlive the fixture, so TearDown has to empty them or one test's scene, textures and log
 * sink would reach the next. In between, a test steps time by hand: runFrames moves the backend
 * clock and the director by the same dt. Touches and keys go straight to the director, while the
 * captured log lines and the backend's list of played effects feed the counting helpers.
 */
#include "tests/support/engine_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/view.h"

namespace flaktest {

namespace {

std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/flak-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp fills in the X's in place, so it needs a writable, NUL-terminated copy. On failure the
  // empty string trips the assertion in SetUp.
  if (!mkdtemp(buf.data())) return "";
  return std::string(buf.data());
}

}  // namespace

engine::Vec2 screenCentre(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(0.5f * s.width, 0.5f * s.height));
}

void EngineFixture::SetUp() {
  resetGameState();
  tempDir_ = makeTempDir();
  ASSERT_FALSE(tempDir_.empty()) << "cannot make a temporary directory";

  logLines.clear();
  engine::setLogSink([this](const engine::LogLine& line) { logLines.push_back(line); });

  auto backend = std::make_unique<engine::HeadlessBackend>(tempDir_);
  // Taken before the move below, which leaves the unique_ptr null.
  backend_ = backend.get();
  engine::Director* director = engine::Director::getInstance();
  director->setBackend(std::move(backend));
  director->setContentScaleFactor(1.0f);

  engine::FileUtils::getInstance()->setResourceRoot(FLAK_RESOURCES_DIR);
  engine::FileUtils::getInstance()->setSearchPaths({"ipad"});

  engine::View* view = engine::View::createWithFrameSize("flak", 960, 640);
  ASSERT_NE(view, nullptr);
  view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
  director->setOpenGLView(view);

  engine::Audio* audio = engine::Audio::getInstance();
  audio->stopBackgroundMusic();
  audio->setEffectsVolume(1.0f);
  audio->setBackgroundMusicVolume(1.0f);
}

void EngineFixture::TearDown() {
  engine::Director::getInstance()->reset();
  resetGameState();
  engine::TextureCache::instance().removeAll();
  engine::SpriteFrameCache::instance().removeAll();
  engine::AutoreleasePool::instance().clear();
  // The sink's lambda holds this fixture's address, so it must be gone before the fixture is.
  engine::setLogSink(nullptr);
  backend_ = nullptr;
  if (!tempDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }
}

engine::HeadlessBackend& EngineFixture::backend() { return *backend_; }

void EngineFixture::runFrames(int n, float dt) {
  engine::Director* director = engine::Director::getInstance();
  std::vector<engine::InputEvent> events;
  for (int i = 0; i < n; ++i) {
    backend_->advanceClock(dt);
    events.clear();
    // Polled after the clock has moved and handled before mainLoop, so input reaches the director
    // ahead of the frame it belongs to.
    backend_->pollEvents(events);
    if (!events.empty()) director->handleInput(events);
    director->mainLoop(dt);
  }
}

void EngineFixture::runSeconds(float s) {
  const float dt = 1.0f / 60;
  // The small subtraction absorbs float error before rounding up: 0.5 s is 30 frames, and a
  // quotient a hair above 30 would otherwise run 31. A real fraction still counts: 0.51 s is 30.6
  // frames and runs 31.
  runFrames(int(std::ceil(s / dt - 1e-4f)), dt);
}

void EngineFixture::tap(engine::Vec2 pts) {
  touchDown(0, pts);
  touchUp(0, pts);
}

void EngineFixture::touchDown(int id, engine::Vec2 pts) {
  engine::Director::getInstance()->injectTouchBegan(id, pts);
}
void EngineFixture::touchMove(int id, engine::Vec2 pts) {
  engine::Director::getInstance()->injectTouchMoved(id, pts);
}
void EngineFixture::touchUp(int id, engine::Vec2 pts) {
  engine::Director::getInstance()->injectTouchEnded(id, pts);
}

void EngineFixture::pressBack() {
  engine::Director::getInstance()->injectKey(engine::KeyCode::BACK, true);
  engine::Director::getInstance()->injectKey(engine::KeyCode::BACK, false);
}

void EngineFixture::tapNode(const engine::Node* node) {
  ASSERT_NE(node, nullptr);
  tap(screenCentre(node));
  runFrames(1);
}

int EngineFixture::played(const std::string& ending) const {
  int n = 0;
  for (size_t i = 0; i < backend_->effectsPlayed.size(); ++i) {
    const std::string& e = backend_->effectsPlayed[i];
    // The size test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the ending.
    if (e.size() >= ending.size() && e.compare(e.size() - ending.size(), ending.size(), ending) == 0) ++n;
  }
  return n;
}

int EngineFixture::logCount(const std::string& tag, const std::string& inText) const {
  int n = 0;
  // Each match adds 1; an empty inText is found at position 0 of any text.
  for (const engine::LogLine& l : logLines) n += l.tag == tag && l.text.find(inText) != std::string::npos;
  return n;
}

std::vector<std::string> EngineFixture::missingAssetLines() const {
  std::vector<std::string> out;
  for (const engine::LogLine& l : logLines)
    if (std::string_view(l.tag).starts_with("asset.")) out.push_back(l.text);
  return out;
}

}  // namespace flaktest
