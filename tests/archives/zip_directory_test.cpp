// The ZIP end record and central directory records, over bytes without a file.
#include "archives/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"

namespace blurby {
namespace {

using test::PutLe16;
using test::PutLe32;

// The low half goes first, so 0x140000000 is written as 0x40000000 and then 1, the little-endian
// order of the 64-bit fields in a ZIP.
void PutLe64(std::string& out, std::uint64_t value) {
  PutLe32(out, static_cast<std::uint32_t>(value));
  PutLe32(out, static_cast<std::uint32_t>(value >> 32));
}

// Builds the 22 fixed bytes of an end record and puts the comment behind them. The count goes in
// twice because the format keeps one for this disk and one for the whole archive.
std::string EndRecord(std::uint32_t entries, std::uint32_t size, std::uint32_t offset,
                      const std::string& comment = "") {
  std::string end = "PK\x05\x06";
  PutLe32(end, 0);
  PutLe16(end, entries);
  PutLe16(end, entries);
  PutLe32(end, size);
  PutLe32(end, offset);
  PutLe16(end, static_cast<std::uint32_t>(comment.size()));
  return end + comment;
}

TEST(ZipDirectory, EndRecordIsFoundAtTheEnd) {
  // Four bytes of "data" come first, so the record is expected at 1000 + 4 = 1004. The start is
  // the offset field as stored, not a value worked out from position and size. The comment with a
  // signature is 4 + 18 = 22 bytes, as long as a whole record, so room alone can't rule it out.
  // Read as a record, it would claim a comment of 0x6363 bytes, more than the tail holds.
  struct Case {
    const char* what;
    std::string tail;
    bool found;
    std::int64_t recordAt;  // with the tail starting at file offset 1000
    std::int64_t start;
  } cases[] = {
      {"plain", "data" + EndRecord(2, 100, 50), true, 1004, 50},
      {"with a comment", "data" + EndRecord(2, 100, 50, "made by hand"), true, 1004, 50},
      {"a signature inside the comment is no record", "data" + EndRecord(2, 100, 50, "PK\x05\x06" + std::string(18, 'c')),
       true, 1004, 50},
      {"junk after the record", "data" + EndRecord(1, 10, 7) + "junk", true, 1004, 7},
      {"none", std::string(100, 'x'), false, 0, 0},
      {"shorter than a record", "PK\x05\x06", false, 0, 0},
  };
  for (const Case& c : cases) {
    ZipEndRecord end;
    EXPECT_EQ(FindZipEndRecord(c.tail, 1000, end), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(end.recordAt, c.recordAt) << c.what;
    EXPECT_EQ(end.directoryStart, c.start) << c.what;
    EXPECT_FALSE(end.needsZip64) << c.what;
  }
}

TEST(ZipDirectory, Zip64EndRecordGivesTheRealValues) {
  std::string locator = "PK\x06\x07";
  PutLe32(locator, 0);
  PutLe64(locator, 0x140000000ull);
  PutLe32(locator, 1);
  ZipEndRecord end;
  // The 20-byte locator stands directly before the end record. The filled-up fields say that the
  // real values are elsewhere, and the locator says where.
  ASSERT_TRUE(FindZipEndRecord(locator + EndRecord(0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu), 0, end));
  ASSERT_TRUE(end.needsZip64);
  EXPECT_EQ(end.zip64RecordAt, 0x140000000ll);

  std::string record = "PK\x06\x06";
  // The size leaves out the signature and itself: 56 - 4 - 8 = 44.
  PutLe64(record, 44);
  PutLe16(record, 45);
  PutLe16(record, 45);
  PutLe32(record, 0);
  PutLe32(record, 0);
  // 70000 doesn't fit the 16-bit count of the plain end record, so a result of 70000 can only come
  // from here.
  PutLe64(record, 70000);
  PutLe64(record, 70000);
  PutLe64(record, 0x123456ull);
  PutLe64(record, 0x13FEDCBA9ull);
  ASSERT_TRUE(ApplyZip64EndRecord(record, end));
  EXPECT_EQ(end.entries, 70000u);
  EXPECT_EQ(end.directorySize, 0x123456u);
  EXPECT_EQ(end.directoryStart, 0x13FEDCBA9ll);
  // The plain end record was at offset 20, behind the locator. Applying the Zip64 record moves
  // recordAt to that record's own position.
  EXPECT_EQ(end.recordAt, 0x140000000ll);
  EXPECT_FALSE(ApplyZip64EndRecord(record.substr(0, 40), end)) << "cut short";
  // The length is right at 56 bytes, so the missing signature alone has to cause the refusal.
  EXPECT_FALSE(ApplyZip64EndRecord(std::string(56, 'x'), end)) << "no signature";
}

// One central directory record; `extra` is its extra field.
std::string Record(const std::string& name, std::uint32_t packed, std::uint32_t size,
                   std::uint32_t offset, const std::string& extra = "") {
  std::string r = "PK\x01\x02";
  r += std::string(16, '\0');
  PutLe32(r, packed);
  PutLe32(r, size);
  PutLe16(r, static_cast<std::uint32_t>(name.size()));
  PutLe16(r, static_cast<std::uint32_t>(extra.size()));
  PutLe16(r, 0);
  r += std::string(8, '\0');
  PutLe32(r, offset);
  return r + name + extra;
}

// The values must be in the order original size, packed size, offset, and a value belongs here
// only if its field in the record is 0xFFFFFFFF. The foreign block in front makes the parser step
// over 4 + 1 bytes to find the right one.
std::string Zip64Extra(const std::vector<std::uint64_t>& values) {
  std::string extra;
  PutLe16(extra, 0x5455);  // another block first
  PutLe16(extra, 1);
  extra += "t";
  PutLe16(extra, 1);
  PutLe16(extra, static_cast<std::uint32_t>(values.size() * 8));
  for (std::uint64_t v : values) PutLe64(extra, v);
  return extra;
}

TEST(ZipDirectory, RecordsGiveSizesAndLocalHeaders) {
  const std::string records =
      Record("A.TXT", 10, 20, 0) +
      Record("BIG.BIN", 0xFFFFFFFFu, 0xFFFFFFFFu, 100, Zip64Extra({0x200000000ull, 0x180000000ull})) +
      Record("FAR.TXT", 5, 5, 0xFFFFFFFFu, Zip64Extra({0x300000000ull})) +
      Record("PACKED.BIN", 0xFFFFFFFFu, 7, 300, Zip64Extra({0x100000001ull}));
  std::vector<ZipDirectoryMember> members;
  // The signature behind the last record ends the parsing and isn't counted in the result. Offsets
  // are relative to the base of 3000, so BIG.BIN at 100 becomes 3100.
  EXPECT_EQ(ParseZipDirectory(records + "PK\x05\x06", 3000, members), records.size());
  ASSERT_EQ(members.size(), 4u);
  struct Expected {
    std::int64_t local;
    std::uint64_t packed, original;
  } expected[] = {
      {3000, 10, 20},
      {3100, 0x180000000ull, 0x200000000ull},  // original first in the block
      {3000 + 0x300000000ll, 5, 5},
      {3300, 0x100000001ull, 7},
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].localHeader, expected[i].local) << i;
    EXPECT_EQ(members[i].packed, expected[i].packed) << i;
    EXPECT_EQ(members[i].original, expected[i].original) << i;
  }

  std::vector<ZipDirectoryMember> cut;
  const std::string two = Record("A.TXT", 1, 1, 0) + Record("B.TXT", 1, 1, 50);
  // Both records have 46 + 5 = 51 bytes. With one byte of the second missing, parsing stops after
  // 51.
  EXPECT_EQ(ParseZipDirectory(two.substr(0, two.size() - 1), 0, cut), two.size() / 2)
      << "a record cut short is not taken";
  EXPECT_EQ(cut.size(), 1u);
}

TEST(ZipDirectory, NextLocalHeaderComesFromTheDirectory) {
  ZipDirectory directory;
  directory.found = true;
  directory.start = 900;
  directory.members = {{0, 10, 10}, {120, 10, 10}, {500, 10, 10}};
  // The next header is the first one beyond the offset, or the directory start if none follows. An
  // offset inside a member, such as 60, still gives 120 but matches no member, and 950 gives 900
  // although that lies before it.
  struct Case {
    std::int64_t offset;
    std::int64_t next;
    bool member;
  } cases[] = {{0, 120, true}, {120, 500, true}, {500, 900, true}, {60, 120, false}, {950, 900, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZipHeaderAfter(directory, c.offset), c.next) << c.offset;
    EXPECT_EQ(ZipMemberAt(directory, c.offset) != nullptr, c.member) << c.offset;
  }
}

}  // namespace
}  // namespace blurby
