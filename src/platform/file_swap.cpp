#include "platform/file_swap.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/own_files.h"
#include "platform/spawn_setup.h"

namespace blurby::platform {

namespace {

int Exchange(const std::string& a, const std::string& b) {
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// The file system (or the kernel) has no exchange of names.
bool NoExchange(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

int CopyBytes(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    close(in);
    return error;
  }
  int error = CopyDescriptor(in, out);
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  if (error != 0) unlink(to.c_str());
  return error;
}

// Holds back the ending signals for as long as it lives: the names are never
// left half exchanged by SIGTERM, SIGHUP or Ctrl+C.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t ending = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

std::optional<FileOwnership> OwnershipOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  return FileOwnership{static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

int GiveOwnership(const std::string& path, const FileOwnership& ownership) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return errno;
  if (info.st_uid != ownership.owner || info.st_gid != ownership.group) {
    // Not allowed for another user's file unless this run is root; the group
    // alone may still be given.
    if (lchown(path.c_str(), ownership.owner, ownership.group) != 0) {
      static_cast<void>(lchown(path.c_str(), static_cast<uid_t>(-1), ownership.group));
    }
  }
  return chmod(path.c_str(), ownership.mode) == 0 ? 0 : errno;
}

int LinkOrCopy(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return 0;
  if (errno == ENOENT || errno == EEXIST || errno == ENOSPC || errno == EDQUOT) return errno;
  // FAT media, a link count at its limit, a file system without links.
  return CopyBytes(from, to);
}

SwapResult SwapIntoPlace(const std::string& replacement, const std::string& target, const FileLook& expected) {
  const SignalsHeld held;
  SwapResult result;
  const FileLook now = LookAt(target);
  if (!expected.exists) {
    if (now.exists) {
      result.end = SwapEnd::TargetMoved;
      return result;
    }
    const int error = RenameWithoutReplacing(replacement, target);
    result.end = error == 0 ? SwapEnd::Swapped : error == EEXIST ? SwapEnd::TargetMoved : SwapEnd::Failed;
    result.error = error;
    return result;
  }
  if (!now.unchangedFrom(expected)) {
    result.end = SwapEnd::TargetMoved;
    return result;
  }
  const int error = Exchange(replacement, target);
  if (error == 0) {
    // What came out must be the file the caller read; a file another
    // program put there between the look and the exchange goes back.
    if (!LookAt(replacement).unchangedFrom(expected)) {
      Exchange(replacement, target);
      result.end = SwapEnd::TargetMoved;
      return result;
    }
    result.end = SwapEnd::Swapped;
    return result;
  }
  if (!NoExchange(error)) {
    result.error = error;
    return result;
  }
  // No exchange here: the look just taken is the check, the rename the step.
  if (rename(replacement.c_str(), target.c_str()) != 0) {
    result.error = errno;
    return result;
  }
  result.end = SwapEnd::Swapped;
  return result;
}

}  // namespace blurby::platform
