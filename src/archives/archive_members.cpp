#include "archives/archive_members.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "archives/archive_entries.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {

std::string TrimmedName(const ArchiveEntry& entry) { return std::string(TrimTrailingBlanks(entry.StoredName)); }

bool IsTopLevelNamed(const ArchiveEntry& entry, const std::string& capitals) {
  const std::string stored = TrimmedName(entry);
  return stored.find_first_of("/\\") == std::string::npos && AsciiCapitals(stored) == capitals;
}

using MemberKey = std::tuple<std::string, std::uint64_t, std::uint32_t, std::string>;

std::vector<MemberKey> Others(const std::vector<ArchiveEntry>& members, const std::string& capitals) {
  std::vector<MemberKey> others;
  for (const ArchiveEntry& entry : members) {
    if (!IsTopLevelNamed(entry, capitals)) {
      others.emplace_back(TrimmedName(entry), entry.FileSize, entry.Crc, entry.FileDate);
    }
  }
  std::sort(others.begin(), others.end());
  return others;
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> ReadAllMembers(std::string_view path) {
  ArchiveReader reader;
  ArchiveListing listing = ListArchiveEntries(reader, path);
  // A damaged directory cannot confirm anything.
  if (listing.result.end != ListingEnd::Complete) return std::nullopt;
  return std::move(listing.entries);
}

const ArchiveEntry* TopLevelMember(const std::vector<ArchiveEntry>& members, std::string_view name) {
  const std::string capitals = AsciiCapitals(name);
  for (const ArchiveEntry& entry : members) {
    if (IsTopLevelNamed(entry, capitals)) return &entry;
  }
  return nullptr;
}

bool SameOtherMembers(const std::vector<ArchiveEntry>& before, const std::vector<ArchiveEntry>& after,
                      std::string_view name) {
  const std::string capitals = AsciiCapitals(name);
  return Others(before, capitals) == Others(after, capitals);
}

}  // namespace blurby
