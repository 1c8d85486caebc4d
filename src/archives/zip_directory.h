#pragma once
// A ZIP's central directory: the end record at the end of the file says
// where it lies (the Zip64 end record, when a locator stands before the end
// record), and its records give each member's name, sizes, CRC, host and
// where its local header starts. Every record is read through the field
// tables of archives/header_fields.h; every offset is unsigned and every sum
// of offsets and sizes is checked: one that overflows makes the directory
// damaged, never a wrapped offset.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/header_window.h"
#include "archives/name_encoding.h"
#include "platform/read_only_file.h"

namespace blurby {

struct ZipEndRecord {
  std::uint64_t recordAt = 0;  // where the end record starts in the file
  std::uint32_t disk = 0;
  std::uint32_t directoryDisk = 0;
  std::uint64_t entries = 0;
  bool spanned = false;  // the entries here are not all of them, or more disks hold the archive
  std::uint64_t directorySize = 0;
  std::uint64_t directoryStart = 0;  // as the record gives it, before leading bytes
  // A locator stands before the end record: the Zip64 end record holds the
  // real values. zip64RecordAt is where the locator says it lies.
  bool needsZip64 = false;
  std::uint64_t locatorAt = 0;
  std::uint64_t zip64RecordAt = 0;
  // Where the directory ends: at the Zip64 end record once it was read,
  // otherwise at the end record.
  std::uint64_t directoryEnd = 0;
};

// The end record in `tail`, the file's last bytes, which start at file offset
// `tailStart`: the one whose comment reaches the end of the file, otherwise
// the last. False when there is none.
bool FindZipEndRecord(std::string_view tail, std::uint64_t tailStart, ZipEndRecord& end);
// Takes the values of the Zip64 end record `record`, read at file offset
// `at`, into `end`. False when `record` is no Zip64 end record.
bool ApplyZip64EndRecord(std::string_view record, std::uint64_t at, ZipEndRecord& end);
// Where the Zip64 end record should lie: just before the locator. Leading
// bytes move it from where the locator says; 0 when it cannot lie there.
std::uint64_t Zip64RecordBeforeLocator(const ZipEndRecord& end);

// Where the directory of `end` starts in the file and how many leading bytes
// (a self-extractor's stub) stand before the offsets its records give: the
// difference between where it really ends (directoryEnd) less its size and
// where it claims to start. False when the sums leave the file.
bool LocateZipDirectory(const ZipEndRecord& end, std::uint64_t& start, std::uint64_t& leading);

// What a central record says of its member, but for the name.
struct ZipRecordValues {
  std::int64_t localHeader = 0;  // file offset, leading bytes included
  std::uint64_t packed = 0;
  std::uint64_t original = 0;
  std::uint32_t crc = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint8_t madeByVersion = 0;  // 10 x major + minor of the writer
  std::uint8_t host = 0;           // the writer's system
  std::uint16_t time = 0;          // DOS time and date
  std::uint16_t date = 0;
  bool hasUnicodeName = false;  // a Unicode path block that holds for the stored name
  NameEncoding encoding = NameEncoding::Utf8WhenValid;  // ZipNameEncoding's
};

// One record as it lies in the bytes read: its names are views of them,
// good until those bytes are read over.
struct ZipRecordView : ZipRecordValues {
  std::string_view name;         // the stored name bytes
  std::string_view unicodeName;  // from the Unicode path block; else empty
  // The name to show: the Unicode path's when there is one.
  std::string_view ShownName() const { return hasUnicodeName ? unicodeName : name; }
};

// One record with names of its own.
struct ZipDirectoryMember : ZipRecordValues {
  std::string name;         // the stored name bytes
  std::string unicodeName;  // from a Unicode path block that holds for `name`; else empty
  // The name to show: the Unicode path's when there is one.
  const std::string& ShownName() const { return hasUnicodeName ? unicodeName : name; }
  // Takes the record's values and copies its names.
  void Take(const ZipRecordView& record);
};

// How a central record's name bytes are to be read: UTF-8 when flag bit 11
// says so or a Unicode path block gives the name; otherwise by the host and
// version that wrote it. MS-DOS (but for the writers of versions 2.5, 2.6 and
// 4.0, which wrote the Windows code page), OS/2 HPFS and NTFS from version 5.0
// wrote code page 437; every other host UTF-8 when valid.
NameEncoding ZipNameEncoding(std::uint16_t flags, std::uint8_t madeByVersion, std::uint8_t host,
                             bool unicodePath);

// What a read of one central record found.
enum class ZipRecordRead {
  Record,    // a whole record
  NoRecord,  // bytes that are no record
  Cut,       // a record cut by the end of the bytes
  Damaged,   // a record whose values cannot hold (cut Zip64 block, offset overflow)
  End,       // (the cursor) the directory's last record was read
};
// The record at the start of `bytes` into `member`, whose strings keep their
// storage; `length` is what it takes, name, extra field and comment included.
// `leading` is added to its local header offset. The record is read in
// place, its names left as views of `bytes`; `record` is written only when a
// whole record is found.
ZipRecordRead ParseZipRecord(std::string_view bytes, std::uint64_t leading, ZipRecordView& record,
                             std::size_t& length);

struct ZipRecordsRead {
  std::size_t used = 0;  // bytes of the whole records read
  bool damaged = false;  // a record whose values cannot hold (cut Zip64 block, offset overflow)
};
// Parses central directory records from the start of `bytes`; `leading` is
// added to each local header offset. Stops at the first byte that is no
// record, at a record cut by the end of `bytes` and at a damaged record.
ZipRecordsRead ParseZipDirectory(std::string_view bytes, std::uint64_t leading,
                                 std::vector<ZipDirectoryMember>& members);

// Whether `bytes`, everything from a central directory's first record to the
// end of the file, hold whole records and, after them, the records that end
// a ZIP up to a whole end record.
bool ZipDirectoryIsWhole(std::string_view bytes);

struct ZipDirectory {
  bool found = false;  // an end record, and a directory within the file where it says
  bool sound = false;  // found, on this one disk: the end records hold together
  bool whole = false;  // sound, and whole records fill the directory exactly
  std::int64_t start = 0;  // file offset of the first record, leading bytes included
  std::uint64_t leading = 0;
  std::uint64_t entries = 0;  // as the end record gives them
  std::vector<ZipDirectoryMember> members;  // in the order of their local headers
  // Indexes into `members` in the directory's own order (the order a
  // listing shows).
  std::vector<std::uint32_t> directoryOrder;
};

// Puts the members, read in the directory's order, in the order of their
// local headers and fills directoryOrder.
void IndexZipDirectory(ZipDirectory& directory);

// Where the directory of the open archive lies, from its end records (a few
// reads at the end of the file); none of its records is read.
struct ZipDirectoryPlace {
  bool found = false;  // an end record, and a directory within the file where it says
  bool sound = false;  // found, on this one disk
  std::int64_t start = 0;  // file offset of the first record, leading bytes included
  std::uint64_t size = 0;
  std::uint64_t leading = 0;
  std::uint64_t entries = 0;
};
ZipDirectoryPlace FindZipDirectory(const platform::ReadOnlyFile& file);

// The records of one directory read one after another, in runs of the file:
// one sequential pass, whatever the number of members, in little memory.
class ZipDirectoryCursor {
 public:
  void Start(const ZipDirectoryPlace& place);
  // The next record: Record, End after the last (the records filled the
  // directory exactly), or Damaged (no whole record where one should be).
  // Its names are views of the cursor's run, good until it reads again.
  ZipRecordRead Next(const platform::ReadOnlyFile& file, ZipRecordView& record);
  // What Next would read, without stepping past it.
  ZipRecordRead Peek(const platform::ReadOnlyFile& file, ZipRecordView& record);
  // File offset of the record the next Next reads.
  std::int64_t At() const;

 private:
  ZipRecordRead Read(const platform::ReadOnlyFile& file, ZipRecordView& record, bool step);

  ZipDirectoryPlace place_;
  std::uint64_t done_ = 0;  // bytes of the directory read as records
  std::string run_;
  std::size_t runAt_ = 0;
};

// Reads the directory of the open archive: a few reads at the end of the
// file, then the records in one pass.
ZipDirectory ReadZipDirectory(const platform::ReadOnlyFile& file);
// Whether the local header at `header`'s start is the one `member`'s record
// places there: its signature, its fixed part and name whole in `header`
// (the file's bytes from the offset on) and the record's name.
bool ZipLocalHeaderHolds(std::string_view header, const ZipDirectoryMember& member);
// Whether every member of the open archive's `directory` has a local header
// that holds: one pass in the order of the headers, close ones read in runs.
bool ZipLocalHeadersHold(const platform::ReadOnlyFile& file, const ZipDirectory& directory);

// Whether a whole central directory starts at `offset` of the open archive
// and runs on to a whole end record.
bool ZipDirectoryWholeAt(const platform::ReadOnlyFile& file, std::int64_t offset);

// The member whose local header starts at `offset`, or nullptr.
const ZipDirectoryMember* ZipMemberAt(const ZipDirectory& directory, std::int64_t offset);
// Where the next local header after the one at `offset` starts: the next
// member's, or the directory's start after the last.
std::int64_t ZipHeaderAfter(const ZipDirectory& directory, std::int64_t offset);

}  // namespace blurby
