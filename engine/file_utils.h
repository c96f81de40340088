#pragma once
// Resource lookup and the writable directory. A name is looked up in each
// search path under the resource root, then in the root itself (so
// "fonts/space.ttf" and "audio/click.mp3" are found beside the picture
// folders). The resource root is the one given to setResourceRoot; until
// one is given (or after an empty one) it is $FLAK_RESOURCES, else
// "resources" in the working directory.
#include <string>
#include <vector>

#include "engine/backend.h"

namespace engine {

class FileUtils {
 public:
  static FileUtils* getInstance();
  void setResourceRoot(const std::string& dir);
  const std::string& getResourceRoot() const { return root_; }
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
  // Full path, or "" when the file exists nowhere.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  // The application's writable directory, no trailing slash (backend's).
  std::string getWritablePath() const;

 private:
  std::string root_;
  std::vector<std::string> searchPaths_;
};

// The device language, from the backend.
LanguageType getCurrentLanguage();
// Milliseconds of engine time (the director's clock; virtual when headless).
long long getTickMilliseconds();

}  // namespace engine
