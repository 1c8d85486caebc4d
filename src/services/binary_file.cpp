#include "services/binary_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/dos_files.h"

// Device failures arrive from the file layer as codes 19-31 already, and
// Linux never prompts, so no critical-error handler has to be swapped in here.

namespace blurby {
namespace {

// A name goes to the system as a NUL-terminated copy, so a NUL inside it
// ends it there.
std::string_view NameBufferCopy(std::string_view name) {
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  return name;
}

constexpr int kDenyNone = 4;

}  // namespace

bool FileExists(std::string_view name) {
  const std::string_view copy = NameBufferCopy(name);
  if (copy.empty()) return false;
  const platform::OpenResult opened = platform::OpenFileHandle(copy, 0, kDenyNone);
  if (opened.error != 0) return false;
  return platform::CloseFileHandle(opened.handle) == 0;
}

int OpenFile(std::string_view name, int access, int share, int& handle) {
  const platform::OpenResult opened = platform::OpenFileHandle(NameBufferCopy(name), access, share);
  handle = opened.error == 0 ? opened.handle : 0;
  return opened.error;
}

ReadOutcome ReadBytes(int handle, std::string& buffer) {
  ReadOutcome outcome;
  if (buffer.empty()) return outcome;
  // The reader asks for what it needs where it needs it: no read-ahead here.
  const platform::ReadResult read =
      platform::ReadFileHandleDirect(handle, buffer.data(), buffer.size());
  if (read.error != 0) {
    outcome.errorCode = read.error;
    return outcome;
  }
  outcome.bytesRead = static_cast<int>(read.bytes);
  outcome.errorCode = read.bytes == buffer.size() ? 0 : -1;
  return outcome;
}

void SeekTo(int handle, std::int64_t position) {
  // The offset is an unsigned quantity, so position 0 or less lands far past
  // any end rather than before the start.
  const auto offset = static_cast<std::uint64_t>(position) - 1u;
  platform::SeekFileHandle(handle, offset);
}

std::int64_t GetFilePosition(int handle) {
  const platform::PositionResult where = platform::FileHandlePosition(handle);
  return static_cast<std::int64_t>(where.offset + 1);
}

std::int64_t GetFileLength(int handle) {
  const platform::LengthResult length = platform::FileHandleLength(handle);
  if (length.error != 0) return -1;
  return static_cast<std::int64_t>(length.length);
}

int CloseHandle(int handle) { return platform::CloseFileHandle(handle); }

}  // namespace blurby
