/*
 * Keeps the coins wait and a set of hint bits in a small text file with a version line at the top
 * and a checksum at the end. shared() loads the file when its path changes, and load() falls back
 * to zero values unless the whole file checks out. save() writes a second file and renames it over
 * the first, then calls the observer if that worked.
 */
#include "host/host_store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

// load() spells these two words out in its own sscanf formats, so a change here must be made there
// too.
constexpr const char* kMagic = "flak host";

// FNV-1a over the lines above the check line: finds a damaged file, no more.
unsigned checksum(const std::string& text) {
  unsigned h = 0x811c9dc5u;
  for (unsigned char c : text) h = (h ^ c) * 0x01000193u;
  return h;
}

std::string body(int version, float coinsWait, unsigned hints) {
  // Three decimals are kept, so a wait of 12.34567 is stored as 12.346. The longest finite float
  // has 39 digits before the point, which still fits.
  char text[160];
  std::snprintf(text, sizeof text, "%s %d\ncoins-wait %.3f\nhints %u\n", kMagic, version, double(coinsWait),
                hints);
  return text;
}

std::function<void()>& saveObserver() {
  static std::function<void()> observer;
  return observer;
}

}  // namespace

void HostStore::setSaveObserver(std::function<void()> observer) { saveObserver() = std::move(observer); }

HostStore& HostStore::shared() {
  static HostStore store;
  const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "/" + kFileName;
  // Compared on every call: a new writable directory replaces the values in memory with those of
  // the file there.
  if (path != store.path_) {
    store.path_ = path;
    store.load();
  }
  return store;
}

// The range test comes first because shifting by a negative or too large count is undefined.
bool HostStore::hintShown(int prop) const { return prop >= 0 && prop < kHints && (hints_ >> prop & 1u) != 0; }

void HostStore::markHintShown(int prop) {
  if (prop < 0 || prop >= kHints || hintShown(prop)) return;
  hints_ |= 1u << prop;
  // If the write fails the bit stays set in memory, and the next save writes it again.
  save();
}

void HostStore::load() {
  coinsWait_ = 0;
  hints_ = 0;
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    status_ = Status::Missing;
    engine::logDebug("host.store_new", "host: no %s yet (a new player): every reward may be offered",
                     path_.c_str());
    return;
  }
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // The check line is the last; everything above it is what it checks.
  const std::size_t check = text.rfind("check ");
  int version = 0;
  float wait = 0;
  unsigned hints = 0, sum = 0;
  char magic[16] = {};
  // Looks at just the check line and the header, so a newer file with a different body is reported
  // as Newer and not as Damaged. The npos test must come before check is used as an offset.
  const bool parsed = check != std::string::npos && text.size() < 4096 &&
                      std::sscanf(text.c_str() + check, "check %x", &sum) == 1 &&
                      std::sscanf(text.c_str(), "flak %15s %d", magic, &version) == 2 &&
                      std::strcmp(magic, "host") == 0;
  if (parsed && version > kVersion) {
    status_ = Status::Newer;
    engine::logWarning("host.store_newer",
                       "host: %s is from a newer game (version %d): every reward may be offered",
                       path_.c_str(), version);
    return;
  }
  // An older version also ends up as Damaged. The %*d skips the version without being counted,
  // hence 2 conversions.
  const bool whole =
      parsed && version == kVersion && checksum(text.substr(0, check)) == sum &&
      std::sscanf(text.c_str(), "flak host %*d\ncoins-wait %f\nhints %u\n", &wait, &hints) == 2 &&
      std::isfinite(wait) && wait >= 0;
  if (!whole) {
    status_ = Status::Damaged;
    engine::logWarning("host.store_damaged",
                       "host: %s is damaged: every reward may be offered, and it is written anew",
                       path_.c_str());
    return;
  }
  status_ = Status::Loaded;
  coinsWait_ = wait;
  // Drops bits at kHints and above; if kHints were 3, the mask would be 7.
  hints_ = hints & ((1u << kHints) - 1);
}

bool HostStore::save() {
  std::string text = body(kVersion, coinsWait_, hints_);
  char check[24];
  std::snprintf(check, sizeof check, "check %08x\n", checksum(text));
  text += check;
  const std::string temp = path_ + ".new";
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands before && so that the file is closed even after a short write; it also reports
    // errors from flushing buffered data.
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
  }
  if (!ok && !saveFailing_)
    engine::logWarning("host.store_write",
                       "host: can not write %s (%s); further failures are not logged until a save succeeds",
                       path_.c_str(), std::strerror(errno));
  saveFailing_ = !ok;
  if (ok && saveObserver()) saveObserver()();
  return ok;
}
