#include "archives/archive_members.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "archives/archive_entries.h"
#include "archives/archive_type.h"
#include "archives/zip_directory.h"
#include "services/ascii_text.h"
#include "platform/read_only_file.h"

namespace blurby {

namespace {

std::string TrimmedName(const ArchiveEntry& entry) { return std::string(TrimTrailingBlanks(entry.StoredName)); }

// `capitals` must already be in capitals: "file_id.diz" matches "FILE_ID.DIZ", while
// "docs/file_id.diz" does not.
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

// A ZIP is whole when its central directory is there and names the members
// the listing found, with the same sizes and CRC-32s, and every member's
// local header stands where its record says, with the record's name: a cut
// archive, one whose directory ends early or points at the wrong bytes, is
// not. The listing itself reads only the directory; the members' headers
// are checked here, where the members are read.
bool ZipDirectoryAgrees(std::string_view path, const std::vector<ArchiveEntry>& members) {
  platform::ReadOnlyFile file;
  if (file.Open(path) != 0) return false;
  const ZipDirectory directory = ReadZipDirectory(file);
  if (!directory.found || directory.members.size() != members.size()) return false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // A whole directory gave the listing, in its own order.
    const ZipDirectoryMember& member =
        directory.whole ? directory.members[directory.directoryOrder[i]] : directory.members[i];
    if (member.original != members[i].FileSize || member.crc != members[i].Crc) return false;
  }
  return ZipLocalHeadersHold(file, directory);
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> ReadAllMembers(std::string_view path) {
  ArchiveReader reader;
  ArchiveListing listing = ListArchiveEntries(reader, path);
  // A damaged directory cannot confirm anything.
  if (listing.result.end != ListingEnd::Complete) return std::nullopt;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = AsciiCapitals(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (ArchiveTypeFromName(name) == ArchiveType::Zip && !ZipDirectoryAgrees(path, listing.entries)) {
    return std::nullopt;
  }
  return std::move(listing.entries);
}

// The pointer leads into `members`, so it lasts only while that vector is unchanged; among
// duplicates the first wins.
const ArchiveEntry* TopLevelMember(const std::vector<ArchiveEntry>& members, std::string_view name) {
  const std::string capitals = AsciiCapitals(name);
  for (const ArchiveEntry& entry : members) {
    if (IsTopLevelNamed(entry, capitals)) return &entry;
  }
  return nullptr;
}

// With name "FILE_ID.DIZ", {A.TXT, FILE_ID.DIZ} and {file_id.diz, A.TXT} agree if A.TXT kept its
// size and date.
bool SameOtherMembers(const std::vector<ArchiveEntry>& before, const std::vector<ArchiveEntry>& after,
                      std::string_view name) {
  const std::string capitals = AsciiCapitals(name);
  return Others(before, capitals) == Others(after, capitals);
}

}  // namespace blurby
