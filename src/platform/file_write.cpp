#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace blurby::platform {

namespace {

// 0, or the DOS code of the first failing write.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, FileCall::Write);
    }
    if (wrote == 0) return dos::kDiskFull;
    done += static_cast<std::size_t>(wrote);
  }
  return dos::kSuccess;
}

}  // namespace

int WriteWholeFile(std::string_view name, std::string_view bytes) {
  const ResolvedName resolved = ResolveFileName(name);
  if (resolved.missingError == dos::kPathNotFound) return dos::kPathNotFound;
  if (resolved.path.empty()) return dos::kFileNotFound;
  if (resolved.missingError == 0) {
    struct stat st;
    if (stat(resolved.path.c_str(), &st) != 0) return DosErrorFromErrno(errno, FileCall::Open);
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return dos::kAccessDenied;
  }
  const int fd = open(resolved.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, FileCall::Open);
  int error = WriteAll(fd, bytes);
  if (close(fd) != 0 && error == dos::kSuccess) error = DosErrorFromErrno(errno, FileCall::Write);
  if (error != dos::kSuccess) unlink(resolved.path.c_str());
  return error;
}

}  // namespace blurby::platform
