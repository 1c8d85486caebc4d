#include "viewer/archive_contents.h"

#include <vector>

#include "archives/entry_format.h"
#include "shell/entry_table.h"
#include "shell/find_description.h"
#include "shell/popup_picker.h"

namespace blurby {

namespace {

// Beside the archive picker, as wide as an entry line.
constexpr int kLeft = 45;

ContentsResult ChooseMember(const std::vector<ArchiveEntry>& entries) {
  ContentsResult result;
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const ArchiveEntry& entry : entries) lines.push_back(FormatEntryLine(entry));

  const int right = kLeft + static_cast<int>(lines.front().size()) + 1;
  const int line = PickInPopup(lines, {kLeft, right, "Select file to view ....."});
  if (line == 0) {
    result.failed = true;
    return result;
  }
  const ArchiveEntry& chosen = entries[static_cast<std::size_t>(line - 1)];
  result.chosenName = MemberKey(chosen.StoredName.empty() ? chosen.FileName : chosen.StoredName);
  return result;
}

}  // namespace

ContentsResult ArchiveContents(const std::string& archive, ContentsMode mode) {
  if (mode == ContentsMode::FindDescription) return FindDescriptionIn(archive);
  ContentsResult result;
  const EntryCount counted = CountArchiveEntries(archive);
  if (counted.status != 0) {
    result.failed = true;
    return result;
  }
  const std::vector<ArchiveEntry> entries = ReadArchiveEntries(archive, counted.count);
  if (entries.empty()) {
    result.failed = true;
    return result;
  }
  return ChooseMember(entries);
}

}  // namespace blurby
