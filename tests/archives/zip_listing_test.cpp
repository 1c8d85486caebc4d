// `blurby --list` of ZIPs whose members only the central directory places
// right: bytes between members, Zip64 records behind leading bytes, Zip64
// values near 2^63, a directory listed in another order than the local
// headers; and ZIPs cut inside their directory. Each is held against
// Python's zipfile, which reads the central directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_members.h"
#include "archives/entry_format.h"
#include "archives/list_command.h"
#include "archives/list_run.h"
#include "archives/zip_bytes.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;
using test::ZipBytes;
using test::ZipMember;
using test::ZipShape;

using Listed = test::ListRun;

Listed List(const std::string& name) { return test::RunList(name, NameCharset::Utf8); }

bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// The listing Python's zipfile gives of `archive`, in our line format (names
// of up to 12 characters only); "BadZipFile" when zipfile cannot read it.
std::string PythonListing(const std::string& archive) {
  std::FILE* pipe = popen(("python3 -c 'import sys, zipfile\n"
                           "try:\n"
                           "  for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                           "    y, m, d = i.date_time[:3]\n"
                           "    print(i.filename, i.file_size, \"%02d/%02d/%02d\" % (m, d, y % 100))\n"
                           "except zipfile.BadZipFile:\n"
                           "  print(\"BadZipFile\")' " +
                           archive + " 2>/dev/null")
                              .c_str(),
                          "r");
  if (pipe == nullptr) return "";
  std::string listing;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (text.starts_with("BadZipFile")) {
      listing = "BadZipFile";
      break;
    }
    // name size date -> name field (12), two spaces, size (7), a space, date
    const std::size_t dateAt = text.rfind(' ');
    const std::size_t sizeAt = text.rfind(' ', dateAt - 1);
    std::string name = text.substr(0, sizeAt);
    name.resize(12, ' ');
    listing += name + "  " + FormatEntrySize(std::stoull(text.substr(sizeAt + 1, dateAt - sizeAt - 1))) + " " +
               text.substr(dateAt + 1);
  }
  pclose(pipe);
  return listing;
}

// One line of our listing: name field, size, date.
std::string Line(std::string name, std::uint64_t size, const std::string& date) {
  name.resize(12, ' ');
  return name + "  " + FormatEntrySize(size) + " " + date + "\n";
}

const std::string kBoth = Line("file1", 13, "01/01/00") + Line("file2", 22, "02/15/09");

ZipMember Named(const std::string& name, const std::string& data) {
  ZipMember member;
  member.name = name;
  member.data = data;
  return member;
}

ZipShape Shape(const std::string& prefix, bool zip64End) {
  ZipShape shape;
  shape.prefix = prefix;
  shape.zip64End = zip64End;
  return shape;
}

std::vector<ZipMember> Two() {
  std::vector<ZipMember> two = {Named("file1", "first member\n"), Named("file2", "second member, longer\n")};
  two[1].date = 0x3A4F;  // 02/15/09
  return two;
}

// The directory lists the second local header first.
std::string SwappedDirectory(std::string zip) {
  const std::size_t first = zip.find("PK\x01\x02");
  const std::size_t second = zip.find("PK\x01\x02", first + 1);
  const std::size_t endAt = zip.rfind("PK\x05\x06");
  return zip.substr(0, first) + zip.substr(second, endAt - second) + zip.substr(first, second - first) +
         zip.substr(endAt);
}

class ZipListingTest : public test::TempDirTest {};

TEST_F(ZipListingTest, MembersComeFromTheCentralDirectoryAsZipfileReadsThem) {
  std::vector<ZipMember> junk = Two();
  junk[0].after = "-JUNK-";
  std::vector<ZipMember> huge = Two();
  huge[0].zip64 = true;
  huge[0].claimedSize = (std::uint64_t{1} << 63) + 4321;
  huge[1].zip64 = true;
  huge[1].claimedSize = ~std::uint64_t{0};
  struct Case {
    const char* what;
    std::string bytes;
    std::string listing;
  } cases[] = {
      {"bytes between members", ZipBytes(junk),
       kBoth},
      {"Zip64 end records behind leading bytes", ZipBytes(Two(), Shape(std::string(1000, 'S'), true)),
       kBoth},
      {"and bytes between its members", ZipBytes(junk, Shape("MZ stub", true)),
       kBoth},
      {"Zip64 sizes near 2^63", ZipBytes(huge, Shape("", true)),
       Line("file1", (std::uint64_t{1} << 63) + 4321, "01/01/00") + Line("file2", ~std::uint64_t{0}, "02/15/09")},
      {"the directory in another order", SwappedDirectory(ZipBytes(Two())),
       Line("file2", 22, "02/15/09") + Line("file1", 13, "01/01/00")},
      {"leading bytes", ZipBytes(Two(), Shape("#!/bin/sh\n", false)),
       kBoth},
  };
  const bool python = HavePython();
  for (const Case& c : cases) {
    TempDir::WriteFile("T.ZIP", c.bytes);
    const Listed listed = List("T.ZIP");
    EXPECT_EQ(listed.status, kListComplete) << c.what;
    EXPECT_EQ(listed.out, c.listing) << c.what;
    EXPECT_EQ(listed.err, "") << c.what;
    if (python) {
      EXPECT_EQ(PythonListing("T.ZIP"), c.listing) << c.what << ": as zipfile lists it";
    }
  }
}

TEST_F(ZipListingTest, AZipCutInsideItsDirectoryIsDamaged) {
  for (const bool zip64 : {false, true}) {
    const std::string whole = ZipBytes(Two(), Shape("", zip64));
    const std::size_t directory = whole.find("PK\x01\x02");
    // Every cut from the directory's first byte to the end record's last
    // but one: the members are read whole, the directory is not.
    for (std::size_t length = directory; length < whole.size(); ++length) {
      SCOPED_TRACE((zip64 ? "Zip64, cut to " : "cut to ") + std::to_string(length));
      TempDir::WriteFile("T.ZIP", whole.substr(0, length));
      const Listed listed = List("T.ZIP");
      EXPECT_EQ(listed.status, kListDamaged);
      EXPECT_EQ(listed.out, kBoth);
      EXPECT_NE(listed.err.find("damaged archive directory at offset " + std::to_string(directory)),
                std::string::npos)
          << listed.err;
      // zipfile cannot read it (a few cuts are enough to show it).
      if ((length - directory) % 16 == 0 && HavePython()) {
        EXPECT_EQ(PythonListing("T.ZIP"), "BadZipFile");
      }
    }
    TempDir::WriteFile("T.ZIP", whole);
    EXPECT_EQ(List("T.ZIP").status, kListComplete);
  }
}

TEST_F(ZipListingTest, AnEmptyZipCutInsideItsEndRecordIsNoArchive) {
  const std::string empty = ZipBytes({});
  ASSERT_EQ(empty.size(), 22u);
  TempDir::WriteFile("T.ZIP", empty);
  EXPECT_EQ(List("T.ZIP").status, kListComplete);
  for (std::size_t length = 4; length < empty.size(); ++length) {
    TempDir::WriteFile("T.ZIP", empty.substr(0, length));
    const Listed listed = List("T.ZIP");
    EXPECT_EQ(listed.status, kListUnreadable) << length;
    EXPECT_EQ(listed.out, "") << length;
  }
  if (HavePython()) {
    EXPECT_EQ(PythonListing("T.ZIP"), "BadZipFile");
  }
}

// The listing reads the central directory alone, as zipfile does; a member
// whose local header disagrees with its record is caught where the members
// are read, by the check of a whole archive.
TEST_F(ZipListingTest, ALocalHeaderThatDisagreesWithItsRecordIsCaughtWhereTheMembersAreRead) {
  const std::string whole = ZipBytes(Two());
  const std::size_t second = whole.find("PK\x03\x04", 1);
  std::string otherName = whole;
  otherName[second + 30 + 4] = '9';  // "file9" where the directory says "file2"
  std::string noHeader = whole;
  noHeader[second + 2] = 'X';
  std::string cutName = whole;  // a name length that runs the header past its record's name
  cutName[second + 26] = 6;
  TempDir::WriteFile("T.ZIP", whole);
  ASSERT_TRUE(ReadAllMembers("T.ZIP").has_value());
  for (const std::string& bytes : {otherName, noHeader, cutName}) {
    TempDir::WriteFile("T.ZIP", bytes);
    const Listed listed = List("T.ZIP");
    EXPECT_EQ(listed.status, kListComplete);
    EXPECT_EQ(listed.out, kBoth);
    EXPECT_EQ(listed.err, "");
    if (HavePython()) {
      EXPECT_EQ(PythonListing("T.ZIP"), kBoth);
    }
    EXPECT_FALSE(ReadAllMembers("T.ZIP").has_value());
  }
  // The directory's own second record is none: the listing stops there.
  std::string badRecord = whole;
  const std::size_t record = whole.find("PK\x01\x02", whole.find("PK\x01\x02") + 1);
  badRecord[record + 3] = 9;
  TempDir::WriteFile("T.ZIP", badRecord);
  const Listed listed = List("T.ZIP");
  EXPECT_EQ(listed.status, kListDamaged);
  EXPECT_EQ(listed.out, Line("file1", 13, "01/01/00"));
  EXPECT_NE(listed.err.find("at offset " + std::to_string(record)), std::string::npos) << listed.err;
}

// Every member's local header is checked where the members are read, close
// ones and far ones alike, behind leading bytes too: the last member's
// header spoiled makes the archive fail the check.
TEST_F(ZipListingTest, TheCheckOfAWholeArchiveReadsEveryLocalHeader) {
  std::vector<ZipMember> many;
  for (int i = 0; i < 300; ++i) many.push_back(Named("m" + std::to_string(i), std::string(i % 7, 'x')));
  std::vector<ZipMember> large = Two();
  for (ZipMember& member : large) member.data = std::string(70000, 'd');  // far apart
  std::vector<ZipMember> longExtra = Two();
  longExtra[1].after = std::string(5000, '\0');  // bytes between the members
  const struct Case {
    const char* what;
    std::vector<ZipMember> members;
    ZipShape shape;
  } cases[] = {
      {"two members", Two(), {}},
      {"300 small members, read in runs", many, {}},
      {"large members", large, {}},
      {"bytes between members", longExtra, {}},
      {"leading bytes", Two(), Shape("MZ stub of a self-extractor", false)},
      {"leading bytes and Zip64 end records", many, Shape(std::string(3000, 'S'), true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = ZipBytes(c.members, c.shape);
    TempDir::WriteFile("T.ZIP", bytes);
    const auto members = ReadAllMembers("T.ZIP");
    ASSERT_TRUE(members.has_value());
    EXPECT_EQ(members->size(), c.members.size());
    std::string spoiled = bytes;
    spoiled[spoiled.rfind("PK\x03\x04") + 3] = 9;
    TempDir::WriteFile("T.ZIP", spoiled);
    EXPECT_EQ(List("T.ZIP").status, kListComplete);
    EXPECT_FALSE(ReadAllMembers("T.ZIP").has_value());
  }
}

TEST_F(ZipListingTest, AUnicodePathGivesTheNameWhateverTheHost) {
  const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e.txt";  // Grüße.txt
  struct Case {
    const char* what;
    std::uint8_t host;
    std::uint8_t version;
    bool goodCrc;
    const char* shown;
  } cases[] = {
      {"MS-DOS", 0, 20, true, "Gr\xC3\xBC\xC3\x9F" "e.txt"},
      {"Unix", 3, 30, true, "Gr\xC3\xBC\xC3\x9F" "e.txt"},
      {"OS/2 HPFS", 6, 20, true, "Gr\xC3\xBC\xC3\x9F" "e.txt"},
      {"NTFS", 11, 50, true, "Gr\xC3\xBC\xC3\x9F" "e.txt"},
      {"Windows", 10, 63, true, "Gr\xC3\xBC\xC3\x9F" "e.txt"},
      {"a block for another name", 3, 30, false, "GRUSSE.TXT"},
  };
  for (const Case& c : cases) {
    ZipMember member = Named("GRUSSE.TXT", "hello\n");
    member.host = c.host;
    member.madeByVersion = c.version;
    member.centralExtra = test::UnicodePathBlock("GRUSSE.TXT", utf8, 1, c.goodCrc);
    TempDir::WriteFile("T.ZIP", ZipBytes({member}));
    const Listed listed = List("T.ZIP");
    EXPECT_EQ(listed.status, kListComplete) << c.what;
    const std::string shown = c.shown;
    const std::size_t characters = shown == utf8 ? 9 : shown.size();
    EXPECT_EQ(listed.out, shown + std::string(12 - characters, ' ') + "        6 01/01/00\n") << c.what;
  }
}

// The first member's name as Python's zipfile decodes it.
std::string PythonName(const std::string& archive) {
  std::FILE* pipe = popen(("python3 -c 'import sys, zipfile\n"
                           "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).namelist()[0].encode())' " +
                           archive + " 2>/dev/null")
                              .c_str(),
                          "r");
  if (pipe == nullptr) return "";
  std::string name;
  for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) name.push_back(static_cast<char>(c));
  pclose(pipe);
  return name;
}

// Names without the UTF-8 flag read by the host and version that wrote them;
// with the flag, as UTF-8 from any host.
TEST_F(ZipListingTest, NamesReadByTheFlagAndTheHost) {
  const std::string bytes = "caf\xC3\xA9.TXT";    // valid UTF-8, and code page 437 too
  const std::string utf8 = "caf\xC3\xA9.TXT";     // café.TXT
  const std::string cp437 = "caf\xE2\x94\x9C\xE2\x8C\x90.TXT";  // caf├⌐.TXT
  const std::string notUtf8 = "\x84\x81\x94.TXT";  // code page 437 only
  struct Case {
    const char* what;
    std::string stored;
    std::uint16_t flags;
    std::uint8_t host;
    std::uint8_t version;
    std::string shown;
    std::size_t characters;
    bool asZipfile;  // zipfile decodes it the same way
  } cases[] = {
      {"MS-DOS", bytes, 0, 0, 20, cp437, 9, true},
      {"OS/2 HPFS", bytes, 0, 6, 20, cp437, 9, true},
      {"NTFS by 5.0", bytes, 0, 11, 50, cp437, 9, true},
      {"MS-DOS by 2.5, the Windows code page", bytes, 0, 0, 25, utf8, 8, false},
      {"MS-DOS by 4.0", bytes, 0, 0, 40, utf8, 8, false},
      {"Unix, no flag (Info-ZIP's zip)", bytes, 0, 3, 30, utf8, 8, false},
      {"NTFS by 6.3", bytes, 0, 11, 63, utf8, 8, false},
      // UTF-8 when valid: the listing shows bytes that are none as "?".
      {"Unix, not UTF-8", notUtf8, 0, 3, 30, "???.TXT", 7, false},
      {"MS-DOS, not UTF-8", notUtf8, 0, 0, 20, "\xC3\xA4\xC3\xBC\xC3\xB6.TXT", 7, true},
      {"UTF-8 flag, MS-DOS", bytes, 0x0800, 0, 20, utf8, 8, true},
      {"UTF-8 flag, Unix", bytes, 0x0800, 3, 63, utf8, 8, true},
  };
  for (const Case& c : cases) {
    ZipMember member = Named(c.stored, "hello\n");
    member.flags = c.flags;
    member.host = c.host;
    member.madeByVersion = c.version;
    TempDir::WriteFile("T.ZIP", ZipBytes({member}));
    const Listed listed = List("T.ZIP");
    EXPECT_EQ(listed.status, kListComplete) << c.what;
    EXPECT_EQ(listed.out, c.shown + std::string(12 - c.characters, ' ') + "        6 01/01/00\n") << c.what;
    if (c.asZipfile && HavePython()) {
      EXPECT_EQ(PythonName("T.ZIP"), c.shown) << c.what;
    }
  }
}

}  // namespace
}  // namespace blurby
