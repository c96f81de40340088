#pragma once
// Resource lookup and the writable directory. A name is looked up in each
// search path under the resource root, then in the root itself (so
// "fonts/space.ttf" and "audio/click.mp3" are found beside the picture
// folders). The resource root is the one given to setResourceRoot; until
// one is given (or after an empty one) it is $FLAK_RESOURCES, else
// "resources" in the working directory.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend.h"

namespace engine {

class FileUtils {
 public:
  static FileUtils* getInstance();  // never null
  void setResourceRoot(const std::string& dir);
  const std::string& getResourceRoot() const { return root_; }
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
  // Full path, or "" when the file exists nowhere. Names that were found
  // are remembered (every sprite, sound and label asks, most of them for
  // the same few names), so a repeated name costs one hash lookup and
  // neither a disk check nor an allocation. The reference stays valid until
  // the next setSearchPaths or setResourceRoot. Misses are not remembered:
  // a file that appears later is found on the next call.
  const std::string& fullPathForFilename(std::string_view name) const;
  bool isFileExist(std::string_view name) const;
  // The application's writable directory, no trailing slash (backend's).
  // The game asks at every save: the answer is kept and only copied again
  // when the backend's changes. Valid until the next call.
  const std::string& getWritablePath() const;

 private:
  mutable std::string writable_;
  // Looks a name up on the disk (no cache); "" when missing.
  std::string findOnDisk(std::string_view name) const;

  // Lets the cache be searched with a string_view without making a string.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  std::string root_;
  std::vector<std::string> searchPaths_;
  // name -> full path, for names that were found. Game thread only.
  mutable std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> found_;
};

// The device language, from the backend.
LanguageType getCurrentLanguage();
// Milliseconds of engine time (the director's clock; virtual when headless).
long long getTickMilliseconds();

}  // namespace engine
