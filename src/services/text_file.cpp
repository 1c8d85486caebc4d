/*
 * Reads text in blocks through the platform's handle calls. FileReadLine notes the current offset,
 * fills the caller's buffer, finds the first line end in it and seeks back to just behind that
 * line, so the next call starts there. The handle's own position is the only reading state kept
 * between calls. Platform error codes are translated before they are stored as the last error.
 */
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
constexpr char kLineFeed = 10;
constexpr char kEndOfText = 26;

void Fail(int dosCode) { SetLastFileError(FileErrorFromDos(dosCode)); }

// The first carriage return or line feed in the bytes, or nullptr.
const char* FindLineEnd(const char* start, std::size_t size) {
  const auto* cr = static_cast<const char*>(std::memchr(start, kCarriageReturn, size));
  const std::size_t before = cr == nullptr ? size : static_cast<std::size_t>(cr - start);
  // Only the bytes before the carriage return are searched, so a line feed found here is always
  // the earlier of the two. With no carriage return the whole block is searched.
  const auto* lf = static_cast<const char*>(std::memchr(start, kLineFeed, before));
  return lf != nullptr ? lf : cr;
}

// True when the byte at `offset` is a line feed (read past what the buffer held).
bool LineFeedAt(int handle, std::uint64_t offset) {
  // This moves the read position and does not put it back; FileReadLine seeks to its final offset
  // afterwards. A failed seek or read, or the end of the file, counts as no line feed.
  if (platform::SeekFileHandle(handle, offset) != 0) return false;
  char next = 0;
  const platform::ReadResult read = platform::ReadFileHandle(handle, &next, 1);
  return read.error == 0 && read.bytes == 1 && next == kLineFeed;
}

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
    // Errors answer true as well, so a loop that reads until the end stops on a failing handle.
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
  // The test read moved the position one byte on; without this seek the next read would lose that
  // byte.
  platform::SeekFileHandle(handle, where.offset);
  return false;
}

std::string FileReadLine(int handle, std::string& buffer) {
  std::size_t taken = 0;
  return FileReadLine(handle, buffer, taken);
}

std::string FileReadLine(int handle, std::string& buffer, std::size_t& taken) {
  taken = 0;
  SetLastFileError(0);
  if (buffer.empty()) {
    SetLastFileError(file_error::kIllegalCall);
    return {};
  }
  // The later seeks are absolute and all count from this offset, so it must be taken before the
  // block is read.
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
  const char* end = FindLineEnd(start, read.bytes);
  std::size_t length = read.bytes;
  taken = read.bytes;
  if (end != nullptr) {
    length = static_cast<std::size_t>(end - start);
    // CR LF is one line end; a CR as the last byte read looks at the next one.
    std::size_t lineEnd = 1;
    if (*end == kCarriageReturn) {
      const bool lineFeedFollows = length + 1 < read.bytes
                                       ? start[length + 1] == kLineFeed
                                       : LineFeedAt(handle, where.offset + length + 1);
      if (lineFeedFollows) lineEnd = 2;
    }
    taken = length + lineEnd;
    // Steps back over the bytes read beyond this line. For "abc", CR, LF at offset 100, length is
    // 3, lineEnd 2 and taken 5, so the next read starts at 105.
    platform::SeekFileHandle(handle, where.offset + taken);
  }
  // Done after `taken` is set, so the dropped byte still counts as passed.
  if (length > 0 && start[length - 1] == kEndOfText) --length;
  // The piece is returned along with this code. A shorter read without a line end is taken as the
  // last line and leaves the code at 0.
  if (end == nullptr && read.bytes == buffer.size()) SetLastFileError(file_error::kLineContinues);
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
