#include "engine/file_utils.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/director.h"

namespace engine {

namespace {

// $FLAK_RESOURCES is the root until someone names one, so that an installed
// or relocated binary can be pointed at its pictures without a rebuild.
std::string rootFromEnvironment(const std::string& fallback) {
  const char* env = std::getenv("FLAK_RESOURCES");
  if (env && *env) return env;
  return fallback;
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  static FileUtils fu;
  static const bool rooted = [] {
    fu.root_ = rootFromEnvironment("resources");
    return true;
  }();
  (void)rooted;
  return &fu;
}

// An explicit root wins (tests point it at their own folders); an empty one
// goes back to the default.
void FileUtils::setResourceRoot(const std::string& dir) {
  root_ = dir.empty() ? rootFromEnvironment("resources") : dir;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  if (name.front() == '/') return isRegularFile(name) ? name : "";
  for (const std::string& sp : searchPaths_) {
    std::string p = join(join(root_, sp), name);
    if (isRegularFile(p)) return p;
  }
  std::string p = join(root_, name);
  if (isRegularFile(p)) return p;
  return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getWritablePath() const {
  Backend* b = Director::getInstance()->getBackend();
  if (!b) return "";
  std::string dir = b->writableDir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

LanguageType getCurrentLanguage() {
  Backend* b = Director::getInstance()->getBackend();
  return b ? b->language() : LanguageType::ENGLISH;
}

long long getTickMilliseconds() {
  return static_cast<long long>(Director::getInstance()->getTotalTime() * 1000.0);
}

}  // namespace engine
