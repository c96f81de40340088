#include "rules/game_state.h"

#include <cstdio>
#include <memory>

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

// The writable directory of the moment; once the folder is locked, the game
// keeps to the folder it locked (see ProfileFile).
void GameState::refreshPaths() {
  file_.setLocation(engine::FileUtils::getInstance()->getWritablePath(), kFileName);
}

namespace {

// "write: No space left on device" -> "no space left on device": the
// player's few words from a save's reason.
std::string forPlayer(const std::string& why) {
  const std::size_t colon = why.rfind(": ");
  std::string words = colon == std::string::npos ? why : why.substr(colon + 2);
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = char(words[0] - 'A' + 'a');
  return words;
}

}  // namespace

void GameState::stopSaving(const char* tag, const std::string& line, const char* player) {
  engine::logWarning(tag, "%s", line.c_str());
  if (!stopped_) notSaving_ = player;
  stopped_ = true;
}

ProfileFile::Lock GameState::claimFolder() {
  // Asked once: a lock taken later would save over a profile this game
  // read while another game held it.
  if (lockTried_) return lock_;
  lockTried_ = true;
  refreshPaths();
  std::string why;
  lock_ = file_.lock(why);
  const std::string& path = file_.path();
  if (lock_ == ProfileFile::Lock::Busy)
    stopSaving("profile.busy", "profile " + path + " is in use by another game: this one does not save",
               "another game is using the data folder");
  else if (lock_ == ProfileFile::Lock::Unavailable)
    stopSaving("profile.unlocked",
               "can not lock the folder of " + path + " (" + why +
                   "): this game does not save, so that no other game saves over it",
               "the data folder cannot be locked");
  return lock_;
}

void GameState::readData() {
  // Lock, then read: a game that read first could load what a closing
  // game had not yet saved and write that back over its last save.
  claimFolder();
  const std::string& path = file_.path();
  // Take what the file has; a field is only filled when all of its bytes
  // are there, so a file cut short mid-field leaves that field (and every
  // later one) at its default. Bytes past the layout are ignored.
  unsigned char bytes[kFileSize];
  std::string why;
  std::size_t got = 0;
  const ProfileFile::Read read = file_.read(bytes, sizeof bytes, got, why);
  if (read != ProfileFile::Read::Ok) {
    // No profile yet is the normal first start: the player is told where
    // it will be, and the rule book's own line stays for the verbose log.
    // Anything else under the name (a folder, an unreadable file) is news.
    const bool missing = read == ProfileFile::Read::Missing;
    engine::logAt(missing ? engine::LogLevel::Debug : engine::LogLevel::Warning, "profile.open",
                  "can not open file %s (%s)", path.c_str(), why.c_str());
    if (missing) engine::logInfo("profile.new", "new profile at %s", path.c_str());
    // Progress is in there: the defaults must never be saved over it.
    if (read == ProfileFile::Read::Unreadable)
      stopSaving("profile.unreadable",
                 "profile " + path +
                     " is there but cannot be read: this game plays without saving, so that it is kept",
                 "the saved profile cannot be read");
    return;
  }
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
  if (stopped_) return false;
  std::string why;
  // A folder removed or re-made since it was locked may be another game's
  // by now: follow the name no further.
  if (!file_.stillBound(why)) {
    stopSaving("profile.unbound",
               "can not save to " + file_.path() + " (" + why + "): this game no longer saves",
               "the data folder was removed or replaced");
    return false;
  }
  unsigned char bytes[kFileSize];
  std::size_t offset = 0;
  forEachField(*this, [&](const FieldRef& f) {
    putField(f, bytes + offset);
    offset += f.width;
  });
  // No fsync: a battle saves in every frame with a kill, and the in-place
  // write already keeps a crash of the game from tearing the file. What
  // that gives up is only the whole system going down (power cut, kernel
  // crash) within seconds of a save, which may lose the latest saves.
  if (!file_.write(bytes, sizeof bytes, why)) {
    // Once per run of failures: a read-only disk must not add a line at
    // every save.
    if (!saveFailing_)
      engine::logWarning("save.failed",
                         "can not create file %s (%s); further failures are not logged until a save succeeds",
                         file_.path().c_str(), why.c_str());
    saveFailing_ = true;
    notSaving_ = forPlayer(why);
    return false;
  }
  saveFailing_ = false;
  notSaving_.clear();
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
