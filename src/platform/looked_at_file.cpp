/*
 * Reads a file through one descriptor and returns its bytes only if that descriptor matches an
 * earlier FileLook before and after the read. A look that was missing or not regular ends the call
 * before anything is opened. Every later exit closes the descriptor, and no failure hands back
 * partial bytes.
 */
#include "platform/looked_at_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace blurby::platform {

namespace {

// Must stay the same sum as in LookAt, because the two results are compared for equality.
std::int64_t ModifiedNs(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

bool AsLooked(const struct stat& info, const FileLook& looked) {
  return S_ISREG(info.st_mode) && info.st_dev == looked.device && info.st_ino == looked.inode;
}

}  // namespace

LookedAtBytes ReadLookedAtFile(const std::string& path, const FileLook& looked) {
  LookedAtBytes result;
  if (!looked.exists || !looked.regular) {
    result.end = LookedAtRead::NotTheFile;
    return result;
  }
  int fd;
  do {
    // O_NONBLOCK keeps the open from waiting for a writer if a fifo now has the name.
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A link in its place (ELOOP), or a name that is gone.
    result.end = errno == ELOOP || errno == ENOENT ? LookedAtRead::NotTheFile : LookedAtRead::Unreadable;
    result.error = errno;
    return result;
  }
  struct stat before {};
  if (fstat(fd, &before) != 0 || !AsLooked(before, looked)) {
    close(fd);
    result.end = LookedAtRead::NotTheFile;
    return result;
  }
  char piece[16384];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.end = LookedAtRead::Unreadable;
      result.error = errno;
      close(fd);
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    result.bytes.append(piece, static_cast<std::size_t>(got));
  }
  struct stat after {};
  // Compared with the caller's look, not with `before`, so a change made before the open counts
  // too: looked at as 10 bytes, read as 12, gives Changed.
  const bool same = fstat(fd, &after) == 0 && AsLooked(after, looked) &&
                    static_cast<std::uint64_t>(after.st_size) == looked.size && ModifiedNs(after) == looked.modifiedNs &&
                    result.bytes.size() == looked.size;
  close(fd);
  if (!same) {
    result.bytes.clear();
    result.end = LookedAtRead::Changed;
    return result;
  }
  result.end = LookedAtRead::Read;
  return result;
}

}  // namespace blurby::platform
