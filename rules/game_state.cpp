#include "rules/game_state.h"

#include <cstdio>
#include <memory>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "engine/file_utils.h"
#include "engine/log.h"
#include "rules/clamped_sum.h"

namespace {

std::unique_ptr<GameState>& instance() {
  static std::unique_ptr<GameState> state;
  return state;
}

// One field of the file: where it lives and how wide it is (4 for the
// ints, 1 for the flags). Reading and writing walk the same list, so the
// two directions cannot drift apart.
struct FieldRef {
  void* field;
  std::size_t width;
};

template <typename F>
void forEachField(GameState& s, F&& visit) {
  const FieldRef fields[] = {
      {&s.level, 4},          {&s.score, 4},        {&s.dollars, 4},      {&s.life, 4},
      {&s.maxLifeLevel, 4},   {&s.fastCannon, 1},   {&s.doubleCannon, 1}, {&s.rocketLauncher, 1},
      {&s.fastRocket, 1},     {&s.stones, 4},       {&s.storms, 4},       {&s.shields, 4},
      {&s.restores, 4},       {&s.boughtStones, 4}, {&s.boughtStorms, 4}, {&s.boughtShields, 4},
      {&s.boughtRestores, 4}, {&s.coins, 4},
  };
  for (const FieldRef& f : fields) visit(f);
  for (int32_t& slot : s.settings) visit(FieldRef{&slot, 4});
}

// Little-endian whatever the machine is.
void putField(const FieldRef& f, unsigned char* out) {
  if (f.width == 1) {
    out[0] = *static_cast<const uint8_t*>(f.field);
    return;
  }
  const uint32_t v = static_cast<uint32_t>(*static_cast<const int32_t*>(f.field));
  out[0] = static_cast<unsigned char>(v);
  out[1] = static_cast<unsigned char>(v >> 8);
  out[2] = static_cast<unsigned char>(v >> 16);
  out[3] = static_cast<unsigned char>(v >> 24);
}

void getField(const FieldRef& f, const unsigned char* in) {
  if (f.width == 1) {
    *static_cast<uint8_t*>(f.field) = in[0];
    return;
  }
  const uint32_t v = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
  *static_cast<int32_t*>(f.field) = static_cast<int32_t>(v);
}

#if defined(__unix__) || defined(__APPLE__)
// A write may stop short (a signal, a disk that fills up half-way): go on
// from where it stopped until everything is out or it truly fails.
bool writeAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
#endif

}  // namespace

GameState* GameState::sharedGameState() {
  auto& s = instance();
  if (!s) {
    s.reset(new GameState());
    s->readData();
  }
  return s.get();
}

void GameState::purge() { instance().reset(); }

std::string GameState::profilePath() {
  return engine::FileUtils::getInstance()->getWritablePath() + "/" + kFileName;
}

// The writable directory can move while the game runs (tests move it; a
// platform may hand out another one), so it is asked for on every save, but
// the two file names are only rebuilt when it has changed.
void GameState::refreshPaths() {
  const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
  if (dir == saveDir_ && !savePath_.empty()) return;
  saveDir_ = dir;
  savePath_ = dir + "/" + kFileName;
  tempPath_ = savePath_ + ".tmp";
}

void GameState::readData() {
  const std::string path = profilePath();
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) {
    engine::log("can not open file %s", path.c_str());
    return;
  }
  // Take what the file has; a field is only filled when all of its bytes
  // are there, so a file cut short mid-field leaves that field (and every
  // later one) at its default. Bytes past the layout are ignored.
  unsigned char bytes[kFileSize];
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, fp);
  std::fclose(fp);

  std::size_t offset = 0;
  forEachField(*this, [&](const FieldRef& f) {
    if (offset + f.width <= got) getField(f, bytes + offset);
    offset += f.width;
  });
  if (got < kFileSize) engine::log("profile %s is short: %zu of %zu bytes", path.c_str(), got, kFileSize);
  engine::log("read data");
}

bool GameState::saveData() {
  unsigned char bytes[kFileSize];
  std::size_t offset = 0;
  forEachField(*this, [&](const FieldRef& f) {
    putField(f, bytes + offset);
    offset += f.width;
  });

  // Write beside the profile and swap it in, so that a crash or a full
  // disk half-way leaves the previous profile whole. There is no fsync: a
  // save runs on every kill, and the rename alone already keeps a crash of
  // the game from tearing the file (the kernel holds the written bytes and
  // the rename either happened or did not). What it gives up is only the
  // case of the whole system going down (power cut, kernel crash) within
  // seconds of a save, which may lose the latest saves; a syncing save cost
  // up to milliseconds of the frame each time.
  refreshPaths();
  const std::string& path = savePath_;
  const std::string& tmp = tempPath_;
#if defined(__unix__) || defined(__APPLE__)
  // Plain descriptors: no stdio buffer to allocate and no extra stat.
  const int fd =
      ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);  // less the umask, as fopen does
  if (fd < 0) {
    engine::log("can not create file %s", path.c_str());
    return false;
  }
  bool ok = writeAll(fd, bytes, sizeof bytes);
  ok = ::close(fd) == 0 && ok;
#else
  FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (!fp) {
    engine::log("can not create file %s", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes, 1, sizeof bytes, fp) == sizeof bytes;
  ok = std::fflush(fp) == 0 && ok;
  ok = std::fclose(fp) == 0 && ok;
#endif
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(tmp.c_str());
    engine::log("can not create file %s", path.c_str());
    return false;
  }
  engine::log("write data done");
  return true;
}

int GameState::incCoins(int n) {
  coins = addClamped(coins, n);
  saveData();
  return coins;
}

int GameState::decCoins(int n) {
  if (coins < n) return -1;
  coins = addClamped(coins, -int64_t(n));
  saveData();
  return coins;
}

bool GameState::havingProduct(int /*index*/) const { return false; }

void GameState::buyProduct(int index) {
  grantProduct(index);
  saveData();
}

bool GameState::purchaseProduct(int index, int price) {
  if (coins < price) return false;
  coins = addClamped(coins, -int64_t(price));
  grantProduct(index);
  saveData();
  return true;
}

void GameState::grantProduct(int index) {
  // Bought props per product: stones, storms, shields, restores.
  static constexpr int32_t kAdds[9][4] = {
      {0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0},    {0, 0, 0, 10},
      {5, 5, 0, 0}, {0, 0, 5, 5},  {5, 5, 5, 5},  {10, 10, 10, 10},
  };
  if (index >= 1 && index <= 8) {
    boughtStones = addClamped(boughtStones, kAdds[index][0]);
    boughtStorms = addClamped(boughtStorms, kAdds[index][1]);
    boughtShields = addClamped(boughtShields, kAdds[index][2]);
    boughtRestores = addClamped(boughtRestores, kAdds[index][3]);
  }
}
