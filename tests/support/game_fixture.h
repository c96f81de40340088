#pragma once
// GameFixture: the engine fixture plus the game's shared state. Each test
// starts with no GameState / GameManager, so the first shared…() call
// reads the profile of the test's own temporary writable directory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "host/host_bridge.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scripted_host.h"

class GameManager;
class GameState;

namespace flaktest {

// Drops every game singleton so that the next use re-creates it (and
// GameState re-reads the profile). Safe to call when none exists.
void purgeGameSingletons();

// A profile file image built by hand at the offsets the format fixes.
struct ProfileBytes {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(188, 0);
  ProfileBytes& put32(std::size_t offset, int32_t value);
  ProfileBytes& put8(std::size_t offset, uint8_t value);
  int32_t get32(std::size_t offset) const;
};

class GameFixture : public EngineFixture {
 protected:
  void resetGameState() override;

  std::string profilePath() const;
  bool profileExists() const;
  void writeProfile(const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> readProfile() const;
};

// A game fixture whose host is a ScriptedHost (yes to everything until a
// test says otherwise) and whose engine::gameRand() starts from the fixture's seed.
class HostedGameFixture : public GameFixture {
 protected:
  explicit HostedGameFixture(unsigned seed) : seed_(seed) {}
  void SetUp() override;
  void TearDown() override;

  GameState& gs();
  GameManager& gm();

  ScriptedHost host;

 private:
  unsigned seed_;
  std::unique_ptr<ScopedHostOverride> hostOverride_;
};

}  // namespace flaktest
