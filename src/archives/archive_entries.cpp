#include "archives/archive_entries.h"

#include <algorithm>
#include <string>

#include "archives/archive_reader.h"
#include "archives/format_date.h"
#include "services/name_field.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

ArchiveEntry CurrentEntry() {
  ArchiveEntry entry;
  const MemberName& name = GetMemberName();
  // The list's 12-character field of the name.
  entry.FileName = NameField(name.stored.empty() ? name.text : name.stored,
                             static_cast<std::size_t>(kEntryNameWidth));
  entry.StoredName = name.stored;

  MemberDate date = GetMemberDate();
  entry.FileDate = kDateTemplate;
  FormatDate(date.month, date.day, date.year, entry.FileDate);
  entry.FileDate.resize(kEntryDateWidth, ' ');

  entry.FileSize = GetMemberSizes().original;
  entry.Crc = GetMemberCrc();
  return entry;
}

}  // namespace

void ShowUnableToOpenArchive(std::string_view /*archiveName*/) {
  MessageBox(1, kUnableToOpenArchive, 3, kMessageAttr);
}

EntryCount CountArchiveEntries(std::string_view archiveName,
                               const UnreadableArchiveReport& report) {
  int status = FindFirstMember(archiveName, kAllMembers);
  if (status != kStatusFound) {
    if (report) report(archiveName);
    return EntryCount{0, -1};
  }
  EntryCount result;
  int walk = kStatusFound;
  while (walk == kStatusFound && result.count < kMaxArchiveEntries) {
    ++result.count;
    FindNextMember(walk);
  }
  CloseArchive();
  return result;
}

std::vector<ArchiveEntry> ReadArchiveEntries(std::string_view archiveName, int count,
                                             const UnreadableArchiveReport& report) {
  std::vector<ArchiveEntry> entries;
  int status = FindFirstMember(archiveName, kAllMembers);
  if (status != kStatusFound) {
    if (report) report(archiveName);
    return entries;
  }
  entries.reserve(static_cast<std::size_t>(std::clamp(count, 0, kMaxArchiveEntries)));
  // Stop where this walk ends: should the archive have changed since it was
  // counted, the table holds what is there rather than repeats of the last.
  while (status == kStatusFound && static_cast<int>(entries.size()) < count) {
    entries.push_back(CurrentEntry());
    FindNextMember(status);
  }
  CloseArchive();
  return entries;
}

WalkResult FinishWalk(WalkResult result, bool stopped) {
  CloseArchive();
  const WalkStop stop = LastWalkStop();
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

WalkResult WalkArchiveEntries(std::string_view archiveName, const EntryVisitor& visit) {
  return WalkArchiveMembers(archiveName, [&] { return visit(CurrentEntry()); });
}

ArchiveListing ListArchiveEntries(std::string_view archiveName) {
  ArchiveListing listing;
  listing.result = WalkArchiveEntries(archiveName, [&](const ArchiveEntry& entry) {
    listing.entries.push_back(entry);
    return true;
  });
  return listing;
}

}  // namespace blurby
