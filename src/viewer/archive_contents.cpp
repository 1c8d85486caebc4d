#include "viewer/archive_contents.h"

#include <algorithm>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
#include "archives/find_description.h"
#include "services/keyboard.h"
#include "services/pick_list.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"

namespace blurby {

namespace {

constexpr int kWindowSlot = 1;
constexpr int kTop = 5;
constexpr int kLeft = 45;
constexpr int kMaxVisible = 10;
constexpr int kListAttr = 31;
constexpr int kHighlightAttr = 79;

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
