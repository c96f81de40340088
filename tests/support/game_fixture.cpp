/*
 * Gives each test fresh game singletons and direct access to the profile file in its temporary
 * directory. The purge runs through resetGameState, at both ends of a test. A profile meant to be
 * loaded has to be written before the first shared GameState call, since that call reads it.
 */
#include "tests/support/game_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "battle/fake_state.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "shell/screens.h"

namespace flaktest {

void purgeGameSingletons() {
  // The manager first: it is the one that reaches into GameState.
  GameManager::purge();
  GameState::purge();
  // The challenge battle's run fields.
  FakeState::purge();
}

void GameFixture::resetGameState() {
  purgeGameSingletons();
  // Screens leave for each other through the screen table, which the
  // application object fills in; these tests build screens without one.
  installScreens();
}

void HostedGameFixture::SetUp() {
  GameFixture::SetUp();
  engine::seedGameRand(seed_);
  hostOverride_ = std::make_unique<ScopedHostOverride>(&host);
}

void HostedGameFixture::TearDown() {
  // The override was given the address of host, so it is dropped while host still exists and
  // before the base class tears down the engine.
  hostOverride_.reset();
  GameFixture::TearDown();
}

GameState& HostedGameFixture::gs() { return *GameState::sharedGameState(); }
GameManager& HostedGameFixture::gm() { return *GameManager::sharedGameManager(); }

ProfileBytes& ProfileBytes::put32(std::size_t offset, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Lowest byte first: 258 (0x102) is stored as 2, 1, 0, 0. The unsigned copy gives negative
  // values a defined shift, and at() throws past the end, so in the initial 188 bytes 184 is the
  // last offset that fits.
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
  return *this;
}

ProfileBytes& ProfileBytes::put8(std::size_t offset, uint8_t value) {
  bytes.at(offset) = value;
  return *this;
}

int32_t ProfileBytes::get32(std::size_t offset) const {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(bytes.at(offset + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

std::string GameFixture::profilePath() const {
  return engine::FileUtils::getInstance()->getWritablePath() + "/profiledata";
}

bool GameFixture::profileExists() const { return std::ifstream(profilePath()).good(); }

void GameFixture::writeProfile(const std::vector<uint8_t>& bytes) const {
  std::ofstream out(profilePath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> GameFixture::readProfile() const {
  std::ifstream in(profilePath(), std::ios::binary);
  // A file that cannot be opened yields an empty vector, the same as an empty file.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace flaktest
