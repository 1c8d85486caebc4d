#pragma once
// A ZIP's central directory, read only where the walk over the local headers
// cannot go on by itself: members whose sizes follow their data (an archive
// written to a pipe or stream) and archives whose members start after leading
// bytes (a self-extractor stub). The end record at the end of the file says
// where the directory lies; its records give each member's sizes and where
// its local header starts.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/read_only_file.h"

namespace blurby {

struct ZipEndRecord {
  std::int64_t directoryStart = 0;  // as the record gives it, before leading bytes
  std::uint64_t directorySize = 0;
  std::uint64_t entries = 0;
  std::int64_t recordAt = 0;  // where the end record (or its Zip64 form) starts in the file
  // The Zip64 end record holds the real values; it lies at this offset.
  bool needsZip64 = false;
  std::int64_t zip64RecordAt = 0;
};

// The last end record in `tail`, the file's last bytes, which start at file
// offset `tailStart`. False when there is none.
bool FindZipEndRecord(std::string_view tail, std::int64_t tailStart, ZipEndRecord& end);
// Reads the Zip64 end record (56 bytes at end.zip64RecordAt) into `end`.
bool ApplyZip64EndRecord(std::string_view record, ZipEndRecord& end);

struct ZipDirectoryMember {
  std::int64_t localHeader = 0;  // file offset, leading bytes included
  std::uint64_t packed = 0;
  std::uint64_t original = 0;
  std::uint32_t crc = 0;
};

// Parses central directory records from the start of `bytes`; `leading` is
// added to each local header offset. Stops at the first byte that is no
// record or at a record cut by the end of `bytes`; returns how many bytes the
// whole records took.
std::size_t ParseZipDirectory(std::string_view bytes, std::int64_t leading,
                              std::vector<ZipDirectoryMember>& members);

struct ZipDirectory {
  bool found = false;
  std::int64_t start = 0;  // file offset of the first record, leading bytes included
  std::vector<ZipDirectoryMember> members;  // in the order of their local headers
};

// Reads the directory of the open archive in a few reads at the end of the
// file.
ZipDirectory ReadZipDirectory(const platform::ReadOnlyFile& file);

// The member whose local header starts at `offset`, or nullptr.
const ZipDirectoryMember* ZipMemberAt(const ZipDirectory& directory, std::int64_t offset);
// Where the next local header after the one at `offset` starts: the next
// member's, or the directory's start after the last.
std::int64_t ZipHeaderAfter(const ZipDirectory& directory, std::int64_t offset);

}  // namespace blurby
