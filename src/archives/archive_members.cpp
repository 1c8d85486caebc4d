#include "archives/archive_members.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "archives/archive_entries.h"
#include "services/ascii_text.h"
#include "services/binary_file.h"

namespace blurby {

namespace {

constexpr std::string_view kZipEndRecord = "PK\x05\x06";
constexpr std::size_t kZipEndRecordSize = 22;

// A ZIP whose whole content is its end record (what zip leaves after the
// last member is deleted).
bool IsEmptyZip(std::string_view path) {
  int handle = 0;
  if (OpenFile(path, 0, 0, handle) != 0) return false;
  std::string bytes(kZipEndRecordSize + 1, '\0');
  const ReadOutcome read = ReadBytes(handle, bytes);
  CloseHandle(handle);
  return read.bytesRead == static_cast<int>(kZipEndRecordSize) &&
         bytes.starts_with(kZipEndRecord) && bytes[8] == 0 && bytes[9] == 0 && bytes[10] == 0 && bytes[11] == 0;
}

std::string TrimmedName(const ArchiveEntry& entry) { return std::string(TrimTrailingBlanks(entry.StoredName)); }

bool IsTopLevelNamed(const ArchiveEntry& entry, const std::string& capitals) {
  const std::string stored = TrimmedName(entry);
  return stored.find_first_of("/\\") == std::string::npos && AsciiCapitals(stored) == capitals;
}

std::vector<std::tuple<std::string, std::int32_t, std::string>> Others(const std::vector<ArchiveEntry>& members,
                                                                      const std::string& capitals) {
  std::vector<std::tuple<std::string, std::int32_t, std::string>> others;
  for (const ArchiveEntry& entry : members) {
    if (!IsTopLevelNamed(entry, capitals)) others.emplace_back(TrimmedName(entry), entry.FileSize, entry.FileDate);
  }
  std::sort(others.begin(), others.end());
  return others;
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> ReadAllMembers(std::string_view path) {
  const EntryCount count = CountArchiveEntries(path, nullptr);
  if (count.status != 0) {
    if (IsEmptyZip(path)) return std::vector<ArchiveEntry>{};
    return std::nullopt;
  }
  std::vector<ArchiveEntry> members = ReadArchiveEntries(path, count.count, nullptr);
  if (members.empty()) return std::nullopt;
  return members;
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
