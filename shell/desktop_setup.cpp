/*
 * Picks the profile folder, creates it and looks for the game's resources, using plain POSIX
 * calls. The functions share no state and report trouble through the caller's error string. The
 * desktop's main passes the result of chooseDataDir() to prepareDataDir(), and stops if either
 * fails.
 */
#include "shell/desktop_setup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Null counts as not absolute, so unset variables need no check of their own.
bool absolute(const char* p) { return p && p[0] == '/'; }

}  // namespace

std::string chooseDataDir(const std::string& given, const char* xdgDataHome, const char* home,
                          std::string& error) {
  if (!given.empty()) return given;
  if (absolute(xdgDataHome)) return std::string(xdgDataHome) + "/flak";
  std::string base;
  if (absolute(home)) {
    base = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && absolute(pw->pw_dir)) {
    base = pw->pw_dir;
  } else {
    error = "no home folder to keep the profile in (HOME is unset or relative): pass --data-dir DIR";
    return {};
  }
  return base + "/.local/share/flak";
}

bool prepareDataDir(const std::string& dir, std::string& error) {
  std::string cur;
  // Runs one step past the end so the last part is handled too: "/a/b" checks "/a" at i = 2 and
  // "/a/b" at i = 4. The empty cur at a leading slash is skipped.
  for (std::size_t i = 0; i <= dir.size(); ++i) {
    if ((i == dir.size() || dir[i] == '/') && !cur.empty()) {
      struct stat st {};
      if (::stat(cur.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
          error = "the data folder " + dir + " cannot be used: " + cur + " is a file, not a folder";
          return false;
        }
      } else if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "the data folder " + dir + " cannot be made: " + std::strerror(errno);
        return false;
      }
    }
    if (i < dir.size()) cur += dir[i];
  }
  return true;
}

bool resourcesPresent(const std::string& root, std::string& error) {
  static const char* const kLandmarks[] = {"MANIFEST", "ipad/Default.png", "fonts/space.ttf"};
  // One landmark that is a regular file is enough.
  for (const char* name : kLandmarks) {
    struct stat st {};
    if (::stat((root + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  struct stat st {};
  // Only chooses the wording: a wrong folder and a missing one need different advice.
  const bool folder = ::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  error = "no game resources in " + root +
          (folder ? " (the folder holds none of the game's files)" : " (no such folder)") +
          "; set FLAK_RESOURCES to the game's resources folder";
  return false;
}
