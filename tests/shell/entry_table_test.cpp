// The counting and filling walks that build the entry table, and how they
// report an archive that cannot be read.
#include "shell/entry_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "platform/calendar.h"
#include "platform/dos_files.h"
#include "shell/program_reader.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

const PlainMember kReadme{"README.TXT", "hello world\r\n", test::DosDate(1993, 7, 4)};
const PlainMember kDiz{"FILE_ID.DIZ", "A description\r\n", test::DosDate(2000, 1, 15)};

class ArchiveEntriesTest : public test::TempDirTest {
 protected:
  UnreadableArchiveReport Recorder() {
    // The name arrives as a view and is copied into reported, so it can be compared after the walk
    // has ended. The callback holds this and must not outlive the fixture.
    return [this](std::string_view name) { reported.emplace_back(name); };
  }
  // ProgramReader() gives the reader that the walks share. A walk that left it open would affect
  // the next one, so the tests ask this after successful and failed walks alike.
  static bool ArchiveLeftOpen() { return ProgramReader().IsOpen(); }
  std::vector<std::string> reported;
};

TEST_F(ArchiveEntriesTest, CountThenFill) {
  PlainMember gone{"GONE.TXT", "x", test::DosDate(1999, 1, 1)};
  // The deleted member stands between the two live ones, so the walks must step over it and go on,
  // not stop there.
  gone.deleted = true;
  TempDir::WriteFile("T.ZOO", test::ZooArchive({kReadme, gone, kDiz}));

  EntryCount counted = CountArchiveEntries("T.ZOO", Recorder());
  EXPECT_EQ(counted.status, 0);
  EXPECT_EQ(counted.count, 2) << "the deleted entry has no name";
  EXPECT_FALSE(ArchiveLeftOpen());

  // The count from the first walk is the most entries the second will read. Names come back padded
  // to 12 characters and dates to 10.
  std::vector<ArchiveEntry> entries = ReadArchiveEntries("T.ZOO", counted.count, Recorder());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].FileName, "README.TXT  ");
  EXPECT_EQ(entries[0].FileSize, 13);
  EXPECT_EQ(entries[0].FileDate, "07/04/93  ");
  EXPECT_EQ(entries[1].FileName, "FILE_ID.DIZ ");
  EXPECT_EQ(entries[1].FileDate, "01/15/00  ") << "the year 2000 as 00";
  EXPECT_FALSE(ArchiveLeftOpen());
  EXPECT_TRUE(reported.empty());

  // A second filling must start again at the first member, with nothing left over from the walk
  // before.
  std::vector<ArchiveEntry> again = ReadArchiveEntries("T.ZOO", counted.count, Recorder());
  ASSERT_EQ(again.size(), entries.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].FileName, entries[i].FileName);
    EXPECT_EQ(again[i].FileSize, entries[i].FileSize);
    EXPECT_EQ(again[i].FileDate, entries[i].FileDate);
  }
}

TEST_F(ArchiveEntriesTest, LongNamesAreShortenedToTwelveAndKeptWhole) {
  TempDir::WriteFile("T.ZIP", test::ZipArchive({PlainMember{"DOCS/README.TXT", "r", 0x2000}}));
  std::vector<ArchiveEntry> entries = ReadArchiveEntries("T.ZIP", 1, Recorder());
  ASSERT_EQ(entries.size(), 1u);
  // 15 characters become the first 6, ~ and the last 5. StoredName keeps the full name, since the
  // short form cannot be turned back into it.
  EXPECT_EQ(entries[0].FileName, "DOCS/R~E.TXT");
  EXPECT_EQ(entries[0].StoredName, "DOCS/README.TXT");
}

// A stored name is read whole, however far it reaches past the first read
// of a header (names of 98 bytes and more used to be cut there).
TEST_F(ArchiveEntriesTest, StoredNamesAreReadWholeUpToTheFormatsLimit) {
  const std::string name200 = "DOCS/" + std::string(191, 'n') + ".TXT";
  const std::string name1000 = std::string(996, 'm') + ".TXT";
  // A level 0 header gives its size in one byte, so at most 255; 22 of those bytes are fixed
  // fields, which leaves 233 for the name.
  const std::string name233 = std::string(229, 'l') + ".TXT";  // the most a level 0 header holds
  struct Case {
    const char* archive;
    std::string bytes;
    std::string name;
  } cases[] = {
      {"Z200.ZIP", test::ZipArchive({{name200, "x", 0x2000}, kDiz}), name200},
      {"Z1000.ZIP", test::ZipArchive({{name1000, "x", 0x2000}, kDiz}), name1000},
      {"L0.LZH", test::LzhArchive({{name233, "x", 0x2000}, kDiz}, 0), name233},
      {"L2.LZH", test::LzhArchive({{name1000, "x", 0x2000}, kDiz}, 2), name1000},
  };
  for (const Case& c : cases) {
    TempDir::WriteFile(c.archive, c.bytes);
    const ArchiveListing listing = ListArchiveEntries(c.archive);
    EXPECT_EQ(listing.result.end, ListingEnd::Complete) << c.archive;
    ASSERT_EQ(listing.entries.size(), 2u) << c.archive;
    EXPECT_EQ(listing.entries[0].StoredName, c.name) << c.archive;
    EXPECT_EQ(listing.entries[0].FileSize, 1u) << c.archive;
    // The second member is found only if the step past the first counts its whole name; a step
    // based on a cut name would land inside the header or the data.
    EXPECT_EQ(listing.entries[1].StoredName, "FILE_ID.DIZ") << c.archive << ": the step after it";
  }
}

TEST_F(ArchiveEntriesTest, MonthZeroShowsTodaysDate) {
  // A packed date of 0 has month 0, which is no calendar date.
  TempDir::WriteFile("T.ZIP", test::ZipArchive({PlainMember{"NODATE.TXT", "x", 0}}));
  std::vector<ArchiveEntry> entries = ReadArchiveEntries("T.ZIP", 1, Recorder());
  ASSERT_EQ(entries.size(), 1u);
  platform::CalendarDate today = platform::Today();
  char expected[16];
  std::snprintf(expected, sizeof expected, "%02d/%02d/%02d  ", today.month, today.day,
                today.year % 100);
  EXPECT_EQ(entries[0].FileDate, expected);
}

TEST_F(ArchiveEntriesTest, UnreadableArchiveIsReportedOnceByEachWalk) {
  // The content is a valid ZIP archive, but the file name does not end like one. BAD.ZIP is the
  // reverse case, and MISSING.ZIP is never written.
  TempDir::WriteFile("NOTES.TXT", test::ZipArchive({kReadme}));
  TempDir::WriteFile("BAD.ZIP", "no archive here");
  for (const char* name : {"NOTES.TXT", "BAD.ZIP", "MISSING.ZIP"}) {
    reported.clear();
    EntryCount counted = CountArchiveEntries(name, Recorder());
    EXPECT_EQ(counted.status, -1) << name;
    EXPECT_EQ(counted.count, 0) << name;
    EXPECT_TRUE(ReadArchiveEntries(name, 5, Recorder()).empty()) << name;
    // One report from the counting walk and one from the filling walk, both with the name as it
    // was passed in.
    EXPECT_EQ(reported, (std::vector<std::string>{name, name}));
    EXPECT_FALSE(ArchiveLeftOpen()) << name;
  }
}

TEST_F(ArchiveEntriesTest, FillingStopsWhereAChangedArchiveEnds) {
  TempDir::WriteFile("T.ZIP", test::ZipArchive({kReadme, kDiz, kReadme}));
  EntryCount counted = CountArchiveEntries("T.ZIP", Recorder());
  ASSERT_EQ(counted.count, 3);
  TempDir::WriteFile("T.ZIP", test::ZipArchive({kDiz}));
  // The count of 3 is out of date by now: the file holds one member. Filling treats the count as a
  // limit and ends with the archive.
  std::vector<ArchiveEntry> entries = ReadArchiveEntries("T.ZIP", counted.count, Recorder());
  ASSERT_EQ(entries.size(), 1u) << "no repeats of the last member";
  EXPECT_EQ(entries[0].FileName, "FILE_ID.DIZ ");

  // A count of 0 reads nothing, although the archive still has a member.
  std::vector<ArchiveEntry> fewer = ReadArchiveEntries("T.ZIP", 0, Recorder());
  EXPECT_TRUE(fewer.empty());
  EXPECT_FALSE(ArchiveLeftOpen());
}

TEST_F(ArchiveEntriesTest, CountStopsAt32767Members) {
  // Three members more than the limit, so the archive itself cannot be what ends the count.
  std::vector<PlainMember> members(kMaxArchiveEntries + 3);
  for (std::size_t i = 0; i < members.size(); ++i) {
    members[i].name = "F" + std::to_string(i + 1);
    members[i].date = test::DosDate(1993, 7, 4);
  }
  TempDir::WriteFile("MANY.ARC", test::ArcArchive(members));
  EntryCount counted = CountArchiveEntries("MANY.ARC", Recorder());
  EXPECT_EQ(counted.status, 0);
  EXPECT_EQ(counted.count, kMaxArchiveEntries);
  std::vector<ArchiveEntry> entries = ReadArchiveEntries("MANY.ARC", counted.count, Recorder());
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kMaxArchiveEntries));
  // Names are numbered from 1, so the last entry kept is the one whose number equals the limit;
  // the three after it are dropped.
  EXPECT_EQ(entries.back().FileName, "F32767      ");
  EXPECT_FALSE(ArchiveLeftOpen());
}

// The interactive callers get the timed "Unable to open archive " box.
TEST(ArchiveEntriesMessage, DefaultReportIsTheTimedMessageBox) {
  test::Harness harness;
  TempDir dir;
  // The box is gone again when the call returns, so its frame must be kept to be looked at
  // afterwards.
  harness.console().KeepFrames(true);
  EntryCount counted = CountArchiveEntries("NOTES.TXT");
  EXPECT_EQ(counted.status, -1);
  ASSERT_EQ(harness.console().Frames().size(), 1u);
  const platform::VideoMemory& shown = harness.console().Frames()[0];
  std::string row;
  for (int col = 1; col <= 80; ++col) row.push_back(static_cast<char>(shown.CellAt(10, col)->ch));
  EXPECT_NE(row.find("Unable to open archive"), std::string::npos) << row;
  EXPECT_EQ(row.find("NOTES"), std::string::npos) << "the box does not name the archive";
  // Columns count from 1 and string positions from 0, hence the + 1.
  EXPECT_EQ(shown.CellAt(10, static_cast<int>(row.find("Unable")) + 1)->attr, 79);
  // The PC timer ticks about 18.2 times a second, so 54 ticks are about 2.97 seconds. The
  // harness's clock adds up the sleep asked for.
  EXPECT_NEAR(harness.clock().TotalSlept(), 54 / 18.2, 1e-9) << "three seconds, then closed";
}

}  // namespace
}  // namespace blurby
