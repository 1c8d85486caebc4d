#include "archives/entry_format.h"

#include <cstring>

namespace blurby {

namespace {

std::string Fitted(const std::string& text, int width) {
  std::string fitted = text.substr(0, static_cast<std::size_t>(width));
  fitted.resize(static_cast<std::size_t>(width), ' ');
  return fitted;
}

}  // namespace

char* WriteEntrySize(char* out, std::uint64_t size) {
  std::memset(out, ' ', kEntrySizeWidth);
  char* const end = out + kEntrySizeWidth;
  char* at = end;
  std::uint64_t rest = size;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && at > out);
  if (rest != 0) *out = '%';  // over the seventh digit from the end: six stay
  return end;
}

std::string FormatEntrySize(std::uint64_t size) {
  std::string text(static_cast<std::size_t>(kEntrySizeWidth), ' ');
  WriteEntrySize(text.data(), size);
  return text;
}

std::string FormatEntryLine(const ArchiveEntry& entry) {
  return Fitted(entry.FileName, kEntryNameWidth) + "  " + FormatEntrySize(entry.FileSize) + " " +
         Fitted(entry.FileDate, kEntryDateWidth);
}

}  // namespace blurby
