#pragma once
// The walks that build an archive's entry table: for the interactive list one
// to count the members that have a name and one to fill a table of that size;
// for everyone else one walk over every member, however many.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "archives/archive_entry.h"

namespace blurby {

// The 16-bit count of the interactive table: an archive with more named
// members shows its first 32,767 there (every other walk sees them all).
inline constexpr int kMaxArchiveEntries = 32767;

inline constexpr const char* kUnableToOpenArchive = "Unable to open archive ";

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

// How a walk over every member ended.
enum class ListingEnd {
  Complete,    // the whole directory was read (an archive without members too)
  Stopped,     // the visitor asked to stop
  Damaged,     // a damaged header ended the walk after the members visited
  Unreadable,  // unknown type, cannot be opened, or not an archive of its type
};
struct WalkResult {
  ListingEnd end = ListingEnd::Unreadable;
  std::size_t members = 0;     // members visited
  std::int64_t damagedAt = 0;  // Damaged: offset of the header where the walk stopped
};
// Called for each named member in header order; returns false to stop.
using EntryVisitor = std::function<bool(const ArchiveEntry&)>;
// One walk over every named member, without any message.
WalkResult WalkArchiveEntries(std::string_view archiveName, const EntryVisitor& visit);

// Every named member (whole stored names, sizes, dates) and how the walk
// ended, without any message: for callers that must see the whole directory,
// such as a check that an archiver's work is there.
struct ArchiveListing {
  WalkResult result;
  std::vector<ArchiveEntry> entries;
};
ArchiveListing ListArchiveEntries(std::string_view archiveName);

}  // namespace blurby
