#include "services/text_file.h"

#include <cstring>

#include "platform/dos_files.h"
#include "services/growing_file.h"

namespace blurby {
namespace {

constexpr std::size_t kMaxNameLength = 64;
constexpr int kReadWrite = 2;
constexpr int kCompatibilityMode = 0;
constexpr int kLastStandardHandle = 4;
constexpr char kCarriageReturn = 13;
constexpr char kEndOfText = 26;

void Fail(int dosCode) { SetLastFileError(FileErrorFromDos(dosCode)); }

}  // namespace

int FileOpen(std::string_view name) {
  SetLastFileError(0);
  if (name.empty() || name.size() > kMaxNameLength) {
    SetLastFileError(file_error::kBadFileName);
    return kFailedOpen;
  }
  const platform::OpenResult opened = platform::OpenFileHandle(name, kReadWrite, kCompatibilityMode);
  if (opened.error != 0) {
    SetLastFileError(FileOpenErrorFromDos(opened.error));
    return kFailedOpen;
  }
  return opened.handle;
}

void FileClose(int handle) {
  SetLastFileError(0);
  if (handle >= 0 && handle <= kLastStandardHandle) {
    SetLastFileError(file_error::kBadHandle);
    return;
  }
  const int error = platform::CloseFileHandle(handle);
  if (error != 0) Fail(error);
}

bool FileAtEnd(int handle) {
  SetLastFileError(0);
  const platform::PositionResult where = platform::FileHandlePosition(handle);
  if (where.error != 0) {
    Fail(where.error);
    return true;
  }
  AwaitFileBytes(handle, where.offset + 1);  // a file still being written
  char probe;
  const platform::ReadResult read = platform::ReadFileHandle(handle, &probe, 1);
  if (read.error != 0) {
    Fail(read.error);
    return true;
  }
  if (read.bytes == 0) return true;
  platform::SeekFileHandle(handle, where.offset);
  return false;
}

std::string FileReadLine(int handle, std::string& buffer) {
  SetLastFileError(0);
  if (buffer.empty()) {
    SetLastFileError(file_error::kIllegalCall);
    return {};
  }
  const platform::PositionResult where = platform::FileHandlePosition(handle);
  if (where.error != 0) {
    Fail(where.error);
    return {};
  }
  AwaitFileBytes(handle, where.offset + buffer.size());  // a file still being written
  const platform::ReadResult read = platform::ReadFileHandle(handle, buffer.data(), buffer.size());
  if (read.error != 0) {
    Fail(read.error);
    return {};
  }
  if (read.bytes == 0) {
    SetLastFileError(file_error::kPastEnd);
    return {};
  }
  const char* start = buffer.data();
  const auto* cr = static_cast<const char*>(std::memchr(start, kCarriageReturn, read.bytes));
  std::size_t length = read.bytes;
  if (cr != nullptr) {
    length = static_cast<std::size_t>(cr - start);
    // Past the carriage return and the byte after it, whatever that is.
    platform::SeekFileHandle(handle, where.offset + length + 2);
  }
  if (length > 0 && start[length - 1] == kEndOfText) --length;
  if (cr == nullptr && read.bytes == buffer.size()) SetLastFileError(file_error::kLineContinues);
  return std::string(start, length);
}

void FileSeek(int handle, std::uint32_t position) {
  SetLastFileError(0);
  if (handle == 0) {
    SetLastFileError(file_error::kBadHandle);
    return;
  }
  const int error = platform::SeekFileHandle(handle, position);
  if (error != 0) Fail(error);
}

}  // namespace blurby
