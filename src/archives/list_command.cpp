#include "archives/list_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
#include "platform/cp437.h"
#include "services/name_field.h"

namespace blurby {

namespace {

// Member names come from the archive: control characters (C1 ones too,
// which 8-bit terminals obey) would reach the user's terminal as commands,
// and bytes that are not UTF-8 as garbage, so each of them is shown as "?".
bool Printable(char32_t cp) { return cp >= 32 && cp != 127 && !(cp >= 0x80 && cp <= 0x9F); }

void AppendListLine(std::string& text, std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  for (std::size_t pos = 0; pos < line.size();) {
    // Runs of printable ASCII, nearly all of a listing, go out as they are.
    std::size_t run = pos;
    while (run < line.size() && static_cast<unsigned char>(line[run]) >= 32 &&
           static_cast<unsigned char>(line[run]) < 127)
      ++run;
    if (run > pos) {
      text.append(line, pos, run - pos);
      pos = run;
      continue;
    }
    const std::optional<char32_t> cp = platform::DecodeUtf8(line, pos);
    if (cp && Printable(*cp)) {
      platform::AppendUtf8(text, *cp);
    } else {
      text += '?';
    }
  }
  text += '\n';
}

// The entry's line with its name in the name's own characters rather than
// the screen's code page: a UTF-8 name prints as itself.
std::string ListLine(const ArchiveEntry& entry) {
  const std::string name = ShortenName(entry.StoredName.empty() ? entry.FileName : entry.StoredName);
  const std::size_t width = static_cast<std::size_t>(kEntryNameWidth);
  return name + std::string(width - std::min(width, NameLength(name)), ' ') +
         FormatEntryLine(entry).substr(width);
}

}  // namespace

int RunListCommand(std::string_view archiveName, std::FILE* out, std::FILE* err) {
  bool unreadable = false;
  UnreadableArchiveReport report = [&](std::string_view name) {
    if (unreadable) return;
    unreadable = true;
    std::string message = std::string("blurby: ") + kUnableToOpenArchive + std::string(name) + "\n";
    std::fputs(message.c_str(), err);
  };

  EntryCount counted = CountArchiveEntries(archiveName, report);
  if (counted.status != 0) return 1;
  std::vector<ArchiveEntry> entries = ReadArchiveEntries(archiveName, counted.count, report);
  if (entries.empty()) return 1;

  std::string text;
  text.reserve(entries.size() * (kEntryLineWidth + 1));
  for (const ArchiveEntry& entry : entries) AppendListLine(text, ListLine(entry));
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace blurby
