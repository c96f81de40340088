#pragma once
// ProfileFile: the profile's bytes on disk, for GameState. Game thread only.
//
// A save rewrites the whole image in place: one pwrite at offset 0 of a
// file that already exists (a longer file is cut to the image after). The
// image is far smaller than a page, and the kernel copies a write into the
// page cache a page at a time, so a killed process leaves either the old or
// the new image, whole; nothing is renamed and nothing allocated, so it
// costs a few microseconds and a full disk cannot stop it. A missing file
// is made whole under a temporary name of its own (the pid and a counter,
// O_EXCL, so two games or a stale leftover never share one) and linked in
// under the real name, which a link never replaces.
//
// One game per folder: the first save takes an flock on "profiledata.lock"
// beside the profile and keeps it while the folder stays the same. A game
// that finds it held never writes (the other game's saves stay whole and its
// progress is not overwritten by ours); the lock goes with the process, so a
// crash leaves nothing that blocks the next start.
//
// A "profiledata" symlink is written through to its target. Anything but a
// regular file under the name (a FIFO, a folder, a device) is neither read
// nor written; opening never blocks.
#include <cstddef>
#include <string>

class ProfileFile {
 public:
  static constexpr const char* kLockSuffix = ".lock";
  enum class Lock { Held, Busy, Unavailable };

  ProfileFile() = default;
  ~ProfileFile();  // lets go of the lock
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // The file `name` in folder `dir` (no trailing slash). A new folder lets
  // go of the old folder's lock.
  void setLocation(const std::string& dir, const char* name);
  const std::string& path() const { return path_; }
  const std::string& folder() const { return dir_; }

  // Takes the folder's lock unless already held. Busy: another process
  // holds it. Unavailable: no lock file can be made there (a read-only or
  // missing folder, where no save can succeed either).
  Lock lock();

  // Up to `size` bytes of the file into `out`: the count read, or -1 when
  // there is nothing to read (why says what: missing, not a regular file,
  // unreadable).
  long read(unsigned char* out, std::size_t size, std::string& why) const;
  // The whole image, in place or by creating the file. False with a reason.
  bool write(const unsigned char* data, std::size_t size, std::string& why);

 private:
  // Makes the missing file whole under a temporary name and links it in;
  // taken: the name appeared meanwhile (nothing was replaced).
  bool create(const unsigned char* data, std::size_t size, bool& taken, std::string& why);
  std::string dir_, path_;
  int lockFd_ = -1;
  unsigned long tempCounter_ = 0;
};
