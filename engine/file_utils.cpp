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

std::string join(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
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
// Either change can point a name at another file, so the remembered paths go.
void FileUtils::setResourceRoot(const std::string& dir) {
  root_ = dir.empty() ? rootFromEnvironment("resources") : dir;
  found_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_ = paths;
  found_.clear();
}

std::string FileUtils::findOnDisk(std::string_view name) const {
  if (name.front() == '/') {
    std::string p(name);
    return isRegularFile(p) ? p : std::string();
  }
  for (const std::string& sp : searchPaths_) {
    std::string p = join(join(root_, sp), name);
    if (isRegularFile(p)) return p;
  }
  std::string p = join(root_, name);
  if (isRegularFile(p)) return p;
  return {};
}

const std::string& FileUtils::fullPathForFilename(std::string_view name) const {
  static const std::string missing;
  if (name.empty()) return missing;
  if (auto it = found_.find(name); it != found_.end()) return it->second;
  std::string path = findOnDisk(name);
  if (path.empty()) return missing;
  return found_.emplace(std::string(name), std::move(path)).first->second;
}

bool FileUtils::isFileExist(std::string_view name) const { return !fullPathForFilename(name).empty(); }

const std::string& FileUtils::getWritablePath() const {
  Backend* b = Director::getInstance()->getBackend();
  std::string_view dir = b ? std::string_view(b->writableDir()) : std::string_view();
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  if (dir != writable_) writable_.assign(dir);
  return writable_;
}

LanguageType getCurrentLanguage() {
  Backend* b = Director::getInstance()->getBackend();
  return b ? b->language() : LanguageType::ENGLISH;
}

long long getTickMilliseconds() {
  return static_cast<long long>(Director::getInstance()->getTotalTime() * 1000.0);
}

}  // namespace engine
