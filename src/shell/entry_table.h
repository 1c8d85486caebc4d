#pragma once
// The walks that build an archive's entry table for the interactive list, on
// the program reader: one to count the members that have a name and one to
// fill a table of that size. An archive that cannot be read is told once, by
// default with the "Unable to open archive " box.
#include <functional>
#include <string_view>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/archive_entry.h"

namespace blurby {

// Told, once, that an archive could not be read. The interactive program shows
// a timed message box; the batch listing writes to standard error.
using UnreadableArchiveReport = std::function<void(std::string_view archiveName)>;
// "Unable to open archive " for 3 seconds in white on red.
void ShowUnableToOpenArchive(std::string_view archiveName);

struct EntryCount {
  int count = 0;   // members with a name, at least 1 on success
  int status = 0;  // 0, or -1 when the archive could not be read
};
EntryCount CountArchiveEntries(std::string_view archiveName,
                               const UnreadableArchiveReport& report = ShowUnableToOpenArchive);

// Walks the archive again and returns one entry per named member, in header
// order, at most `count` of them. Empty when the archive could not be read.
std::vector<ArchiveEntry> ReadArchiveEntries(
    std::string_view archiveName, int count,
    const UnreadableArchiveReport& report = ShowUnableToOpenArchive);

}  // namespace blurby
