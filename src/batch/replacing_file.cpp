/*
 * Writes output to a temporary file beside the target and renames it into place at the end. The
 * order is Open, any number of Write calls, then Commit, which also reports an error kept from an
 * earlier Write. Without a successful Commit the destructor removes the temporary file.
 */
#include "batch/replacing_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace blurby {

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

int ReplacingFile::Open(const std::string& named) {
  std::string target = named;
  struct stat look {};
  // stat follows links, so a link is judged by what it points to.
  const bool exists = stat(target.c_str(), &look) == 0;
  if (exists && S_ISDIR(look.st_mode)) return EISDIR;
  if (exists && !S_ISREG(look.st_mode)) return kNotRegularFile;
  if (exists) {
    // A link is kept: the file it names is the one replaced.
    if (char* real = realpath(named.c_str(), nullptr)) {
      target = real;
      free(real);
    }
  }
  target_ = target;
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The same directory means the same file system, which rename needs. "out/a.txt" gives
  // "out/.a.txt.blurby-" and six characters chosen by mkstemp.
  std::string pattern = directory + "." + base + ".blurby-XXXXXX";
  fd_ = mkstemp(pattern.data());
  if (fd_ < 0) return errno;
  temporary_ = pattern;
  // The mode the old file had, else what a new file gets under the umask.
  mode_t mode = 0;
  if (exists) {
    mode = look.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd_, mode);
  return 0;
}

void ReplacingFile::Write(std::string_view bytes) {
  while (error_ == 0 && !bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    // write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int ReplacingFile::Commit() {
  if (fd_ < 0) return EBADF;
  // The data must reach the device before the rename, or a crash could leave the target's name on
  // an incomplete file.
  if (error_ == 0 && fsync(fd_) != 0) error_ = errno;
  if (close(fd_) != 0 && error_ == 0) error_ = errno;
  // Cleared even when close failed, so the destructor does not close the descriptor again.
  fd_ = -1;
  if (error_ != 0) return error_;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return error_ = errno;
  committed_ = true;
  return 0;
}

}  // namespace blurby
