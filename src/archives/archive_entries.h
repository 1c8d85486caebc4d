#pragma once
// Walks of an archive with a caller's reader, member by member or as entries
// of the contents list: quiet, whatever the archive holds (the rooms above
// say what an unreadable archive means to their user).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "archives/archive_entry.h"
#include "archives/archive_reader.h"

namespace blurby {

// The 16-bit count of the interactive table: an archive with more named
// members shows its first 32,767 there (every other walk sees them all).
inline constexpr int kMaxArchiveEntries = 32767;

inline constexpr const char* kUnableToOpenArchive = "Unable to open archive ";
// The pattern of a walk over every member.
inline constexpr const char* kAllMembers = "*.*";

// The reader's current member as the contents list holds it.
ArchiveEntry CurrentEntry(const ArchiveReader& reader);

// The named members, at most kMaxArchiveEntries; nothing when the archive
// could not be read.
std::optional<int> CountEntries(ArchiveReader& reader, std::string_view archiveName);
// A second walk: one entry per named member, in header order, at most `count`
// of them; nothing when the archive could not be read.
std::optional<std::vector<ArchiveEntry>> ReadEntries(ArchiveReader& reader, std::string_view archiveName,
                                                     int count);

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
// Closes the reader's archive after a walk that visited `result.members` and
// tells how the walk ended.
WalkResult FinishWalk(ArchiveReader& reader, WalkResult result, bool stopped);
// Called for each named member in header order; returns false to stop.
using EntryVisitor = std::function<bool(const ArchiveEntry&)>;
// One walk over every named member.
WalkResult WalkArchiveEntries(ArchiveReader& reader, std::string_view archiveName, const EntryVisitor& visit);

// The same walk for a caller that reads each member from the reader itself
// (Name, Date, Sizes) rather than as an entry: `visit()` is called at each
// named member and returns false to stop.
template <typename Visit>
WalkResult WalkArchiveMembers(ArchiveReader& reader, std::string_view archiveName, Visit&& visit) {
  WalkResult result;
  int status = reader.FindFirst(archiveName, kAllMembers);
  bool stopped = false;
  while (status == kStatusFound) {
    ++result.members;
    if (!visit()) {
      stopped = true;
      break;
    }
    reader.FindNext(status);
  }
  return FinishWalk(reader, result, stopped);
}

// Every named member (whole stored names, sizes, dates) and how the walk
// ended: for callers that must see the whole directory, such as a check that
// an archiver's work is there.
struct ArchiveListing {
  WalkResult result;
  std::vector<ArchiveEntry> entries;
};
ArchiveListing ListArchiveEntries(ArchiveReader& reader, std::string_view archiveName);

}  // namespace blurby
