#include "viewer/archive_contents.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
#include "services/keyboard.h"
#include "services/pick_list.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {

constexpr int kWindowSlot = 1;
constexpr int kTop = 5;
constexpr int kLeft = 45;
constexpr int kMaxVisible = 10;
constexpr int kListAttr = 31;
constexpr int kHighlightAttr = 79;
constexpr std::string_view kDescriptionName = "FILE_ID.DIZ";

// A stored name as the program compares and returns it: trailing spaces and
// NULs removed, a-z in capitals. Only those letters: the file an extraction
// makes is found again by a-z case alone, whatever the locale's letters are.
std::string MemberKey(std::string_view name) {
  return AsciiCapitals(TrimTrailingBlanks(name));
}

bool IsDescription(const ArchiveEntry& entry) { return MemberKey(entry.FileName) == kDescriptionName; }

// The search looks at every member, however many (the list shows at most
// 32,767), and stops at the first FILE_ID.DIZ. An archive with no member to
// look at gets the reader's box, as the list does.
ContentsResult FindDescription(const std::string& archive) {
  ContentsResult result;
  const WalkResult walk = WalkArchiveEntries(archive, [&](const ArchiveEntry& entry) {
    result.hasDescription = IsDescription(entry);
    return !result.hasDescription;
  });
  if (walk.members == 0) {
    ShowUnableToOpenArchive(archive);
    result.failed = true;
  }
  return result;
}

ContentsResult ChooseMember(const std::vector<ArchiveEntry>& entries) {
  ContentsResult result;
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const ArchiveEntry& entry : entries) lines.push_back(FormatEntryLine(entry));

  const int count = static_cast<int>(lines.size());
  const int visible = std::min(count, kMaxVisible);
  const int bottom = visible + 6;
  const int right = kLeft + static_cast<int>(lines.front().size()) + 1;
  PopupWindow(kWindowSlot, kPopupOpen, kTop, kLeft, bottom, right, kListAttr);
  StatusLine("Select file to view .....");

  PickResult choice;
  for (;;) {
    choice = PickList(lines, visible, count, choice.selection, kListAttr, kHighlightAttr, kTop + 1,
                      kLeft + 1);
    if (choice.key == keys::Enter || choice.key == keys::Esc) break;
    Beep();
  }

  PopupWindow(kWindowSlot, kPopupClose, kTop, kLeft, bottom, right, kListAttr);
  StatusLine("");

  if (choice.key == keys::Esc) {
    result.failed = true;
    return result;
  }
  const ArchiveEntry& chosen = entries[static_cast<std::size_t>(choice.selection - 1)];
  result.chosenName = MemberKey(chosen.StoredName.empty() ? chosen.FileName : chosen.StoredName);
  return result;
}

}  // namespace

ContentsResult ArchiveContents(const std::string& archive, ContentsMode mode) {
  if (mode == ContentsMode::FindDescription) return FindDescription(archive);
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
