/*
 * Builds a member's line from fixed-width columns, cutting or space-padding name and date so that
 * the columns line up whatever the entry holds.
 */
#include "archives/entry_format.h"


namespace blurby {

namespace {

std::string Fitted(const std::string& text, int width) {
  std::string fitted = text.substr(0, static_cast<std::size_t>(width));
  fitted.resize(static_cast<std::size_t>(width), ' ');
  return fitted;
}

}  // namespace

std::string FormatEntrySize(std::uint64_t size) {
  std::string digits = std::to_string(size);
  // Seven digits still fit: 1234567 stays whole, while 12345678 gives way to the marked form.
  if (digits.size() > static_cast<std::size_t>(kEntrySizeWidth)) {
    return "%" + digits.substr(digits.size() - 6);
  }
  // Longer numbers have already returned, so this unsigned difference cannot wrap.
  return std::string(static_cast<std::size_t>(kEntrySizeWidth) - digits.size(), ' ') + digits;
}

std::string FormatEntryLine(const ArchiveEntry& entry) {
  return Fitted(entry.FileName, kEntryNameWidth) + "  " + FormatEntrySize(entry.FileSize) + " " +
         Fitted(entry.FileDate, kEntryDateWidth);
}

}  // namespace blurby
