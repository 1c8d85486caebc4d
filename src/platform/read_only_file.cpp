#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_error.h"

namespace blurby::platform {

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int ReadOnlyFile::Open(std::string_view name) {
  Close();
  const ResolvedName resolved = ResolveFileName(name);
  if (resolved.missingError != 0) return resolved.missingError;
  // Only regular files: a directory is refused as DOS refuses it, and a pipe
  // or device would block or never end.
  struct stat st;
  if (stat(resolved.path.c_str(), &st) != 0) return DosErrorFromErrno(errno, FileCall::Open);
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  int fd;
  do {
    fd = open(resolved.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorFromErrno(errno, FileCall::Open);
  // Checked again on what was really opened (the name may have changed meanwhile).
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return dos::kAccessDenied;
  }
  fd_ = fd;
  return dos::kSuccess;
}

ReadResult ReadOnlyFile::ReadAt(std::uint64_t offset, char* destination, std::size_t count) const {
  if (fd_ < 0) return {0, dos::kInvalidHandle};
  return ReadFileAt(fd_, offset, destination, count);
}

LengthResult ReadOnlyFile::Length() const {
  if (fd_ < 0) return {0, dos::kInvalidHandle};
  struct stat st;
  if (fstat(fd_, &st) != 0) return {0, DosErrorFromErrno(errno, FileCall::Other)};
  return {static_cast<std::uint64_t>(st.st_size), dos::kSuccess};
}

void ReadOnlyFile::Close() {
  if (fd_ < 0) return;
  close(fd_);  // the descriptor is gone even when close() reports an error
  fd_ = -1;
}

bool ReadableFileExists(std::string_view name) {
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  if (name.empty()) return false;
  ReadOnlyFile file;
  return file.Open(name) == 0;
}

}  // namespace blurby::platform
