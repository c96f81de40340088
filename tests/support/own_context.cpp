/*
 * Leads the context's captureless lookups to the one live OwnContext through gCurrent.
 */
#include "tests/support/own_context.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/director.h"

namespace flaktest {

namespace {
OwnContext* gCurrent = nullptr;
}  // namespace

OwnContext::OwnContext() {
  EXPECT_EQ(gCurrent, nullptr) << "one OwnContext at a time";
  gCurrent = this;
  // Built after gCurrent is set, because the lookups handed to the manager dereference it.
  manager_.emplace(context());
}

OwnContext::~OwnContext() {
  // Destroyed while gCurrent is still set, so its context can still reach state_.
  manager_.reset();
  gCurrent = nullptr;
}

GameContext OwnContext::context() const {
  GameContext c;
  c.getManager = [] { return static_cast<GameManager*>(&*gCurrent->manager_); };
  c.getState = [] { return static_cast<GameState*>(&gCurrent->state_); };
  c.getAudio = &engine::Audio::getInstance;
  c.getDirector = &engine::Director::getInstance;
  c.geneAD = [](int code) {
    gCurrent->adRequests.push_back(code);
    return gCurrent->adAnswer;
  };
  return c;
}

}  // namespace flaktest
