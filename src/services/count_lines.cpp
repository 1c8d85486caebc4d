#include "services/count_lines.h"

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
  // CR LF is one line end, and so are a lone CR and a lone LF; the pair may
  // straddle two pieces.
  std::int32_t lines = 0;
  bool afterCarriageReturn = false;
  bool lastWasLineEnd = true;  // an empty file has no last line to add
  for (;;) {
    const platform::ReadResult read = platform::ReadFileHandle(opened.handle, buffer.data(), buffer.size());
    if (read.error != 0) {
      SetLastFileError(FileErrorFromDos(read.error));
      platform::CloseFileHandle(opened.handle);
      return -1;
    }
    if (read.bytes == 0) break;
    for (std::size_t i = 0; i < read.bytes; ++i) {
      const char ch = buffer[i];
      if (ch == kCarriageReturn || (ch == kLineFeed && !afterCarriageReturn)) ++lines;
      afterCarriageReturn = ch == kCarriageReturn;
      lastWasLineEnd = ch == kCarriageReturn || ch == kLineFeed;
    }
    if (read.bytes < buffer.size()) break;
  }
  platform::CloseFileHandle(opened.handle);
  if (!lastWasLineEnd) ++lines;
  return lines;
}

}  // namespace blurby
