// The ZIP end record and central directory records, over bytes without a file.
#include "archives/zip_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/zip_bytes.h"
#include "platform/read_only_file.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PutLe16;
using test::PutLe32;
using test::PutLe64;
using test::TempDir;
using test::UnicodePathBlock;
using test::ZipBytes;
using test::ZipMember;
using test::ZipShape;

// An end record of 22 bytes plus the comment. The same count goes into the field for this disk and
// the one for the whole archive, so the record never looks like part of a spanned set.
std::string EndRecord(std::uint32_t entries, std::uint32_t size, std::uint32_t offset,
                      const std::string& comment = "") {
  std::string end = "PK\x05\x06";
  // Four zero bytes cover two 16-bit fields: this disk's number and the number of the disk where
  // the directory starts.
  PutLe32(end, 0);
  PutLe16(end, entries);
  PutLe16(end, entries);
  PutLe32(end, size);
  PutLe32(end, offset);
  PutLe16(end, static_cast<std::uint32_t>(comment.size()));
  return end + comment;
}

// The tail is said to start at file offset 1000, so a record behind the four bytes "data" must be
// reported at 1004. In the third case the comment is itself 22 bytes long and begins with the
// signature: a backward search meets that false record first and has to go on to the real one. The
// junk case shows that a record need not end exactly at the end of the file.
TEST(ZipDirectory, EndRecordIsFoundAtTheEnd) {
  struct Case {
    const char* what;
    std::string tail;
    bool found;
    std::uint64_t recordAt;  // with the tail starting at file offset 1000
    std::uint64_t start;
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
    // Without a record the fields of `end` mean nothing, so they are not compared.
    if (!c.found) continue;
    EXPECT_EQ(end.recordAt, c.recordAt) << c.what;
    EXPECT_EQ(end.directoryStart, c.start) << c.what;
    EXPECT_FALSE(end.needsZip64) << c.what;
  }
}

// Follows the two steps a reader takes. The end record holds the highest value in its count, size
// and offset, which sends the reader to the 20-byte locator just before it, and the locator gives
// the offset of the Zip64 record. The second step fills in the same `end` from that record.
TEST(ZipDirectory, Zip64EndRecordGivesTheRealValues) {
  std::string locator = "PK\x06\x07";
  PutLe32(locator, 0);
  PutLe64(locator, 0x140000000ull);
  PutLe32(locator, 1);
  ZipEndRecord end;
  ASSERT_TRUE(FindZipEndRecord(locator + EndRecord(0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu), 0, end));
  ASSERT_TRUE(end.needsZip64);
  EXPECT_EQ(end.zip64RecordAt, 0x140000000ull);
  EXPECT_EQ(end.locatorAt, 0u);

  std::string record = "PK\x06\x06";
  // The length leaves out the 12 bytes of the signature and of this field: 56 - 12 = 44.
  PutLe64(record, 44);
  PutLe16(record, 45);
  PutLe16(record, 45);
  PutLe32(record, 0);
  PutLe32(record, 0);
  PutLe64(record, 70000);
  PutLe64(record, 70000);
  PutLe64(record, 0x123456ull);
  PutLe64(record, 0x13FEDCBA9ull);
  ASSERT_TRUE(ApplyZip64EndRecord(record, 0x140000000ull, end));
  EXPECT_EQ(end.entries, 70000u);
  EXPECT_EQ(end.directorySize, 0x123456u);
  EXPECT_EQ(end.directoryStart, 0x13FEDCBA9ull);
  // The directory ends where the Zip64 record begins, so the offset passed in becomes its end.
  EXPECT_EQ(end.directoryEnd, 0x140000000ull);
  EXPECT_FALSE(end.spanned);
  EXPECT_FALSE(ApplyZip64EndRecord(record.substr(0, 40), 0, end)) << "cut short";
  // At 56 bytes the length is right, so the signature alone must cause the refusal.
  EXPECT_FALSE(ApplyZip64EndRecord(std::string(56, 'x'), 0, end)) << "no signature";
}

// One central directory record; `extra` is its extra field.
std::string Record(const std::string& name, std::uint32_t packed, std::uint32_t size,
                   std::uint32_t offset, const std::string& extra = "") {
  std::string r = "PK\x01\x02";
  // Sixteen zero bytes stand for the versions, flags, method, time, date and CRC. The host is
  // therefore 0, MS-DOS, which tests of the name encoding rely on.
  r += std::string(16, '\0');
  PutLe32(r, packed);
  PutLe32(r, size);
  PutLe16(r, static_cast<std::uint32_t>(name.size()));
  PutLe16(r, static_cast<std::uint32_t>(extra.size()));
  PutLe16(r, 0);
  // The disk number, the internal attributes and the external attributes: 2 + 2 + 4 bytes.
  r += std::string(8, '\0');
  PutLe32(r, offset);
  return r + name + extra;
}

// `values` must hold just the fields that are 0xFFFFFFFF in the fixed part, in the order size,
// packed size, offset. A Zip64 block does not say which fields it carries; a reader knows it from
// the fixed part alone.
std::string Zip64Extra(const std::vector<std::uint64_t>& values) {
  std::string extra;
  PutLe16(extra, 0x5455);  // another block first
  PutLe16(extra, 1);
  // One byte of data puts the Zip64 block at an odd position, so a reader that does not step by
  // the exact length of the first block misses it.
  extra += "t";
  PutLe16(extra, 1);
  PutLe16(extra, static_cast<std::uint32_t>(values.size() * 8));
  for (std::uint64_t v : values) PutLe64(extra, v);
  return extra;
}

// The second argument, 3000, is the number of leading bytes and is added to each local header
// offset: BIG.BIN at 100 comes out at 3100. FAR.TXT and PACKED.BIN each have a single value in
// their block, which must go to the offset in one and to the packed size in the other, depending
// on which fixed field is full.
TEST(ZipDirectory, RecordsGiveSizesAndLocalHeaders) {
  const std::string records =
      Record("A.TXT", 10, 20, 0) +
      Record("BIG.BIN", 0xFFFFFFFFu, 0xFFFFFFFFu, 100, Zip64Extra({0x200000000ull, 0x180000000ull})) +
      Record("FAR.TXT", 5, 5, 0xFFFFFFFFu, Zip64Extra({0x300000000ull})) +
      Record("PACKED.BIN", 0xFFFFFFFFu, 7, 300, Zip64Extra({0x100000001ull}));
  std::vector<ZipDirectoryMember> members;
  // The signature of an end record after the last record stops the parser without counting as
  // damage, and `used` stops short of it.
  const ZipRecordsRead read = ParseZipDirectory(records + "PK\x05\x06", 3000, members);
  EXPECT_EQ(read.used, records.size());
  EXPECT_FALSE(read.damaged);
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
  // Both records are 46 + 5 = 51 bytes long. With the last of the 102 bytes gone, the parser must
  // stop after the first record, at 51.
  EXPECT_EQ(ParseZipDirectory(two.substr(0, two.size() - 1), 0, cut).used, two.size() / 2)
      << "a record cut short is not taken";
  EXPECT_EQ(cut.size(), 1u);
}

// The directory is filled in by hand with rising offsets, the order in which ReadZipDirectory
// leaves the members. After the last member, at 500, the next stop is the directory's start, 900,
// and an offset past it, 950, gives 900 as well. Offset 60 lies inside the first member: the next
// header is still 120, but no member starts there.
TEST(ZipDirectory, NextLocalHeaderComesFromTheDirectory) {
  ZipDirectory directory;
  directory.found = true;
  directory.start = 900;
  directory.members.resize(3);
  const std::int64_t offsets[] = {0, 120, 500};
  for (int i = 0; i < 3; ++i) directory.members[static_cast<std::size_t>(i)].localHeader = offsets[i];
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


// The flag is bit 11, 0x0800, and wins over host and version; 0x0809 shows that other bits do not
// disturb it. Without flag or Unicode path, the version matters for some hosts and not as a simple
// threshold: MS-DOS at 20 and 63 means code page 437, while 25, 26 and 40 mean UTF-8 when valid.
// NTFS, host 11, is code page 437 at 50 but not at 20.
TEST(ZipDirectory, NameEncodingFollowsTheFlagTheUnicodePathAndTheHost) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::uint8_t version;
    std::uint8_t host;
    bool unicodePath;
    NameEncoding expected;
  } cases[] = {
      {"UTF-8 flag", 0x0800, 20, 0, false, NameEncoding::Utf8},
      {"Unicode path block", 0, 20, 0, true, NameEncoding::Utf8},
      {"UTF-8 flag among others", 0x0809, 63, 11, false, NameEncoding::Utf8},
      {"MS-DOS", 0, 20, 0, false, NameEncoding::Cp437},
      {"MS-DOS, version 6.3", 0, 63, 0, false, NameEncoding::Cp437},
      {"MS-DOS by a 2.5 writer", 0, 25, 0, false, NameEncoding::Utf8WhenValid},
      {"MS-DOS by a 2.6 writer", 0, 26, 0, false, NameEncoding::Utf8WhenValid},
      {"MS-DOS by a 4.0 writer", 0, 40, 0, false, NameEncoding::Utf8WhenValid},
      {"OS/2 HPFS", 0, 20, 6, false, NameEncoding::Cp437},
      {"NTFS by a 5.0 writer", 0, 50, 11, false, NameEncoding::Cp437},
      {"NTFS by a 2.0 writer", 0, 20, 11, false, NameEncoding::Utf8WhenValid},
      {"Unix", 0, 30, 3, false, NameEncoding::Utf8WhenValid},
      {"Unix by a 2.5 writer", 0, 25, 3, false, NameEncoding::Utf8WhenValid},
      {"Windows NTFS by 6.3", 0, 63, 10, false, NameEncoding::Utf8WhenValid},
      {"Mac OS X", 0, 20, 19, false, NameEncoding::Utf8WhenValid},
      {"bit 3 is not the UTF-8 flag", 0x0008, 20, 0, false, NameEncoding::Cp437},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZipNameEncoding(c.flags, c.version, c.host, c.unicodePath), c.expected) << c.what;
  }
}

// One record with the given extra field, parsed alone.
ZipDirectoryMember OneRecord(const std::string& name, const std::string& extra, bool* damaged = nullptr,
                             std::uint64_t leading = 0) {
  std::vector<ZipDirectoryMember> members;
  // The three fixed fields are full, so `extra` needs a Zip64 block with three values; with fewer
  // the record counts as damaged.
  const std::string record = Record(name, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, extra);
  const ZipRecordsRead read = ParseZipDirectory(record, leading, members);
  if (damaged != nullptr) *damaged = read.damaged;
  // A record that was refused gives an empty member, so callers that expect damage look at
  // `damaged` first.
  return members.empty() ? ZipDirectoryMember{} : members.front();
}

// The block carries a CRC of the stored name it was made for. If a tool renames the member and
// leaves the block alone, the CRC no longer fits and the stored name must be shown. An unknown
// version or an empty name has the same result. The stored name itself stays in `name` in every
// case; ShownName picks between the two.
TEST(ZipDirectory, UnicodePathGivesTheNameOnlyForItsOwnStoredName) {
  const std::string stored = "\x84\x81\x94.TXT";  // code page 437: a-, u-, o-umlaut
  const std::string utf8 = "\xC3\xA4\xC3\xBC\xC3\xB6.TXT";
  struct Case {
    const char* what;
    std::string block;
    bool taken;
  } cases[] = {
      {"holds", UnicodePathBlock(stored, utf8), true},
      {"CRC of another name", UnicodePathBlock(stored, utf8, 1, false), false},
      {"version 2", UnicodePathBlock(stored, utf8, 2), false},
      {"no name", UnicodePathBlock(stored, ""), false},
  };
  for (const Case& c : cases) {
    // OneRecord fills the fixed sizes and offset with 0xFFFFFFFF, so the Zip64 block has to be
    // there for the record to parse. It also puts the path block third, behind two others.
    std::string extra = Zip64Extra({5, 5, 0}) + c.block;
    const ZipDirectoryMember member = OneRecord(stored, extra);
    EXPECT_EQ(member.name, stored) << c.what;
    EXPECT_EQ(member.hasUnicodeName, c.taken) << c.what;
    EXPECT_EQ(member.ShownName(), c.taken ? utf8 : stored) << c.what;
    EXPECT_EQ(member.encoding, c.taken ? NameEncoding::Utf8 : NameEncoding::Cp437) << c.what << " (MS-DOS)";
    EXPECT_EQ(member.original, 5u) << c.what << ": the Zip64 block before it still counts";
  }
  // A block cut by the end of the extra field gives no name.
  std::string cut = UnicodePathBlock(stored, utf8).substr(0, 7);
  // Seven bytes are the four of the block's header and three of its data, where the header
  // promises 15: five fixed bytes and a name of ten.
  EXPECT_FALSE(OneRecord(stored, Zip64Extra({5, 5, 0}) + cut).hasUnicodeName);
}

// Sizes are kept unsigned and may use the whole 64-bit range, but a local header offset ends up in
// a signed 64-bit integer. Added carelessly, kTop - 8 and 16 leading bytes would wrap to 7 and
// pass for a good offset. The limit is exact: kHalf - 8 plus 8 is 2^63 and is refused, kHalf - 9
// plus 8 is 2^63 - 1 and is the largest accepted.
TEST(ZipDirectory, Zip64ValuesNearTheTopOfTheRangeAreCheckedNeverWrapped) {
  constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  struct Case {
    const char* what;
    std::vector<std::uint64_t> values;  // size, packed size, local header offset
    std::uint64_t leading;
    bool damaged;
  } cases[] = {
      {"sizes just over 2^63", {kHalf + 5, kHalf + 1, 100}, 0, false},
      {"sizes at the top", {kTop, kTop, 100}, 16, false},
      {"offset plus leading bytes past 2^64", {1, 1, kTop - 8}, 16, true},
      {"offset at 2^63", {1, 1, kHalf}, 0, true},
      {"offset plus leading bytes at 2^63", {1, 1, kHalf - 8}, 8, true},
      {"offset just under 2^63", {1, 1, kHalf - 9}, 8, false},
      {"block without the offset", {1, 1}, 0, true},
  };
  for (const Case& c : cases) {
    bool damaged = false;
    const ZipDirectoryMember member = OneRecord("BIG.BIN", Zip64Extra(c.values), &damaged, c.leading);
    EXPECT_EQ(damaged, c.damaged) << c.what;
    if (c.damaged) continue;
    EXPECT_EQ(member.original, c.values[0]) << c.what;
    EXPECT_EQ(member.packed, c.values[1]) << c.what;
    // The sum cannot wrap here, since cases where it would are marked damaged and left above.
    EXPECT_EQ(static_cast<std::uint64_t>(member.localHeader), c.values[2] + c.leading) << c.what;
  }
}

// The start is counted back from the directory's end, 1000 - 100 = 900, and the leading bytes are
// what the claimed start falls short of it, 900 - 860 = 40. Neither subtraction may go below zero.
// In the last two cases it would wrap to a small number, 1005 and 905, so the comparison has to
// come before the subtraction.
TEST(ZipDirectory, DirectoryIsFoundWhereTheEndRecordsSay) {
  ZipEndRecord end;
  end.directoryEnd = 1000;
  struct Case {
    const char* what;
    std::uint64_t size, claimed;
    bool found;
    std::uint64_t start, leading;
  } cases[] = {
      {"right after the members", 100, 900, true, 900, 0},
      {"behind 40 leading bytes", 100, 860, true, 900, 40},
      {"empty", 0, 1000, true, 1000, 0},
      {"larger than the file before it", 1001, 0, false, 0, 0},
      {"claims to start after where it starts", 100, 901, false, 0, 0},
      {"size near 2^64", std::numeric_limits<std::uint64_t>::max() - 4, 0, false, 0, 0},
      {"offset near 2^64", 100, std::numeric_limits<std::uint64_t>::max() - 4, false, 0, 0},
  };
  for (const Case& c : cases) {
    end.directorySize = c.size;
    end.directoryStart = c.claimed;
    std::uint64_t start = 0;
    std::uint64_t leading = 0;
    EXPECT_EQ(LocateZipDirectory(end, start, leading), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(start, c.start) << c.what;
    EXPECT_EQ(leading, c.leading) << c.what;
  }
}

// The remaining fields keep the defaults of ZipMember: written on Unix, version 20, no flags, no
// Zip64 block.
ZipMember Named(const std::string& name, const std::string& data) {
  ZipMember member;
  member.name = name;
  member.data = data;
  return member;
}

ZipShape Shape(const std::string& prefix, bool zip64End, const std::string& comment = "") {
  ZipShape shape;
  shape.prefix = prefix;
  shape.zip64End = zip64End;
  shape.comment = comment;
  return shape;
}

// The layout that later offsets rest on: file1 at 0 with 13 bytes of data, file2 at 48 with 31,
// the directory at 114 with two records of 51 bytes, the end record at 216.
const std::vector<ZipMember> kTwo = {
    Named("file1", "first member\n"),
    Named("file2", "second member, a little longer\n"),
};

// The function gets the bytes from the directory's start to the end of the file, 124 for the plain
// archive. Taking 30 off leaves 94, inside the second record (51 to 102); taking 22 off leaves
// exactly the two records, which is still not whole without an end record. In the Zip64 archive
// the tail is 200 bytes, and 60 off leaves 140, inside the Zip64 record (102 to 158).
TEST(ZipDirectory, DirectoryIsWholeOnlyUpToAWholeEndRecord) {
  const std::string plain = ZipBytes(kTwo);
  const std::string zip64 = ZipBytes(kTwo, Shape("", true));
  const std::size_t directory = plain.find("PK\x01\x02");
  const std::size_t directory64 = zip64.find("PK\x01\x02");
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  } cases[] = {
      {"whole", plain.substr(directory), true},
      {"with a comment", ZipBytes(kTwo, Shape("", false, "hello")).substr(directory), true},
      {"Zip64 end records", zip64.substr(directory64), true},
      {"only the end record", plain.substr(plain.size() - 22), true},
      {"cut inside the first record", plain.substr(directory, 30), false},
      {"cut inside the second record", plain.substr(directory, plain.size() - directory - 30), false},
      {"cut inside the end record", plain.substr(directory, plain.size() - directory - 4), false},
      {"cut after the records", plain.substr(directory, plain.size() - directory - 22), false},
      {"cut inside the Zip64 end record", zip64.substr(directory64, zip64.size() - directory64 - 60), false},
      {"cut before the end record", zip64.substr(directory64, zip64.size() - directory64 - 22), false},
      {"junk after the records", plain.substr(directory, plain.size() - directory - 22) + "JUNK" +
                                     plain.substr(plain.size() - 22),
       false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipDirectoryIsWhole(c.bytes), c.whole) << c.what;
}

// The members of a ZIP file as Python's zipfile reads them: name (as
// zipfile decodes it), size and local header offset, one line each.
std::vector<std::string> PythonMembers(const std::string& archive) {
  std::vector<std::string> lines;
  std::FILE* pipe = popen(("python3 -c 'import sys, zipfile\n"
                           "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                           "  print(i.filename, i.file_size, i.header_offset)' " +
                           archive + " 2>/dev/null")
                              .c_str(),
                          "r");
  // No pipe gives an empty list, as does a Python error, whose message is dropped; the comparison
  // with two expected lines then fails.
  if (pipe == nullptr) return lines;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    // fgets keeps the newline, which the lines made by Ours do not have.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  pclose(pipe);
  return lines;
}

// Each helper opens the named file for one call and lets it go on return, so the tests can write
// the same name again for the next case.
class ZipDirectoryFileTest : public test::TempDirTest {
 protected:
  static ZipDirectory Read(const std::string& name) {
    platform::ReadOnlyFile file;
    EXPECT_EQ(file.Open(name), 0);
    ZipDirectory directory = ReadZipDirectory(file);
    return directory;
  }
  static bool WholeAt(const std::string& name, std::int64_t offset) {
    platform::ReadOnlyFile file;
    EXPECT_EQ(file.Open(name), 0);
    return ZipDirectoryWholeAt(file, offset);
  }
  static std::vector<std::string> Ours(const ZipDirectory& directory) {
    std::vector<std::string> lines;
    // `members` is sorted by local header, while zipfile lists in the directory's order;
    // `directoryOrder` holds the indexes that lead from one to the other.
    for (std::uint32_t i : directory.directoryOrder) {
      const ZipDirectoryMember& m = directory.members[i];
      lines.push_back(m.ShownName() + " " + std::to_string(m.original) + " " + std::to_string(m.localHeader));
    }
    return lines;
  }
};

TEST_F(ZipDirectoryFileTest, MembersAndOffsetsAreThoseZipfileReads) {
  std::vector<ZipMember> junk = kTwo;
  junk[0].after = "-JUNK-";
  std::vector<ZipMember> big = kTwo;
  big[1].zip64 = true;
  // Too large for a signed 64-bit integer, so a size that passes through one on the way would come
  // out negative.
  big[1].claimedSize = (std::uint64_t{1} << 63) + 12345;
  // The directory lists the second local header first.
  std::string reversed = ZipBytes(kTwo);
  const std::size_t first = reversed.find("PK\x01\x02");
  const std::size_t second = reversed.find("PK\x01\x02", first + 1);
  const std::size_t endAt = reversed.size() - 22;
  // Swapping two whole records leaves the directory's start, size and count as they were, so the
  // end record stays right unchanged.
  reversed = reversed.substr(0, first) + reversed.substr(second, endAt - second) +
             reversed.substr(first, second - first) + reversed.substr(endAt);
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t leading;
  } cases[] = {
      {"plain", ZipBytes(kTwo), 0},
      {"bytes between members", ZipBytes(junk), 0},
      {"leading bytes", ZipBytes(kTwo, Shape("#!/bin/sh\nexit 0\n", false)), 17},
      {"Zip64 end records", ZipBytes(kTwo, Shape("", true)), 0},
      {"Zip64 end records behind leading bytes", ZipBytes(kTwo, Shape(std::string(300, 'x'), true)),
       300},
      {"Zip64 sizes near 2^63", ZipBytes(big, Shape("", true)), 0},
      {"with a comment", ZipBytes(kTwo, Shape("", false, "made by hand")), 0},
  };
  // Without Python the comparison with zipfile is left out, and the other checks still run.
  const bool python = std::system("command -v python3 >/dev/null 2>&1") == 0;
  for (const Case& c : cases) {
    TempDir::WriteFile("T.ZIP", c.bytes);
    const ZipDirectory directory = Read("T.ZIP");
    EXPECT_TRUE(directory.found && directory.sound && directory.whole) << c.what;
    EXPECT_EQ(directory.leading, c.leading) << c.what;
    EXPECT_EQ(directory.members.size(), 2u) << c.what;
    if (python) {
      EXPECT_EQ(Ours(directory), PythonMembers("T.ZIP")) << c.what;
    }
    // `start` is a position in the file, leading bytes included, so it can be handed on without
    // adding `leading`.
    EXPECT_TRUE(WholeAt("T.ZIP", directory.start)) << c.what;
  }
  TempDir::WriteFile("R.ZIP", reversed);
  const ZipDirectory directory = Read("R.ZIP");
  ASSERT_EQ(directory.members.size(), 2u);
  EXPECT_EQ(directory.members[0].name, "file1") << "in the order of the local headers";
  EXPECT_EQ(directory.members[directory.directoryOrder[0]].name, "file2") << "listed in the directory's order";
  if (python) {
    EXPECT_EQ(Ours(directory), PythonMembers("R.ZIP"));
  }
}

// Date and time get different values, so a reader that swaps the two neighbouring fields is
// caught. The flag also overrides the MS-DOS host: the name is UTF-8 although the host alone would
// suggest a code page.
TEST_F(ZipDirectoryFileTest, CentralRecordsGiveEveryField) {
  ZipMember member = Named("DOS.TXT", "x");
  member.flags = 0x0800;
  member.madeByVersion = 63;
  member.host = 0;
  member.date = 0x3A4F;
  member.time = 0x6C21;
  TempDir::WriteFile("T.ZIP", ZipBytes({kTwo[0], member}));
  const ZipDirectory directory = Read("T.ZIP");
  ASSERT_EQ(directory.members.size(), 2u);
  const ZipDirectoryMember& m = directory.members[1];
  EXPECT_EQ(m.name, "DOS.TXT");
  EXPECT_EQ(m.flags, 0x0800);
  EXPECT_EQ(m.madeByVersion, 63);
  EXPECT_EQ(m.host, 0);
  EXPECT_EQ(m.method, 0);
  EXPECT_EQ(m.date, 0x3A4F);
  EXPECT_EQ(m.time, 0x6C21);
  EXPECT_EQ(m.crc, 0x8CDC1683u);  // CRC-32 of "x"
  EXPECT_EQ(m.original, 1u);
  // The second header follows the first one's 30 fixed bytes, its 5-byte name and 13 bytes of
  // data, at 48.
  EXPECT_EQ(m.localHeader, 30 + 5 + 13);
  EXPECT_EQ(m.encoding, NameEncoding::Utf8);
  EXPECT_EQ(directory.members[0].encoding, NameEncoding::Utf8WhenValid) << "Unix, no flag";
}

// Separates three answers. `found` needs usable end records, `sound` needs their counts to agree,
// and `whole` needs the records themselves to be readable to the end. A bad record signature
// spoils the last alone, because the end record still agrees with itself.
TEST_F(ZipDirectoryFileTest, DirectoriesThatCannotBeTrusted) {
  const std::string plain = ZipBytes(kTwo);
  const std::size_t directoryAt = plain.find("PK\x01\x02");
  std::string moreEntries = plain;  // the end record counts three, on two disks' worth
  // Byte 8 of the end record is the low byte of the count for this disk. It becomes 1 while the
  // total at byte 10 stays 2.
  moreEntries[moreEntries.size() - 22 + 8] = 1;
  std::string badSignature = plain;
  // rfind picks the second record, so the first can still be read before the damage.
  badSignature[plain.rfind("PK\x01\x02") + 2] = 'X';
  std::string cutZip64 = ZipBytes(kTwo, Shape("", true));
  // With the 56 bytes gone, the locator has moved to the very offset it names, and the reader
  // finds the locator's signature there instead of the record's.
  cutZip64.erase(cutZip64.find("PK\x06\x06"), 56);  // the locator points at nothing
  struct Case {
    const char* what;
    std::string bytes;
    bool found, sound, whole;
  } cases[] = {
      {"cut inside its directory", plain.substr(0, directoryAt + 50), false, false, false},
      {"cut at its end record", plain.substr(0, plain.size() - 1), false, false, false},
      {"entries on this disk are not all", moreEntries, true, false, false},
      {"a record's signature is wrong", badSignature, true, true, false},
      {"Zip64 end record missing", cutZip64, false, false, false},
  };
  for (const Case& c : cases) {
    TempDir::WriteFile("T.ZIP", c.bytes);
    const ZipDirectory directory = Read("T.ZIP");
    EXPECT_EQ(directory.found, c.found) << c.what;
    EXPECT_EQ(directory.sound, c.sound) << c.what;
    EXPECT_EQ(directory.whole, c.whole) << c.what;
  }
  TempDir::WriteFile("CUT.ZIP", plain.substr(0, directoryAt + 50));
  EXPECT_FALSE(WholeAt("CUT.ZIP", static_cast<std::int64_t>(directoryAt)));
  TempDir::WriteFile("T.ZIP", plain);
  EXPECT_TRUE(WholeAt("T.ZIP", static_cast<std::int64_t>(directoryAt)));
  EXPECT_FALSE(WholeAt("T.ZIP", 0)) << "the members are no directory";
}

// Counting back from the end record, now at 221, would put the directory at 221 - 102 = 119, five
// past its claimed start of 114. Those five bytes must not be taken for a prefix, or every local
// header would shift by five. Records at the claimed start settle it.
TEST_F(ZipDirectoryFileTest, BytesBetweenTheDirectoryAndItsEndRecord) {
  // The directory is where it claims to be; the bytes after it are no
  // leading bytes.
  std::string bytes = ZipBytes(kTwo);
  // The end record has no comment, so it is the last 22 bytes.
  bytes.insert(bytes.size() - 22, "EXTRA");
  TempDir::WriteFile("T.ZIP", bytes);
  const ZipDirectory directory = Read("T.ZIP");
  EXPECT_TRUE(directory.whole);
  EXPECT_EQ(directory.leading, 0u);
  ASSERT_EQ(directory.members.size(), 2u);
  // 48 as in the untouched archive; 53 would mean the extra bytes were counted as leading ones.
  EXPECT_EQ(directory.members[1].localHeader, 30 + 5 + 13);
}

}  // namespace
}  // namespace blurby
