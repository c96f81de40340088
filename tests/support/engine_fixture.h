#pragma once
// The shared test fixture: a headless engine in a fresh temporary writable
// directory, a 960x640 view with the fixed-height 960x640 design, the
// game's resources on the "ipad" search path, and every engine log line
// captured. Game-level fixtures derive from it and override resetGameState.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/types.h"

namespace flaktest {

// Where the centre of a node is on the screen.
engine::Vec2 screenCentre(const engine::Node* node);

// The first child of type T of a scene (a screen's layer), or null.
template <class T>
T* layerOf(engine::Scene* scene) {
  return engine::firstChildOfType<T>(scene);
}

// The same in the running scene.
template <class T>
T* runningLayer() {
  return layerOf<T>(engine::Director::getInstance()->getRunningScene());
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Drops game singletons; called first in SetUp and again in TearDown after
  // the director has let go of the scene.
  virtual void resetGameState() {}

  engine::HeadlessBackend& backend();
  const std::string& tempDir() const { return tempDir_; }

  // Frames of dt seconds: the backend clock advances, queued backend events
  // are delivered, then the director runs one frame.
  void runFrames(int n, float dt = 1.0f / 60);
  void runSeconds(float s);  // whole 1/60 s frames, at least s seconds

  // Touches and keys in points (origin bottom-left), delivered at once.
  void tap(engine::Vec2 pts);
  void touchDown(int id, engine::Vec2 pts);
  void touchMove(int id, engine::Vec2 pts);
  void touchUp(int id, engine::Vec2 pts);
  void pressBack();
  // A finger on the centre of a node, where it shows on the screen, then
  // one frame.
  void tapNode(const engine::Node* node);

  // Captured log lines with this tag (engine/log.h) whose text holds
  // `inText` (any text when empty): how many, and whether there is one.
  int logCount(const std::string& tag, const std::string& inText = "") const;
  bool logged(const std::string& tag, const std::string& inText = "") const {
    return logCount(tag, inText) > 0;
  }
  // How many effects were played whose resource path ends in `ending`.
  int played(const std::string& ending) const;
  // Lines that report a picture, font, sound or icon that is missing or
  // cannot be read (the "asset.*" tags).
  std::vector<std::string> missingAssetLines() const;

  std::vector<engine::LogLine> logLines;

 private:
  std::string tempDir_;
  engine::HeadlessBackend* backend_ = nullptr;  // owned by the director
};

}  // namespace flaktest
