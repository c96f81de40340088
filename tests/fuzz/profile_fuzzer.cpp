// Profile loader under libFuzzer: any bytes of any length as "profiledata".
// The loader must take exactly the fields whose bytes are all present (the
// rest keep their defaults), the save that follows must write the 188-byte
// layout, and loading that file again must give the same values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "rules/game_state.h"

namespace {

std::string gDir;

// Every saved value in file order: 18 fields, then the 32 settings slots.
std::vector<int64_t> fields(const GameState& s) {
  std::vector<int64_t> v = {
      s.level,        s.score,          s.dollars,      s.life,          s.maxLifeLevel,   s.fastCannon,
      s.doubleCannon, s.rocketLauncher, s.fastRocket,   s.stones,        s.storms,         s.shields,
      s.restores,     s.boughtStones,   s.boughtStorms, s.boughtShields, s.boughtRestores, s.coins};
  for (int32_t slot : s.settings) v.push_back(slot);
  return v;
}

// What each field must hold after loading `data`: the little-endian value
// when all its bytes are there, otherwise its default.
std::vector<int64_t> expected(const uint8_t* data, std::size_t size) {
  static const int64_t defaults[18] = {1, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int64_t> v;
  std::size_t offset = 0;
  for (int i = 0; i < 50; ++i) {
    const std::size_t width = (i >= 5 && i <= 8) ? 1 : 4;
    const int64_t byDefault = i < 18 ? defaults[i] : -1;
    if (offset + width > size) {
      v.push_back(byDefault);
    } else if (width == 1) {
      v.push_back(data[offset]);
    } else {
      const uint32_t u = uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 |
                         uint32_t(data[offset + 2]) << 16 | uint32_t(data[offset + 3]) << 24;
      v.push_back(static_cast<int32_t>(u));
    }
    offset += width;
  }
  return v;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "profile_fuzzer: %s\n", what);
  std::abort();
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/flak-fuzz-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return 1;
  gDir = buf.data();
  // The log lines of every load and save would drown the fuzzer's own.
  engine::setLogSink([](const engine::LogLine&) {});
  engine::Director::getInstance()->setBackend(std::make_unique<engine::HeadlessBackend>(gDir));
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = GameState::profilePath();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    check(bool(f), "cannot write the input profile");
  }

  GameState::purge();
  const std::vector<int64_t> loaded = fields(*GameState::sharedGameState());
  check(loaded == expected(data, size), "loaded values differ from the bytes of the file");

  check(GameState::sharedGameState()->save(), "save failed");
  const std::vector<uint8_t> saved = readFile(path);
  check(saved.size() == GameState::kFileSize, "saved profile is not 188 bytes");
  if (size >= GameState::kFileSize) {
    check(std::equal(saved.begin(), saved.end(), data), "a whole profile did not save back byte for byte");
  }

  GameState::purge();
  check(fields(*GameState::sharedGameState()) == loaded, "reloaded values differ from the loaded ones");
  GameState::purge();
  return 0;
}
