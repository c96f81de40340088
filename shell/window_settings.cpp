/*
 * Turns the window's settings into a short text of one entry per line and back, and moves that
 * text to and from disk. Loading checks the kind and size of the opened file, then hands its bytes
 * to parse, which fills the caller's struct only when the whole text passes. Saving takes the
 * string from text() and puts it in place through a temporary file. A new entry has to go into
 * both text() and parse, since parse refuses a key it doesn't know.
 */
#include "shell/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/log.h"

namespace {

constexpr const char* kHeader = "flak-window 1";

std::string pathIn(const std::string& dir) { return dir + "/" + WindowSettings::kFileName; }

bool inRange(long v, long lo, long hi) { return v >= lo && v <= hi; }

}  // namespace

// Writes the fields unchecked, so a size outside kMinSize to kMaxSize comes out here but is
// refused by parse. Four ints of 11 characters each make 89 characters at most, so buf + n stays
// inside the 160.
std::string WindowSettings::text() const {
  char buf[160];
  int n = std::snprintf(buf, sizeof buf, "%s\nsize %d %d\n", kHeader, width, height);
  if (positioned) n += std::snprintf(buf + n, sizeof buf - size_t(n), "position %d %d\n", x, y);
  std::snprintf(buf + n, sizeof buf - size_t(n), "fullscreen %d\n", fullscreen ? 1 : 0);
  return buf;
}

bool WindowSettings::parse(const std::string& text, WindowSettings& out) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  WindowSettings s;
  bool haveSize = false, haveFull = false;
  while (std::getline(in, line)) {
    char key[16];
    long a = 0, b = 0;
    char tail = 0;
    // The last %c catches anything but white space after the numbers: "size 800 600 x" converts
    // four items and is refused. "fullscreen 1" converts only two and goes on to the second
    // pattern. A blank line fits neither.
    if (std::sscanf(line.c_str(), "%15s %ld %ld %c", key, &a, &b, &tail) == 3) {
      if (std::strcmp(key, "size") == 0 && !haveSize && inRange(a, kMinSize, kMaxSize) &&
          inRange(b, kMinSize, kMaxSize)) {
        s.width = int(a);
        s.height = int(b);
        haveSize = true;
        continue;
      }
      if (std::strcmp(key, "position") == 0 && !s.positioned && inRange(a, -kMaxCoordinate, kMaxCoordinate) &&
          inRange(b, -kMaxCoordinate, kMaxCoordinate)) {
        s.x = int(a);
        s.y = int(b);
        s.positioned = true;
        continue;
      }
    } else if (std::sscanf(line.c_str(), "%15s %ld %c", key, &a, &tail) == 2 &&
               std::strcmp(key, "fullscreen") == 0 && !haveFull && inRange(a, 0, 1)) {
      s.fullscreen = a == 1;
      haveFull = true;
      continue;
    }
    return false;
  }
  // The position may be missing; positioned then stays false.
  if (!haveSize || !haveFull) return false;
  out = s;
  return true;
}

bool loadWindowSettings(const std::string& dir, WindowSettings& out) {
  const std::string path = pathIn(dir);
  // Non-blocking: a FIFO under the name must not hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      engine::logWarning("window.settings",
                         "the window's settings %s cannot be read (%s); using the defaults", path.c_str(),
                         std::strerror(errno));
    return false;
  }
  struct stat st {};
  std::string why;
  std::string text;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (st.st_size > WindowSettings::kMaxBytes) {
    why = "too big to be ours";
  } else {
    // One byte over the limit, so a file that grew after fstat still shows up as too big.
    char buf[WindowSettings::kMaxBytes + 1];
    size_t got = 0;
    while (got < sizeof buf) {
      const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got > size_t(WindowSettings::kMaxBytes))
      why = "too big to be ours";
    else
      text.assign(buf, got);
  }
  ::close(fd);
  if (why.empty() && !WindowSettings::parse(text, out)) why = "damaged";
  if (why.empty()) return true;
  engine::logWarning("window.settings", "the window's settings %s are %s; using the defaults", path.c_str(),
                     why.c_str());
  return false;
}

bool saveWindowSettings(const std::string& dir, const WindowSettings& s) {
  const std::string path = pathIn(dir);
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  const std::string text = s.text();
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The call stands before "&& ok" so that a short write still reaches fsync and close, and the
    // descriptor isn't leaked. Syncing before the rename puts the bytes on disk before the real
    // name points at them.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  // rename replaces a file; a folder under the name makes it fail, and the
  // folder stays as it was.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    engine::logWarning("window.settings", "the window's settings cannot be kept in %s (%s)", path.c_str(),
                       std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  engine::logDebug("window.settings", "window kept: %dx%d%s", s.width, s.height,
                   s.fullscreen ? ", fullscreen" : "");
  return true;
}
