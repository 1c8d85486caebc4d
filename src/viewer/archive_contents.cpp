#include "viewer/archive_contents.h"

#include <vector>

#include "archives/entry_format.h"
#include "services/ascii_text.h"
#include "services/name_field.h"
#include "services/box_text.h"
#include "shell/archive_damage.h"
#include "shell/entry_table.h"
#include "shell/find_description.h"
#include "shell/message_box.h"
#include "shell/popup_picker.h"
#include "shell/program_reader.h"

namespace blurby {

namespace {

// Beside the archive picker, as wide as an entry line.
constexpr int kLeft = 45;

// A member that stands for a folder: its stored name ends with a separator.
bool IsFolder(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The whole name of a member, as far as its header shows it.
std::string WholeName(const ArchiveEntry& entry) {
  if (!entry.StoredName.empty()) return entry.StoredName;
  return std::string(TrimBlanks(entry.FileName));
}

constexpr std::string_view kChoosePrompt = "Select file to view .....";
constexpr std::size_t kStatusWidth = 76;

// `prompt`: what the status line says while the list is open.
ContentsResult ChooseMember(const std::vector<ArchiveEntry>& entries, std::string_view prompt) {
  ContentsResult result;
  // No two members look alike in the list.
  std::vector<std::string> whole;
  whole.reserve(entries.size());
  for (const ArchiveEntry& entry : entries) whole.push_back(WholeName(entry));
  const std::vector<std::string> forms = DistinctShortNames(whole);
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ArchiveEntry shown = entries[i];
    if (forms[i] != ShortenName(whole[i])) shown.FileName = NameField(forms[i]);
    lines.push_back(FormatEntryLine(shown));
  }

  const int right = kLeft + static_cast<int>(lines.front().size()) + 1;
  PopupPickerPlace place{kLeft, right, prompt};
  place.wholeNames = whole;
  int line = 0;
  for (;;) {
    line = PickInPopup(lines, place);
    if (line == 0 || !IsFolder(whole[static_cast<std::size_t>(line - 1)])) break;
    // A folder has no text: say so, and the list again with it highlighted.
    ShowTimedMessage(WithName("", whole[static_cast<std::size_t>(line - 1)], " is a folder - nothing to view"));
    place.firstLine = line;
  }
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
  // What can be read of a damaged archive is listed, with the damage named.
  const std::optional<ArchiveDamage> damage = DamageOf(LastWalkOutcome());
  const std::vector<ArchiveEntry> entries = ReadArchiveEntries(archive, counted.count);
  if (entries.empty()) {
    result.failed = true;
    return result;
  }
  const std::string prompt = damage ? DamagedText(archive, *damage).Fit(kStatusWidth) : std::string(kChoosePrompt);
  return ChooseMember(entries, prompt);
}

}  // namespace blurby
