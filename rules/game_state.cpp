#include "rules/game_state.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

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

namespace {
GameState::SaveObserver& saveObserver() {
  static GameState::SaveObserver observer;
  return observer;
}
}  // namespace

void GameState::setSaveObserver(SaveObserver observer) { saveObserver() = std::move(observer); }

std::string GameState::profilePath() {
  return engine::FileUtils::getInstance()->getWritablePath() + "/" + kFileName;
}

// The writable directory can move while the game runs (tests move it; a
// platform may hand out another one), so it is asked for on every save; the
// file's names are only rebuilt when it has changed.
void GameState::refreshPaths() {
  file_.setLocation(engine::FileUtils::getInstance()->getWritablePath(), kFileName);
}

ProfileFile::Lock GameState::claimFolder() {
  refreshPaths();
  const ProfileFile::Lock l = file_.lock();
  if (l == ProfileFile::Lock::Busy && !busyLogged_) {
    engine::logWarning("profile.busy", "profile %s is in use by another game: this one does not save",
                       file_.path().c_str());
    busyLogged_ = true;
  }
  if (l != ProfileFile::Lock::Busy) busyLogged_ = false;
  return l;
}

void GameState::readData() {
  refreshPaths();
  const std::string& path = file_.path();
  // Take what the file has; a field is only filled when all of its bytes
  // are there, so a file cut short mid-field leaves that field (and every
  // later one) at its default. Bytes past the layout are ignored.
  unsigned char bytes[kFileSize];
  std::string why;
  const long read = file_.read(bytes, sizeof bytes, why);
  if (read < 0) {
    // No profile yet is the normal first start: the player is told where
    // it will be, and the rule book's own line stays for the verbose log.
    // Anything else under the name (a folder, an unreadable file) is news.
    std::error_code ec;
    const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    engine::logAt(missing ? engine::LogLevel::Debug : engine::LogLevel::Warning, "profile.open",
                  "can not open file %s (%s)", path.c_str(), why.c_str());
    if (missing) engine::logInfo("profile.new", "new profile at %s", path.c_str());
    return;
  }
  const std::size_t got = static_cast<std::size_t>(read);
  std::size_t offset = 0;
  forEachField(*this, [&](const FieldRef& f) {
    if (offset + f.width <= got) getField(f, bytes + offset);
    offset += f.width;
  });
  if (got < kFileSize)
    engine::logWarning("profile.short", "profile %s is short: %zu of %zu bytes", path.c_str(), got,
                       kFileSize);
  engine::logDebug("profile.read", "read data");
  engine::logInfo("profile.path", "profile: %s", path.c_str());
}

bool GameState::saveData() {
  unsigned char bytes[kFileSize];
  std::size_t offset = 0;
  forEachField(*this, [&](const FieldRef& f) {
    putField(f, bytes + offset);
    offset += f.width;
  });
  // No fsync: a save runs on every kill, and the in-place write already
  // keeps a crash of the game from tearing the file. What that gives up is
  // only the whole system going down (power cut, kernel crash) within
  // seconds of a save, which may lose the latest saves.
  if (claimFolder() == ProfileFile::Lock::Busy) return false;
  std::string why;
  if (!file_.write(bytes, sizeof bytes, why)) {
    // Once per run of failures: a read-only disk must not add a line at
    // every kill.
    if (!saveFailing_)
      engine::logWarning("save.failed",
                         "can not create file %s (%s); further failures are not logged until a save succeeds",
                         file_.path().c_str(), why.c_str());
    saveFailing_ = true;
    return false;
  }
  saveFailing_ = false;
  engine::logDebug("save.done", "write data done");
  if (const SaveObserver& watch = saveObserver()) watch(*this);
  return true;
}

int GameState::incCoins(int n) {
  coins = addClamped(coins, n);
  saveAndGoOn();
  return coins;
}

int GameState::decCoins(int n) {
  if (coins < n) return -1;
  coins = addClamped(coins, -int64_t(n));
  saveAndGoOn();
  return coins;
}

bool GameState::havingProduct(int /*index*/) const { return false; }

void GameState::buyProduct(int index) {
  grantProduct(index);
  saveAndGoOn();
}

bool GameState::purchaseProduct(int index, int price) {
  if (coins < price) return false;
  coins = addClamped(coins, -int64_t(price));
  grantProduct(index);
  saveAndGoOn();
  return true;
}

std::array<int32_t, 4> GameState::productProps(int index) {
  // Bought props per product: stones, storms, shields, restores.
  static constexpr std::array<int32_t, 4> kAdds[9] = {
      {0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0},    {0, 0, 0, 10},
      {5, 5, 0, 0}, {0, 0, 5, 5},  {5, 5, 5, 5},  {10, 10, 10, 10},
  };
  return index >= 1 && index <= 8 ? kAdds[index] : kAdds[0];
}

void GameState::grantProduct(int index) {
  const std::array<int32_t, 4> adds = productProps(index);
  boughtStones = addClamped(boughtStones, adds[0]);
  boughtStorms = addClamped(boughtStorms, adds[1]);
  boughtShields = addClamped(boughtShields, adds[2]);
  boughtRestores = addClamped(boughtRestores, adds[3]);
}
