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
// One game per folder: lock() opens the folder itself and takes an flock
// on it. The folder exists whenever the profile can be written, and nothing
// in it (a stale lock file, a folder or symlink loop in its place, a file
// system out of inodes, a read-only folder) can stand in the way; a second
// game finds the folder locked and never writes. The lock goes with the
// process, so a crash leaves nothing that blocks the next start.
//
// Saves are bound to the folder opened: every name is looked up from its
// descriptor, and each save first checks that the folder's path still
// names it. A folder removed (or replaced by a new one) while the game runs
// ends the saves: a second game may already hold the new folder.
//
// The file stays open from one save to the next: a battle saves in every
// frame with a kill, and opening and closing cost more than the write.
// Each save first looks the name up, and when it no longer leads to the
// file held open (deleted, renamed over, a symlink pointed elsewhere) or
// that file's owner or mode changed, the file is let go and the name
// opened afresh, so a save lands where an open at that moment would have
// put it, never in a file that has left the name.
//
// A "profiledata" symlink is written through to its target. Anything but a
// regular file under the name (a FIFO, a folder, a device) is neither read
// nor written; opening never blocks.
#include <sys/stat.h>

#include <cstddef>
#include <string>

class ProfileFile {
 public:
  enum class Lock { Held, Busy, Unavailable };
  // What read() found: the bytes, no file under the name, or a file that
  // is there and cannot be read (which must never be saved over).
  enum class Read { Ok, Missing, Unreadable };

  ProfileFile() = default;
  ~ProfileFile();  // lets go of the lock, the folder and the file
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // The file `name` in folder `dir` (no trailing slash). A new folder lets
  // go of the old folder's lock and file.
  void setLocation(const std::string& dir, const char* name);
  const std::string& path() const { return path_; }
  const std::string& folder() const { return dir_; }

  // Takes the folder's lock unless already held. Busy: another process
  // holds it. Unavailable: the folder cannot be opened or locked (why says
  // what); no save may be made then.
  Lock lock(std::string& why);
  bool locked() const { return dirFd_ >= 0; }
  // The folder's path still names the folder locked; why when it does not.
  bool stillBound(std::string& why) const;

  // Up to `size` bytes of the file into `out`; `got` is the count read.
  // From the locked folder when held, else by path. why says what went wrong.
  Read read(unsigned char* out, std::size_t size, std::size_t& got, std::string& why) const;
  // The whole image, in place or by creating the file, in the locked
  // folder (false when none is held). False with a reason.
  bool write(const unsigned char* data, std::size_t size, std::string& why);

 private:
  // Makes the missing file whole under a temporary name and links it in;
  // taken: the name appeared meanwhile (nothing was replaced).
  bool create(const unsigned char* data, std::size_t size, bool& taken, std::string& why);
  // The file kept open for the next save; -1 when there is none.
  void keep(int fd, const struct stat& st);
  void letGo();
  void unlock();
  std::string dir_, name_, path_;
  int dirFd_ = -1;  // the locked folder
  dev_t dirDev_ = 0;
  ino_t dirIno_ = 0;
  int fd_ = -1;
  // What the kept file was when the name led to it: a lookup of the name
  // that finds the same file, owner and mode still leads there.
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  unsigned long tempCounter_ = 0;
};
