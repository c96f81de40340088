#include "rules/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A write may stop short (a signal, a disk that fills up half-way): go on
// from where it stopped until everything is out or it truly fails.
bool pwriteAll(int fd, const unsigned char* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

// Keeps the descriptor only for a regular file; st is what it is.
int onlyRegular(int fd, struct stat& st, std::string& why) {
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens `name` in folder `dirFd` (or a path when dirFd is AT_FDCWD) without
// blocking (a FIFO would wait for a writer for ever) and keeps the
// descriptor only for a regular file.
int openRegular(int dirFd, const std::string& name, int flags, struct stat& st, std::string& why) {
  const int fd = ::openat(dirFd, name.c_str(), flags | kOpenFlags);
  if (fd < 0) {
    why = reason("open");
    return -1;
  }
  return onlyRegular(fd, st, why);
}

}  // namespace

ProfileFile::~ProfileFile() { unlock(); }

void ProfileFile::setLocation(const std::string& dir, const char* name) {
  if (dir == dir_ && !path_.empty()) return;
  unlock();
  dir_ = dir;
  name_ = name;
  path_ = dir + "/" + name;
}

void ProfileFile::unlock() {
  letGo();
  if (dirFd_ >= 0) ::close(dirFd_);  // the flock goes with it
  dirFd_ = -1;
}

ProfileFile::Lock ProfileFile::lock(std::string& why) {
  if (dirFd_ >= 0) return Lock::Held;
  const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = reason("open the folder");
    return Lock::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    why = busy ? "another game holds it" : reason("lock the folder");
    ::close(fd);
    return busy ? Lock::Busy : Lock::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = reason("look at the folder");
    ::close(fd);
    return Lock::Unavailable;
  }
  dirFd_ = fd;
  dirDev_ = st.st_dev;
  dirIno_ = st.st_ino;
  return Lock::Held;
}

bool ProfileFile::stillBound(std::string& why) const {
  if (dirFd_ < 0) {
    why = "the folder is not locked";
    return false;
  }
  struct stat st {};
  if (::stat(dir_.c_str(), &st) != 0) {
    why = "the folder was removed while the game ran";
    return false;
  }
  if (st.st_dev != dirDev_ || st.st_ino != dirIno_) {
    why = "the folder was replaced while the game ran";
    return false;
  }
  return true;
}

ProfileFile::Read ProfileFile::read(unsigned char* out, std::size_t size, std::size_t& got,
                                    std::string& why) const {
  got = 0;
  const int raw = dirFd_ >= 0 ? ::openat(dirFd_, name_.c_str(), O_RDONLY | kOpenFlags)
                              : ::open(path_.c_str(), O_RDONLY | kOpenFlags);
  if (raw < 0) {
    const bool missing = errno == ENOENT;
    why = reason("open");
    return missing ? Read::Missing : Read::Unreadable;
  }
  struct stat st {};
  const int fd = onlyRegular(raw, st, why);
  if (fd < 0) return Read::Unreadable;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = reason("read");
      ::close(fd);
      return Read::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return Read::Ok;
}

void ProfileFile::keep(int fd, const struct stat& st) {
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  mode_ = st.st_mode;
  uid_ = st.st_uid;
  gid_ = st.st_gid;
}

void ProfileFile::letGo() {
  // Not checked: a local disk reports a failed write at the write itself;
  // only a network file system may hold one back to the close, and every
  // later save writes the whole image again anyway.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ProfileFile::write(const unsigned char* data, std::size_t size, std::string& why) {
  if (dirFd_ < 0) {
    why = "the folder is not locked";
    return false;
  }
  // A file-size limit below the image would cut the write short part-way
  // and leave new bytes before old ones: refuse before writing anything.
  rlimit lim{};
  if (::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < rlim_t(size)) {
    why = "the file size limit is below the profile's size";
    return false;
  }
  struct stat st {};
  // The kept file only while the name still leads to it as it did (a
  // player who deletes the profile, or a restore that renames one over
  // it, must not see the next saves go into a file no name leads to).
  if (fd_ >= 0 && !(::fstatat(dirFd_, name_.c_str(), &st, 0) == 0 && st.st_dev == dev_ && st.st_ino == ino_ &&
                    st.st_mode == mode_ && st.st_uid == uid_ && st.st_gid == gid_))
    letGo();
  if (fd_ < 0) {
    int fd = openRegular(dirFd_, name_, O_WRONLY, st, why);
    if (fd < 0) {
      // Only a name that names nothing is made anew; a FIFO or a folder in
      // the way is left alone. (A dangling symlink also reports ENOENT: it is
      // created through, as a symlink is written through.)
      if (::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        bool taken = false;
        if (create(data, size, taken, why)) return true;
        // Another file took the name between the look and the link: write
        // into that one instead.
        if (!taken || (fd = openRegular(dirFd_, name_, O_WRONLY, st, why)) < 0) return false;
      } else if (S_ISLNK(st.st_mode) && ::fstatat(dirFd_, name_.c_str(), &st, 0) != 0 && errno == ENOENT) {
        fd = ::openat(dirFd_, name_.c_str(), O_WRONLY | O_CREAT | kOpenFlags, 0666);
        if (fd < 0)
          why = reason("create through the link");
        else
          fd = onlyRegular(fd, st, why);
      }
      if (fd < 0) return false;
    }
    keep(fd, st);
  }
  bool ok = pwriteAll(fd_, data, size, 0);
  if (!ok) why = reason("write");
  // A longer (damaged) file keeps no tail after the image.
  if (ok && st.st_size > off_t(size) && ::ftruncate(fd_, off_t(size)) != 0) {
    why = reason("truncate");
    ok = false;
  }
  // A failed save starts the next one afresh from the name.
  if (!ok) letGo();
  return ok;
}

bool ProfileFile::create(const unsigned char* data, std::size_t size, bool& taken, std::string& why) {
  taken = false;
  // The pid and a counter make the name this save's own; a leftover of an
  // earlier process that had the same pid only moves the counter on.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%lu", static_cast<long>(::getpid()), ++tempCounter_);
    tmp = name_ + suffix;
    fd = ::openat(dirFd_, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    why = reason("create");
    return false;
  }
  bool ok = pwriteAll(fd, data, size, 0);
  if (!ok) why = reason("write");
  if (::close(fd) != 0 && ok) {
    why = reason("close");
    ok = false;
  }
  // A link never replaces a file that appeared meanwhile; a file system
  // without hard links takes the rename instead.
  if (ok && ::linkat(dirFd_, tmp.c_str(), dirFd_, name_.c_str(), 0) != 0) {
    if (errno == EEXIST) {
      taken = true;
      ok = false;
    } else if (::renameat(dirFd_, tmp.c_str(), dirFd_, name_.c_str()) != 0) {
      why = reason("rename");
      ok = false;
    }
  }
  ::unlinkat(dirFd_, tmp.c_str(), 0);  // already gone after a rename
  return ok;
}
