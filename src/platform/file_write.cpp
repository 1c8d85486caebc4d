/*
 * Writes whole files and reports failures as DOS error codes. WriteWholeFile resolves the name,
 * refuses what may not be replaced, fills a temporary file in the target's directory and renames
 * it over the target; WriteFileAt creates its file directly. Both send their bytes through
 * WriteAndClose, and both unlink what they made when a later step fails.
 */
#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/own_files.h"

namespace blurby::platform {

namespace {

// 0, or the DOS code of the first failing write.
int WriteAllBytes(int fd, std::string_view bytes) {
  const int error = WriteAll(fd, bytes.data(), bytes.size());
  if (error == 0) return dos::kSuccess;
  // No room, whichever limit said so: the disk, a quota, a file size limit.
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return dos::kDiskFull;
  return DosErrorFromErrno(error, FileCall::Write);
}

// Writes, flushes to the disk and closes; 0 or the DOS code.
int WriteAndClose(int fd, std::string_view bytes) {
  int error = WriteAllBytes(fd, bytes);
  if (error == dos::kSuccess && fsync(fd) != 0) error = DosErrorFromErrno(errno, FileCall::Write);
  // Close runs even after a failed write, so the descriptor is released; its own error counts only
  // when nothing failed before.
  if (close(fd) != 0 && error == dos::kSuccess) error = DosErrorFromErrno(errno, FileCall::Write);
  return error;
}

// umask can only be read by setting it, so the old value is put back at once. A mask of 022 gives
// 0644.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int WriteWholeFile(std::string_view name, std::string_view bytes) {
  const ResolvedName resolved = ResolveFileName(name);
  if (resolved.missingError == dos::kPathNotFound) return dos::kPathNotFound;
  if (resolved.path.empty()) return dos::kFileNotFound;
  mode_t mode = NewFileMode();
  if (resolved.missingError == 0) {
    struct stat st {};
    // lstat sees a link itself rather than its target, so the check below refuses it.
    if (lstat(resolved.path.c_str(), &st) != 0) return DosErrorFromErrno(errno, FileCall::Open);
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return dos::kAccessDenied;
    mode = st.st_mode & 07777;
  }
  // A read-only directory (owner's write bit clear) is read-only for root too.
  const std::string directory = DirectoryOf(resolved.path);
  struct stat folder {};
  if (stat(directory.empty() ? "." : directory.c_str(), &folder) == 0 && (folder.st_mode & S_IWUSR) == 0) {
    return dos::kAccessDenied;
  }
  int made = 0;
  const auto temporary = MakeCopyFile(directory, made);
  if (!temporary) return DosErrorFromErrno(made, FileCall::Open);
  const int fd = open(temporary->c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  int error = fd < 0 ? DosErrorFromErrno(errno, FileCall::Open) : WriteAndClose(fd, bytes);
  // The mode is set before the rename, so the file never stands at its final name with another
  // one. chmod ignores the umask, which is why NewFileMode has already applied it.
  if (error == dos::kSuccess && chmod(temporary->c_str(), mode) != 0) error = DosErrorFromErrno(errno, FileCall::Other);
  if (error == dos::kSuccess && std::rename(temporary->c_str(), resolved.path.c_str()) != 0) {
    error = DosErrorFromErrno(errno, FileCall::Write);
  }
  if (error != dos::kSuccess) unlink(temporary->c_str());
  return error;
}

int WriteFileAt(const std::string& path, std::string_view bytes) {
  // With O_EXCL an existing file fails here, before the unlink below could remove it.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode());
  if (fd < 0) return DosErrorFromErrno(errno, FileCall::Open);
  const int error = WriteAndClose(fd, bytes);
  if (error != dos::kSuccess) unlink(path.c_str());
  return error;
}

bool OverFileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  // A file of exactly the limit still fits: with a limit of 1024, 1024 gives false and 1025 true.
  return bytes > static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace blurby::platform
