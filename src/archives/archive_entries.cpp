/*
 * Turns a reader's walk over an archive into contents-list entries. The interactive table takes
 * two walks, one to count and one to fill, while the listing functions make one walk that hands
 * each entry to a visitor and then works out why it ended. All of them drive the caller's reader,
 * so one walk must finish before the next starts.
 */
#include "archives/archive_entries.h"

#include <algorithm>
#include <string>

#include "archives/format_date.h"
#include "archives/name_text.h"
#include "services/name_field.h"

namespace blurby {

ArchiveEntry CurrentEntry(const ArchiveReader& reader) {
  ArchiveEntry entry;
  const MemberName& name = reader.Name();
  // The list's 12-character field of the name.
  entry.FileName = EntryNameField(name.stored.empty() ? name.text : name.stored, name.encoding,
                                  static_cast<std::size_t>(kEntryNameWidth));
  entry.StoredName = name.stored;
  entry.Encoding = name.encoding;

  MemberDate date = reader.Date();
  entry.FileDate = kDateTemplate;
  FormatDate(date.month, date.day, date.year, entry.FileDate);
  entry.FileDate.resize(kEntryDateWidth, ' ');

  entry.FileSize = reader.Sizes().original;
  entry.Crc = reader.Crc();
  return entry;
}

// An archive without members also gives nothing, because FindFirst then reports no first member.
std::optional<int> CountEntries(ArchiveReader& reader, std::string_view archiveName) {
  int status = reader.FindFirst(archiveName, kAllMembers);
  if (status != kStatusFound) return std::nullopt;
  int count = 0;
  while (status == kStatusFound && count < kMaxArchiveEntries) {
    ++count;
    reader.FindNext(status);
  }
  reader.Close();
  return count;
}

std::optional<std::vector<ArchiveEntry>> ReadEntries(ArchiveReader& reader, std::string_view archiveName,
                                                     int count) {
  int status = reader.FindFirst(archiveName, kAllMembers);
  if (status != kStatusFound) return std::nullopt;
  std::vector<ArchiveEntry> entries;
  // The clamp keeps a negative count from becoming a huge reservation; the loop then adds nothing,
  // as 0 < -1 is false.
  entries.reserve(static_cast<std::size_t>(std::clamp(count, 0, kMaxArchiveEntries)));
  // Stop where this walk ends: should the archive have changed since it was
  // counted, the table holds what is there rather than repeats of the last.
  while (status == kStatusFound && static_cast<int>(entries.size()) < count) {
    entries.push_back(CurrentEntry(reader));
    reader.FindNext(status);
  }
  reader.Close();
  return entries;
}

WalkResult FinishWalk(ArchiveReader& reader, WalkResult result, bool stopped) {
  reader.Close();
  const WalkStop stop = reader.Stop();
  // Tested first: after an early stop the reader's outcome is still Walking, which would fall
  // through to Unreadable.
  if (stopped) {
    result.end = ListingEnd::Stopped;
  } else if (stop.end == WalkEnd::Damaged) {
    result.end = ListingEnd::Damaged;
    result.damagedAt = stop.offset;
  } else if (stop.end == WalkEnd::EndOfDirectory) {
    result.end = ListingEnd::Complete;
  } else {
    result.end = ListingEnd::Unreadable;
  }
  return result;
}

WalkResult WalkArchiveEntries(ArchiveReader& reader, std::string_view archiveName, const EntryVisitor& visit) {
  // The entry is a temporary that lives only for the call, so a visitor must copy what it keeps.
  return WalkArchiveMembers(reader, archiveName, [&] { return visit(CurrentEntry(reader)); });
}

ArchiveListing ListArchiveEntries(ArchiveReader& reader, std::string_view archiveName) {
  ArchiveListing listing;
  listing.result = WalkArchiveEntries(reader, archiveName, [&](const ArchiveEntry& entry) {
    listing.entries.push_back(entry);
    return true;
  });
  return listing;
}

}  // namespace blurby
