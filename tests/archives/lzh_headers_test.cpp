// LZH headers as their levels define them: the sum of levels 0 and 1, the
// header CRC that levels 2 and 3 may carry, level 3's 4-byte lengths, the
// directory extension, and the self-extractor's stub that is no member.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "archives/list_command.h"
#include "archives/list_run.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

using test::Listed;

const PlainMember kReadme{"README.TXT", "hello\r\n", test::DosDate(1993, 7, 4), test::DosTime(10, 30, 0),
                          741781800u};
const PlainMember kDiz{"FILE_ID.DIZ", "A demo\r\n", test::DosDate(1993, 7, 4), test::DosTime(10, 30, 0),
                       741781800u};

std::vector<std::string> StoredNames(const ArchiveListing& listing) {
  std::vector<std::string> names;
  for (const ArchiveEntry& entry : listing.entries) names.push_back(entry.StoredName);
  return names;
}

int ListExit(const std::string& archive) { return test::RunList(archive, NameCharset::Utf8).status; }

class LzhHeadersTest : public test::TempDirTest {};

TEST_F(LzhHeadersTest, EveryLevelListsItsMembers) {
  PlainMember inFolder = kReadme;
  inFolder.name = "GPL-2";
  inFolder.directory = "docs\xFF" "old\xFF";
  PlainMember noCrc = kReadme;
  noCrc.headerCrc = false;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {"level 0", test::LzhArchive({kReadme, kDiz}, 0), {"README.TXT", "FILE_ID.DIZ"}},
      {"level 1", test::LzhArchive({kReadme, kDiz}, 1), {"README.TXT", "FILE_ID.DIZ"}},
      {"level 2", test::LzhArchive({kReadme, kDiz}, 2), {"README.TXT", "FILE_ID.DIZ"}},
      {"level 3: the word size, 4-byte lengths", test::LzhArchive({kReadme, kDiz}, 3),
       {"README.TXT", "FILE_ID.DIZ"}},
      {"level 3 name after its directory", test::LzhArchive({inFolder, kDiz}, 3),
       {"docs/old/GPL-2", "FILE_ID.DIZ"}},
      {"level 2 name after its directory", test::LzhArchive({inFolder, kDiz}, 2),
       {"docs/old/GPL-2", "FILE_ID.DIZ"}},
      {"level 2 without a header CRC is sound", test::LzhArchive({noCrc, kDiz}, 2),
       {"README.TXT", "FILE_ID.DIZ"}},
      {"level 3 without a header CRC is sound", test::LzhArchive({noCrc, kDiz}, 3),
       {"README.TXT", "FILE_ID.DIZ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::WriteFile("T.LZH", c.bytes);
    const ArchiveListing listing = Listed("T.LZH");
    EXPECT_EQ(listing.result.end, ListingEnd::Complete);
    EXPECT_EQ(StoredNames(listing), c.names);
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].FileSize, kReadme.data.size());
    EXPECT_EQ(listing.entries[1].FileSize, kDiz.data.size());
    EXPECT_EQ(listing.entries[1].FileDate.substr(0, 8), "07/04/93");
    EXPECT_EQ(ListExit("T.LZH"), kListComplete);
  }
  // A level 3 name of 15 bytes shows shortened in the 12-character field.
  TempDir::WriteFile("T.LZH", test::LzhArchive({inFolder}, 3));
  EXPECT_EQ(Listed("T.LZH").entries.at(0).FileName, "docs/o~GPL-2");
}

// The second member's header with one byte changed: its check fails, so the
// walk ends there as damaged, after the first member.
TEST_F(LzhHeadersTest, AHeaderThatFailsItsCheckEndsTheWalkAsDamaged) {
  struct Case {
    const char* what;
    int level;
    std::size_t byteInHeader;  // which byte of the second header to change
  } cases[] = {
      {"level 0: a name byte under the sum", 0, 23},
      {"level 0: the sum itself", 0, 1},
      {"level 1: the date under the sum", 1, 17},
      {"level 1: the OS id under the sum", 1, 24 + 11},
      {"level 2: a name byte under the header CRC", 2, 34},
      {"level 2: the header CRC itself", 2, 27},
      {"level 2: the original size", 2, 11},
      {"level 3: a name byte under the header CRC", 3, 40},
      {"level 3: the time", 3, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first = test::LzhArchive({kReadme}, c.level);
    const std::size_t second = first.size() - 1;  // without its end byte
    std::string bytes = test::LzhArchive({kReadme, kDiz}, c.level);
    bytes[second + c.byteInHeader] = static_cast<char>(bytes[second + c.byteInHeader] ^ 0x01);
    TempDir::WriteFile("BAD.LZH", bytes);
    const ArchiveListing listing = Listed("BAD.LZH");
    EXPECT_EQ(StoredNames(listing), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(listing.result.end, ListingEnd::Damaged);
    EXPECT_EQ(listing.result.damagedAt, static_cast<std::int64_t>(second));
    EXPECT_EQ(ListExit("BAD.LZH"), kListDamaged);
  }
}

// The typed end of the walk tells a failed check from a header cut by the
// end of the file.
TEST_F(LzhHeadersTest, TheWalkSaysWhetherAHeaderFailedItsCheckOrWasCut) {
  for (const int level : {0, 1, 2, 3}) {
    SCOPED_TRACE(level);
    const std::size_t second = test::LzhArchive({kReadme}, level).size() - 1;
    const std::string whole = test::LzhArchive({kReadme, kDiz}, level);
    std::string changed = whole;
    changed[second + 12] = static_cast<char>(changed[second + 12] ^ 0x01);  // the original size
    const struct {
      const char* what;
      std::string bytes;
      WalkReason reason;
    } cases[] = {
        {"a changed byte", changed, WalkReason::BadCheck},
        {"cut inside the header", whole.substr(0, second + 30), WalkReason::CutHeader},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      TempDir::WriteFile("BAD.LZH", c.bytes);
      ArchiveReader reader;
      int status = reader.FindFirst("BAD.LZH", "*.*");
      ASSERT_EQ(status, kStatusFound);
      reader.FindNext(status);
      EXPECT_NE(status, kStatusFound);
      EXPECT_EQ(reader.Outcome().end, WalkEnd::Damaged);
      EXPECT_EQ(reader.Outcome().reason, c.reason);
      EXPECT_EQ(reader.Outcome().offset, static_cast<std::int64_t>(second));
    }
  }
}

TEST_F(LzhHeadersTest, AFirstHeaderThatFailsItsCheckIsNoArchive) {
  std::string bytes = test::LzhArchive({kReadme, kDiz}, 0);
  bytes[22] = 'r';  // README.TXT as rEADME.TXT, the sum as it was
  TempDir::WriteFile("BAD.LZH", bytes);
  EXPECT_EQ(Listed("BAD.LZH").result.end, ListingEnd::Unreadable);
  EXPECT_EQ(ListExit("BAD.LZH"), kListUnreadable);
}

TEST_F(LzhHeadersTest, Level3WithAnotherWordSizeIsDamaged) {
  const std::string first = test::LzhArchive({kReadme}, 3);
  std::string bytes = test::LzhArchive({kReadme, kDiz}, 3);
  bytes[first.size() - 1] = 2;  // a word size of 2
  TempDir::WriteFile("BAD.LZH", bytes);
  const ArchiveListing listing = Listed("BAD.LZH");
  EXPECT_EQ(StoredNames(listing), std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(listing.result.end, ListingEnd::Damaged);
}

// A self-extractor's code in a header of its own before the members: stepped
// over, never listed. The PMarc methods of real members are members.
TEST_F(LzhHeadersTest, OnlyTheStubHeaderIsSkipped) {
  PlainMember stub{"\xB4\x09\xCD\x21", std::string(300, '\x90'), test::DosDate(1993, 7, 4)};
  stub.method = "-pms-";
  std::string withStub = test::LzhArchive({stub}, 0);
  withStub.pop_back();  // the end byte: the members follow
  withStub += test::LzhArchive({kReadme, kDiz}, 1);
  TempDir::WriteFile("SFX.LZH", withStub);
  ArchiveListing listing = Listed("SFX.LZH");
  EXPECT_EQ(StoredNames(listing), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(listing.result.end, ListingEnd::Complete);

  std::vector<PlainMember> members = {kReadme, kDiz, kDiz};
  members[0].method = "-pm0-";
  members[1].method = "-pm1-";
  members[2].method = "-pm2-";
  members[2].name = "PM2.DAT";
  TempDir::WriteFile("PM.LZH", test::LzhArchive(members, 0));
  listing = Listed("PM.LZH");
  EXPECT_EQ(StoredNames(listing), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ", "PM2.DAT"}));
  EXPECT_EQ(listing.result.end, ListingEnd::Complete);
}

}  // namespace
// Members that share their moment and members that do not each show their
// own local day, at every level that gives a Unix time, and a walk after the
// time zone changed shows the new zone's day.
TEST_F(LzhHeadersTest, EachMemberShowsTheLocalDayOfItsOwnMoment) {
  const char* const zone = std::getenv("TZ");
  const std::string before = zone != nullptr ? zone : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  PlainMember a = kReadme;
  a.unixTime = 1704067200u;  // 2024-01-01 00:00 UTC
  PlainMember b = a;
  b.name = "B.TXT";
  PlainMember c = a;
  c.name = "C.TXT";
  c.unixTime = 1704067200u + 86400u;  // a day later
  PlainMember d = a;
  d.name = "D.TXT";
  for (int level : {2, 3}) {
    SCOPED_TRACE(level);
    TempDir::WriteFile("T.LZH", test::LzhArchive({a, b, c, d}, level));
    std::vector<std::string> dates;
    for (const ArchiveEntry& entry : Listed("T.LZH").entries) dates.push_back(entry.FileDate.substr(0, 8));
    EXPECT_EQ(dates, (std::vector<std::string>{"01/01/24", "01/01/24", "01/02/24", "01/01/24"}));
    // Midnight in UTC is the evening before west of it.
    setenv("TZ", "EST5", 1);
    tzset();
    dates.clear();
    for (const ArchiveEntry& entry : Listed("T.LZH").entries) dates.push_back(entry.FileDate.substr(0, 8));
    EXPECT_EQ(dates, (std::vector<std::string>{"12/31/23", "12/31/23", "01/01/24", "12/31/23"}));
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  if (zone != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace blurby
