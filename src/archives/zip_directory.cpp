#include "archives/zip_directory.h"

#include <algorithm>
#include <string>


namespace blurby {

namespace {

std::uint16_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(b, at)) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16);
}
std::uint64_t Le64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(Le32(b, at)) | (static_cast<std::uint64_t>(Le32(b, at + 4)) << 32);
}

bool SignatureAt(std::string_view b, std::size_t at, char third, char fourth) {
  return at + 4 <= b.size() && b[at] == 'P' && b[at + 1] == 'K' && b[at + 2] == third &&
         b[at + 3] == fourth;
}

// End record: signature 0/4, disk 4/2, directory's disk 6/2, entries here
// 8/2, entries 10/2, directory size 12/4, directory offset 16/4, comment
// length 20/2; 22 bytes and the comment.
constexpr std::size_t kEndRecordLength = 22;
constexpr std::size_t kEndEntries = 10, kEndDirectorySize = 12, kEndDirectoryOffset = 16,
                      kEndCommentLength = 20;
// Zip64 locator, just before the end record: signature 0/4, disk 4/4, Zip64
// end record offset 8/8, disks 16/4.
constexpr std::size_t kLocatorLength = 20;
constexpr std::size_t kLocatorRecordOffset = 8;
// Zip64 end record: signature 0/4, ... entries 32/8, directory size 40/8,
// directory offset 48/8.
constexpr std::size_t kZip64RecordLength = 56;
constexpr std::size_t kZip64Entries = 32, kZip64DirectorySize = 40, kZip64DirectoryOffset = 48;
// Central directory record: signature 0/4, ... packed size 20/4, size 24/4,
// name length 28/2, extra length 30/2, comment length 32/2, local header
// offset 42/4; 46 bytes, then name, extra field and comment.
constexpr std::size_t kRecordLength = 46;
constexpr std::size_t kRecordCrc = 16, kRecordPacked = 20, kRecordSize = 24, kRecordNameLength = 28,
                      kRecordExtraLength = 30, kRecordCommentLength = 32, kRecordLocalOffset = 42;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

// The largest end of file that can hold the end record with a comment and
// the Zip64 locator before it.
constexpr std::int64_t kLongestTail = kLocatorLength + kEndRecordLength + 65535;
// Most archives have no comment: a first, small read at the end suffices.
constexpr std::int64_t kShortTail = 1024;
// Directory records are read in runs of this size (more than the longest
// record, so every run holds at least one whole one).
constexpr std::size_t kDirectoryRun = 256 * 1024;

// The Zip64 values of the record's extra field stand in for those marked
// with all ones, in the order original size, packed size, local offset.
void ApplyZip64Extra(std::string_view extra, ZipDirectoryMember& member, bool originalMarked,
                     bool packedMarked, bool offsetMarked) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::size_t blockEnd = at + 4 + Le16(extra, at + 2);
    if (Le16(extra, at) == kZip64ExtraId) {
      std::size_t field = at + 4;
      const std::size_t end = std::min(blockEnd, extra.size());
      if (originalMarked && field + 8 <= end) {
        member.original = Le64(extra, field);
        field += 8;
      }
      if (packedMarked && field + 8 <= end) {
        member.packed = Le64(extra, field);
        field += 8;
      }
      if (offsetMarked && field + 8 <= end) {
        member.localHeader = static_cast<std::int64_t>(Le64(extra, field) & 0x7FFFFFFFFFFFFFFFu);
      }
      return;
    }
    at = blockEnd;
  }
}

// `count` bytes at file offset `offset`; fewer at the end of the file.
std::string ReadAt(const platform::ReadOnlyFile& file, std::int64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  const platform::ReadResult read =
      count == 0 ? platform::ReadResult{} : file.ReadAt(static_cast<std::uint64_t>(offset), bytes.data(), count);
  bytes.resize(read.error != 0 ? 0 : read.bytes);
  return bytes;
}

bool FindEnd(const platform::ReadOnlyFile& file, std::int64_t length, std::int64_t tailLength, ZipEndRecord& end) {
  const std::int64_t take = std::min(length, tailLength);
  const std::string tail = ReadAt(file, length - take, static_cast<std::size_t>(take));
  return FindZipEndRecord(tail, length - take, end);
}

}  // namespace

bool FindZipEndRecord(std::string_view tail, std::int64_t tailStart, ZipEndRecord& end) {
  if (tail.size() < kEndRecordLength) return false;
  // The record whose comment reaches the end of the file is the one; a
  // signature inside a comment is not. Without such a record, the last.
  std::size_t chosen = std::string_view::npos;
  for (std::size_t at = tail.size() - kEndRecordLength + 1; at-- > 0;) {
    if (!SignatureAt(tail, at, 5, 6)) continue;
    if (chosen == std::string_view::npos) chosen = at;
    if (at + kEndRecordLength + Le16(tail, at + kEndCommentLength) == tail.size()) {
      chosen = at;
      break;
    }
  }
  if (chosen == std::string_view::npos) return false;
  const std::size_t at = chosen;
  end = ZipEndRecord{};
  end.entries = Le16(tail, at + kEndEntries);
  end.directorySize = Le32(tail, at + kEndDirectorySize);
  end.directoryStart = Le32(tail, at + kEndDirectoryOffset);
  end.recordAt = tailStart + static_cast<std::int64_t>(at);
  if (at >= kLocatorLength && SignatureAt(tail, at - kLocatorLength, 6, 7)) {
    end.needsZip64 = true;
    end.zip64RecordAt = static_cast<std::int64_t>(
        Le64(tail, at - kLocatorLength + kLocatorRecordOffset) & 0x7FFFFFFFFFFFFFFFu);
  }
  return true;
}

bool ApplyZip64EndRecord(std::string_view record, ZipEndRecord& end) {
  if (record.size() < kZip64RecordLength || !SignatureAt(record, 0, 6, 6)) return false;
  end.entries = Le64(record, kZip64Entries);
  end.directorySize = Le64(record, kZip64DirectorySize);
  end.directoryStart =
      static_cast<std::int64_t>(Le64(record, kZip64DirectoryOffset) & 0x7FFFFFFFFFFFFFFFu);
  end.recordAt = end.zip64RecordAt;
  return true;
}

std::size_t ParseZipDirectory(std::string_view bytes, std::int64_t leading,
                              std::vector<ZipDirectoryMember>& members) {
  std::size_t at = 0;
  while (at + kRecordLength <= bytes.size() && SignatureAt(bytes, at, 1, 2)) {
    const std::size_t nameLength = Le16(bytes, at + kRecordNameLength);
    const std::size_t extraLength = Le16(bytes, at + kRecordExtraLength);
    const std::size_t recordEnd =
        at + kRecordLength + nameLength + extraLength + Le16(bytes, at + kRecordCommentLength);
    if (recordEnd > bytes.size()) break;
    const std::uint32_t packed = Le32(bytes, at + kRecordPacked);
    const std::uint32_t original = Le32(bytes, at + kRecordSize);
    const std::uint32_t offset = Le32(bytes, at + kRecordLocalOffset);
    ZipDirectoryMember member{static_cast<std::int64_t>(offset), packed, original,
                              Le32(bytes, at + kRecordCrc)};
    if (packed == kZip64Marker || original == kZip64Marker || offset == kZip64Marker) {
      ApplyZip64Extra(bytes.substr(at + kRecordLength + nameLength, extraLength), member,
                      original == kZip64Marker, packed == kZip64Marker, offset == kZip64Marker);
    }
    member.localHeader += leading;
    members.push_back(member);
    at = recordEnd;
  }
  return at;
}

ZipDirectory ReadZipDirectory(const platform::ReadOnlyFile& file) {
  ZipDirectory directory;
  const platform::LengthResult fileLength = file.Length();
  const std::int64_t length = fileLength.error != 0 ? -1 : static_cast<std::int64_t>(fileLength.length);
  ZipEndRecord end;
  bool found = length > 0 && (FindEnd(file, length, kShortTail, end) ||
                              (length > kShortTail && FindEnd(file, length, kLongestTail, end)));
  if (found && end.needsZip64) {
    found = ApplyZip64EndRecord(ReadAt(file, end.zip64RecordAt, kZip64RecordLength), end);
  }
  // Whatever stands before the directory's own idea of where it starts is
  // leading bytes; a directory that claims more than the file holds is none.
  const std::int64_t leading = found ? end.recordAt - static_cast<std::int64_t>(end.directorySize) -
                                           end.directoryStart
                                     : -1;
  if (found && leading >= 0 && end.directorySize <= static_cast<std::uint64_t>(end.recordAt)) {
    directory.found = true;
    directory.start = end.directoryStart + leading;
    std::uint64_t left = end.directorySize;
    std::int64_t at = directory.start;
    while (left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kDirectoryRun));
      const std::string run = ReadAt(file, at, want);
      const std::size_t used = ParseZipDirectory(run, leading, directory.members);
      if (used == 0) break;  // no record where one should be: the rest is damaged
      at += static_cast<std::int64_t>(used);
      left -= std::min<std::uint64_t>(left, used);
    }
    std::stable_sort(directory.members.begin(), directory.members.end(),
                     [](const ZipDirectoryMember& a, const ZipDirectoryMember& b) {
                       return a.localHeader < b.localHeader;
                     });
  }
  return directory;
}

const ZipDirectoryMember* ZipMemberAt(const ZipDirectory& directory, std::int64_t offset) {
  auto it = std::lower_bound(directory.members.begin(), directory.members.end(), offset,
                             [](const ZipDirectoryMember& m, std::int64_t at) { return m.localHeader < at; });
  if (it == directory.members.end() || it->localHeader != offset) return nullptr;
  return &*it;
}

std::int64_t ZipHeaderAfter(const ZipDirectory& directory, std::int64_t offset) {
  auto it = std::upper_bound(directory.members.begin(), directory.members.end(), offset,
                             [](std::int64_t at, const ZipDirectoryMember& m) { return at < m.localHeader; });
  return it == directory.members.end() ? directory.start : it->localHeader;
}

}  // namespace blurby
