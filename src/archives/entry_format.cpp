#include "archives/entry_format.h"

#include <charconv>
#include <iterator>

namespace blurby {

namespace {

std::string Fitted(const std::string& text, int width) {
  std::string fitted = text.substr(0, static_cast<std::size_t>(width));
  fitted.resize(static_cast<std::size_t>(width), ' ');
  return fitted;
}

}  // namespace

void AppendEntrySize(std::string& text, std::uint64_t size) {
  constexpr std::size_t kWidth = static_cast<std::size_t>(kEntrySizeWidth);
  char digits[24];
  const char* end = std::to_chars(std::begin(digits), std::end(digits), size).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  if (count > kWidth) {
    text += '%';
    text.append(end - (kWidth - 1), kWidth - 1);
    return;
  }
  text.append(kWidth - count, ' ');
  text.append(digits, count);
}

std::string FormatEntrySize(std::uint64_t size) {
  std::string text;
  AppendEntrySize(text, size);
  return text;
}

std::string FormatEntryLine(const ArchiveEntry& entry) {
  return Fitted(entry.FileName, kEntryNameWidth) + "  " + FormatEntrySize(entry.FileSize) + " " +
         Fitted(entry.FileDate, kEntryDateWidth);
}

}  // namespace blurby
