/*
 * Counts and reads an archive's entries through the program reader, turning an empty optional into
 * one report and a plain failure value.
 */
#include "shell/entry_table.h"

#include <optional>
#include <utility>

#include "shell/message_box.h"
#include "shell/program_reader.h"

namespace blurby {

void ShowUnableToOpenArchive(std::string_view /*archiveName*/) {
  MessageBox(1, kUnableToOpenArchive, 3, kMessageAttr);
}

EntryCount CountArchiveEntries(std::string_view archiveName, const UnreadableArchiveReport& report) {
  const std::optional<int> count = CountEntries(ProgramReader(), archiveName);
  if (!count) {
    // Calling an empty std::function would throw, so a caller that passes none learns of the
    // failure only from the status.
    if (report) report(archiveName);
    return EntryCount{0, -1};
  }
  return EntryCount{*count, 0};
}

std::vector<ArchiveEntry> ReadArchiveEntries(std::string_view archiveName, int count,
                                             const UnreadableArchiveReport& report) {
  std::optional<std::vector<ArchiveEntry>> entries = ReadEntries(ProgramReader(), archiveName, count);
  if (!entries) {
    if (report) report(archiveName);
    return {};
  }
  // The optional is local, so its vector is moved out instead of copied.
  return std::move(*entries);
}

}  // namespace blurby
