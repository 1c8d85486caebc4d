#include "platform/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace blurby::platform {

namespace {

constexpr int kDepth = 2;

struct LinuxDirent64 {
  ino64_t inode;
  off64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool IsMark(const char* name) {
  for (std::size_t i = 0;; ++i) {
    if (name[i] != kRunDirectoryMark[i]) return false;
    if (name[i] == '\0') return true;
  }
}

// Nothing but a run's mark is left in the directory open as `dirFd`.
bool OnlyMarkLeft(int dirFd) {
  alignas(8) char buffer[4096];
  lseek(dirFd, 0, SEEK_SET);
  for (;;) {
    const long got = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += entry->length;
      if (!IsDotOrDotDot(entry->name) && !IsMark(entry->name)) return false;
    }
  }
}

// Empties the directory open as `dirFd`; `depth` more levels of
// subdirectories are emptied and removed too. A run's mark at the top goes
// only once everything else has gone.
void EmptyDirectory(int dirFd, int depth, bool top) {
  alignas(8) char buffer[4096];
  // A name is unlinked while the listing goes on: read again from the start
  // until a pass removes nothing, so that no entry is skipped.
  for (int pass = 0; pass < 64; ++pass) {
    lseek(dirFd, 0, SEEK_SET);
    bool removedAny = false;
    for (;;) {
      const long got = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->length;
        if (IsDotOrDotDot(entry->name) || (top && IsMark(entry->name))) continue;
        if (unlinkat(dirFd, entry->name, 0) == 0) {
          removedAny = true;
          continue;
        }
        if (errno != EISDIR || depth <= 0) continue;
        const int sub = openat(dirFd, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        EmptyDirectory(sub, depth - 1, false);
        close(sub);
        if (unlinkat(dirFd, entry->name, AT_REMOVEDIR) == 0) removedAny = true;
      }
    }
    if (!removedAny) break;
  }
  if (top && OnlyMarkLeft(dirFd)) unlinkat(dirFd, kRunDirectoryMark, 0);
}

}  // namespace

int RemoveTreeNow(const char* path) {
  const int dirFd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return errno;
  EmptyDirectory(dirFd, kDepth, true);
  close(dirFd);
  return rmdir(path) == 0 ? 0 : errno;
}

int RemoveTreeAt(int parentFd, const char* name, dev_t device, ino_t inode) {
  const int dirFd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return errno == ENOTDIR || errno == ELOOP ? ESTALE : errno;
  struct stat info {};
  if (fstat(dirFd, &info) != 0 || info.st_dev != device || info.st_ino != inode) {
    close(dirFd);
    return ESTALE;
  }
  EmptyDirectory(dirFd, kDepth, true);
  close(dirFd);
  return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace blurby::platform
