#include "services/count_lines.h"

#include <algorithm>

#include "platform/dos_files.h"
#include "services/file_error.h"

namespace blurby {

std::int32_t CountLines(std::string_view name, std::string& buffer) {
  constexpr char kCarriageReturn = 13;
  constexpr char kLineFeed = 10;
  constexpr int kReadOnly = 0;
  constexpr int kCompatibilityMode = 0;
  SetLastFileError(0);
  if (buffer.size() < kMinCountLinesBuffer) {
    SetLastFileError(file_error::kIllegalCall);
    return -1;
  }
  const platform::OpenResult opened = platform::OpenFileHandle(name, kReadOnly, kCompatibilityMode);
  if (opened.error != 0) {
    SetLastFileError(FileOpenErrorFromDos(opened.error));
    return -1;
  }
  std::int32_t lines = 0;
  bool sawNonLineFeed = false;
  char lastNonLineFeed = 0;
  for (;;) {
    const platform::ReadResult read = platform::ReadFileHandle(opened.handle, buffer.data(), buffer.size());
    if (read.error != 0) {
      SetLastFileError(FileErrorFromDos(read.error));
      platform::CloseFileHandle(opened.handle);
      return -1;
    }
    if (read.bytes == 0) break;
    const auto begin = buffer.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(read.bytes);
    lines += static_cast<std::int32_t>(std::count(begin, end, kCarriageReturn));
    for (auto it = end; it != begin;) {
      --it;
      if (*it != kLineFeed) {
        sawNonLineFeed = true;
        lastNonLineFeed = *it;
        break;
      }
    }
    if (read.bytes < buffer.size()) break;
  }
  platform::CloseFileHandle(opened.handle);
  if (sawNonLineFeed && lastNonLineFeed != kCarriageReturn) ++lines;
  return lines;
}

}  // namespace blurby
