#include "archives/list_command.h"

#include <string>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"

namespace blurby {

namespace {

// Member names come from the archive: control characters would reach the
// user's terminal as commands, so they are shown as "?".
void AppendListLine(std::string& text, std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  for (char& c : line) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  text += line;
  text += '\n';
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
  for (const ArchiveEntry& entry : entries) AppendListLine(text, FormatEntryLine(entry));
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace blurby
