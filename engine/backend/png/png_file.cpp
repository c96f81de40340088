/*
 * Encodes an SDL surface to PNG bytes in memory, then writes them to the file with POSIX calls.
 * The sink functions are the callbacks of a custom SDL stream whose data1 points at a Sink on
 * writePngFile's stack. The target is opened only once encoding has succeeded, so an encoding
 * failure leaves an existing file at that path untouched.
 */
#include "png_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// An SDL stream that appends to a byte vector (SDL has none that grows).
struct Sink {
  std::vector<unsigned char> bytes;
  std::size_t at = 0;
};

Sink& sinkOf(SDL_RWops* rw) { return *static_cast<Sink*>(rw->hidden.unknown.data1); }

Sint64 sinkSize(SDL_RWops* rw) { return Sint64(sinkOf(rw).bytes.size()); }

Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  Sink& s = sinkOf(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? Sint64(s.at)
                                              : Sint64(s.bytes.size());
  if (base + offset < 0) return -1;
  // The position may lie past the end; the vector grows only at the next write, which fills the
  // gap with zeros.
  s.at = std::size_t(base + offset);
  return Sint64(s.at);
}

size_t sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t sinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  Sink& s = sinkOf(rw);
  const std::size_t n = size * count;
  // After a seek back only the part past the end grows the vector: with 100 bytes and at = 90,
  // writing 20 makes 110.
  if (s.at + n > s.bytes.size()) s.bytes.resize(s.at + n);
  std::memcpy(s.bytes.data() + s.at, data, n);
  s.at += n;
  return count;
}

int sinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& why) {
  Sink sink;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    why = SDL_GetError();
    return false;
  }
  rw->size = sinkSize;
  rw->seek = sinkSeek;
  rw->read = sinkRead;
  rw->write = sinkWrite;
  rw->close = sinkClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &sink;
  // The final 1 has SDL_image close the stream, which frees rw through sinkClose; the bytes stay
  // in sink.
  if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
    why = std::string("cannot encode it: ") + IMG_GetError();
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = reason("cannot open it");
    return false;
  }
  bool ok = true;
  for (std::size_t done = 0; ok && done < sink.bytes.size();) {
    const ssize_t n = ::write(fd, sink.bytes.data() + done, sink.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is chosen here for reason() to report.
      if (n == 0) errno = ENOSPC;
      why = reason("cannot write it");
      ok = false;
    } else {
      done += std::size_t(n);
    }
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (::close(fd) != 0 && ok) {
    why = reason("cannot write it");
    ok = false;
  }
  // A device such as /dev/full is left as it is; a file of ours goes.
  if (!ok && regular) ::unlink(path.c_str());
  return ok;
}

}  // namespace engine
