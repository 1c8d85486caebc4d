// The program's one reader by its find-first / find-next names, over
// byte-built archives in a temporary directory: type detection, the
// statuses, and walks that end.
#include "shell/program_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "shell/entry_table.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

// Some tests count on these lengths: the name is 10 characters and the data 13 bytes.
const PlainMember kReadme{"README.TXT", "hello world\r\n", test::DosDate(1993, 7, 4)};
const PlainMember kDiz{"FILE_ID.DIZ", "A description\r\n", test::DosDate(2000, 1, 15)};
const PlainMember kNotes{"NOTES.DOC", "notes", test::DosDate(1995, 3, 9)};

std::string NameText(const MemberName& name) { return name.text; }

class ArchiveReaderTest : public test::TempDirTest {
 protected:
  static bool ArchiveLeftOpen() { return ProgramReader().IsOpen(); }
  // Every status of one walk over the whole archive.
  static std::vector<std::string> WalkNames(const std::string& archive, int& endStatus) {
    // The name is taken before each FindNextMember, which moves the reader on to another member.
    // Any status but kStatusFound ends the loop, and the caller gets it to tell one kind of end
    // from another.
    std::vector<std::string> names;
    int status = FindFirstMember(archive, "*.*");
    while (status == kStatusFound) {
      names.push_back(NameText(GetMemberName()));
      FindNextMember(status);
    }
    endStatus = status;
    // Running out of members leaves the archive open, so the walk has to close it before the next
    // test step looks at ArchiveLeftOpen.
    CloseArchive();
    return names;
  }
};

TEST_F(ArchiveReaderTest, TypeComesFromTheLastThreeCharacters) {
  // All four files hold the same good ZIP, so any difference in the results comes from the name
  // alone. BACKUP.AZIP counts as a ZIP because its last three characters are ZIP, while NOTES.TXT
  // is refused in spite of its contents.
  std::string zip = test::ZipArchive({kReadme});
  TempDir::WriteFile("NOTES.TXT", zip);
  TempDir::WriteFile("BACKUP.AZIP", zip);
  TempDir::WriteFile("FILE.Z", zip);
  TempDir::WriteFile("MYZIP", zip);

  EXPECT_EQ(FindFirstMember("NOTES.TXT", "*.*"), kStatusNoMember);
  EXPECT_FALSE(ArchiveLeftOpen()) << "nothing opened";
  EXPECT_EQ(GetArchiveState().type, ArchiveType::None) << "state untouched";
  EXPECT_EQ(FindFirstMember("FILE.Z", "*.*"), kStatusNoMember);
  EXPECT_FALSE(ArchiveLeftOpen());

  ASSERT_EQ(FindFirstMember("BACKUP.AZIP", "*.*"), kStatusFound);
  EXPECT_EQ(GetArchiveState().type, ArchiveType::Zip);
  EXPECT_EQ(NameText(GetMemberName()), "README.TXT");
  CloseArchive();

  // No MYZIP.ZIP, .LZH, .ARC, .PAK, .ZOO or .ARJ: MYZIP itself, as a ZIP.
  ASSERT_EQ(FindFirstMember("myzip", "*.*"), kStatusFound);
  EXPECT_EQ(GetArchiveState().type, ArchiveType::Zip);
  CloseArchive();
}

TEST_F(ArchiveReaderTest, NameWithoutDotProbesExtensionsInOrder) {
  // Both files fit the bare name, but this one holds no archive: finding NOTES.DOC shows that the
  // other was opened. The lower-case file name also has to be found.
  TempDir::WriteFile("DEMO.ARJ", "not read");
  TempDir::WriteFile("demo.lzh", test::LzhArchive({kNotes}, 0));
  ASSERT_EQ(FindFirstMember("demo", "*.*"), kStatusFound);
  EXPECT_EQ(GetArchiveState().type, ArchiveType::Lzh) << ".LZH comes before .ARJ";
  EXPECT_EQ(NameText(GetMemberName()), "NOTES.DOC");
  CloseArchive();
}

TEST_F(ArchiveReaderTest, OpenFailuresGiveTheSystemsCode) {
  // These are DOS error numbers: 2 for a file not found in a directory that exists, 3 when the
  // directory in the path is missing.
  EXPECT_EQ(FindFirstMember("MISSING.ZIP", "*.*"), 2);
  EXPECT_EQ(FindFirstMember("NODIR/MISSING.ZIP", "*.*"), 3);
  TempDir::MakeDirectory("FOLDER.ZIP");
  EXPECT_EQ(FindFirstMember("FOLDER.ZIP", "*.*"), 5) << "access denied, as for a directory on DOS";
  EXPECT_FALSE(ArchiveLeftOpen());
}

TEST_F(ArchiveReaderTest, StatusesOfAWalk) {
  // The status is passed by reference and overwritten; the 0 here only gives it a start value.
  int status = 0;
  FindNextMember(status);
  EXPECT_EQ(status, kStatusNothingRead) << "no archive was ever opened";

  TempDir::WriteFile("TWO.ZIP", test::ZipArchive({kReadme, kDiz}));
  status = FindFirstMember("TWO.ZIP", "*.*");
  ASSERT_EQ(status, kStatusFound);
  EXPECT_EQ(NameText(GetMemberName()), "README.TXT");
  FindNextMember(status);
  ASSERT_EQ(status, kStatusFound);
  EXPECT_EQ(NameText(GetMemberName()), "FILE_ID.DIZ");
  FindNextMember(status);
  EXPECT_EQ(status, kStatusNoMember) << "the central directory ends the walk";
  // A step that finds nothing leaves the previous name in place, so callers must go by the status
  // and not by the name.
  EXPECT_EQ(NameText(GetMemberName()), "FILE_ID.DIZ") << "still the last member found";
  int stays = kStatusNoMember;
  FindNextMember(stays);
  EXPECT_EQ(stays, kStatusNoMember);
  EXPECT_TRUE(ArchiveLeftOpen()) << "open until CloseArchive";
  CloseArchive();
  EXPECT_FALSE(ArchiveLeftOpen());
  status = 0;
  FindNextMember(status);
  EXPECT_EQ(status, kStatusNothingRead) << "nothing open any more";
}

TEST_F(ArchiveReaderTest, PatternSelectsMembersCaseSensitively) {
  TempDir::WriteFile("T.ZIP", test::ZipArchive({kReadme, kDiz, kNotes}));
  ASSERT_EQ(FindFirstMember("T.ZIP", "*.DIZ"), kStatusFound);
  EXPECT_EQ(NameText(GetMemberName()), "FILE_ID.DIZ");
  // The pattern is kept at a fixed 12 characters: the five of *.DIZ and seven blanks.
  EXPECT_EQ(GetArchiveState().pattern, "*.DIZ       ");
  int status = kStatusFound;
  FindNextMember(status);
  EXPECT_EQ(status, kStatusNoMember);
  CloseArchive();
  EXPECT_EQ(FindFirstMember("T.ZIP", "readme.txt"), kStatusNoMember);
  // When the first search finds no member the archive is closed again without a call to
  // CloseArchive, unlike a walk that runs out after a match.
  EXPECT_FALSE(ArchiveLeftOpen());
  ASSERT_EQ(FindFirstMember("T.ZIP", "N?TES.*"), kStatusFound);
  EXPECT_EQ(NameText(GetMemberName()), "NOTES.DOC");
  CloseArchive();
}

TEST_F(ArchiveReaderTest, ArchivesWithoutANamedMember) {
  // Each of these opens but offers no member, and must be closed again. CENTRAL.ZIP is a valid
  // empty ZIP: a 4-byte signature and 18 zero bytes make the 22-byte end record. EMPTY.ARC needs
  // its explicit length of 2, because a string made from the bare literal would stop at the zero
  // byte.
  struct Case {
    const char* file;
    std::string bytes;
    int status;
  } cases[] = {
      {"EMPTY.ZIP", "", kStatusNoMember},
      {"SHORT.ZIP", "PK", kStatusNoMember},
      {"TEXT.ZIP", "just some text that is no archive", kStatusNoMember},
      {"EMPTY.ARC", std::string("\x1a\x00", 2), kStatusNoMember},
      {"CENTRAL.ZIP", "PK\x05\x06" + std::string(18, '\0'), kStatusNoMember},
      {"EMPTY.LZH", std::string(1, '\0'), kStatusNoMember},
  };
  for (const Case& c : cases) {
    TempDir::WriteFile(c.file, c.bytes);
    EXPECT_EQ(FindFirstMember(c.file, "*.*"), c.status) << c.file;
    EXPECT_FALSE(ArchiveLeftOpen()) << c.file;
  }
}

TEST_F(ArchiveReaderTest, ArjHoldingOnlyItsMainHeader) {
  TempDir::WriteFile("MAIN.ARJ", test::ArjMainHeaderOnly());
  int status = 0;
  // An ARJ main header describes the archive itself, so it must not turn up as a member.
  EXPECT_TRUE(WalkNames("MAIN.ARJ", status).empty());
  EXPECT_EQ(status, kStatusNoMember);
  EXPECT_FALSE(ArchiveLeftOpen());
}

TEST_F(ArchiveReaderTest, ShortWindowAtTheStartAndAtTheEnd) {
  std::string tiny = test::ZipArchive({PlainMember{"A", "x", test::DosDate(1993, 7, 4)}});
  // The case needs a file under 128 bytes, so that the header window holds the whole file and its
  // size equals the file's.
  ASSERT_LT(tiny.size(), 128u);
  TempDir::WriteFile("TINY.ZIP", tiny);
  ASSERT_EQ(FindFirstMember("TINY.ZIP", "*.*"), kStatusFound);
  EXPECT_EQ(GetArchiveState().header.size, static_cast<int>(tiny.size()));
  EXPECT_EQ(NameText(GetMemberName()), "A");
  EXPECT_EQ(GetMemberSizes().original, 1);
  CloseArchive();

  // An LZH whose last header is followed by nothing: its window is short.
  std::string lzh = test::LzhArchive({kReadme, kDiz}, 0);
  lzh.pop_back();  // no end byte
  TempDir::WriteFile("NOEND.LZH", lzh);
  int status = 0;
  EXPECT_EQ(WalkNames("NOEND.LZH", status),
            (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(status, kStatusNoMember) << "past the end: nothing read, which is no header";
}

TEST_F(ArchiveReaderTest, ZooWalkFollowsTheChainAndSkipsDeletedEntries) {
  PlainMember gone{"GONE.TXT", "deleted", test::DosDate(1999, 12, 31)};
  // The deleted entry lies in the middle, so the walk has to follow its link to reach FILE_ID.DIZ.
  gone.deleted = true;
  TempDir::WriteFile("T.ZOO", test::ZooArchive({kReadme, gone, kDiz}));
  int status = 0;
  EXPECT_EQ(WalkNames("T.ZOO", status), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(status, kStatusNoMember) << "the empty last entry points back to 0";
}

TEST_F(ArchiveReaderTest, ZooChainRunningPastTheEndOfTheFile) {
  std::string zoo = test::ZooArchive({kReadme, kDiz});
  // The link of FILE_ID.DIZ now leads to the very end of the file. Reading there gives
  // kStatusNothingRead, whereas an LZH walk that runs off its end gives kStatusNoMember.
  zoo.resize(zoo.size() - 51);  // drop the chain's last entry
  TempDir::WriteFile("CUT.ZOO", zoo);
  int status = 0;
  EXPECT_EQ(WalkNames("CUT.ZOO", status), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(status, kStatusNothingRead) << "a read of no bytes";
}

// Headers that lead back: each walk ends, with 9999, after the members
// before the loop.
TEST_F(ArchiveReaderTest, WalksThatWouldGoRoundInCircles) {
  std::string zoo = test::ZooArchive({kReadme, kDiz});
  std::string toItself = zoo;
  // The first entry starts at offset 34, and its link to the next one is the four bytes at 6
  // within the entry. Replacing four bytes by four keeps every other offset valid.
  std::uint32_t first = 34;
  std::string self;
  test::PutLe32(self, first);
  toItself.replace(first + 6, 4, self);  // the first entry names itself as next
  std::string backwards = zoo;
  // The second entry follows the first one's 51 bytes and its 13 bytes of data: 34 + 51 + 13 = 98.
  std::uint32_t second = first + 51 + static_cast<std::uint32_t>(kReadme.data.size());
  backwards.replace(second + 6, 4, self);  // the second points back to the first

  // Without its central directory (which would give every member's place),
  // a ZIP is walked header by header.
  std::string zip = test::ZipArchive({kReadme, kDiz});
  // PK\x01\x02 opens the first central directory record, so this keeps just the local headers and
  // their data.
  zip.resize(zip.find("PK\x01\x02"));
  std::string back;
  // The value is 2^32 - 40. Added to the 30 header bytes and the 10 of the name README.TXT it
  // wraps to 0 in 32 bits, so the next header would be this one again.
  test::PutLe32(back, 0xFFFFFFFFu - 30 - 10 + 1);  // packed -(30 + 10): back to the same header
  std::string zipLoop = zip;
  zipLoop.replace(18, 4, back);

  std::string lzh = test::LzhArchive({kReadme, kDiz}, 0);
  std::string lzhBack;
  test::PutLe32(lzhBack, static_cast<std::uint32_t>(-100));
  std::string lzhLoop = lzh;
  lzhLoop.replace(7, 4, lzhBack);
  // The size field is covered by the header's checksum. With the sum made right again, the
  // backward step of -100 is the only thing wrong with the header.
  test::SetLzhChecksum(lzhLoop);

  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {"SELF.ZOO", toItself, {"README.TXT"}},
      {"BACK.ZOO", backwards, {"README.TXT", "FILE_ID.DIZ"}},
      {"LOOP.ZIP", zipLoop, {"README.TXT"}},
      {"LOOP.LZH", lzhLoop, {"README.TXT"}},
  };
  for (const Case& c : cases) {
    TempDir::WriteFile(c.file, c.bytes);
    int status = 0;
    EXPECT_EQ(WalkNames(c.file, status), c.names) << c.file;
    EXPECT_EQ(status, kStatusNoMember) << c.file;
  }
}

TEST_F(ArchiveReaderTest, ZipLocalHeaderWithoutItsPackedSizeStopsTheWalk) {
  std::string zip = test::ZipArchive({kReadme, kDiz});
  // Offset 18 of a local header is the packed size. Going by it, the next header would be at 30 +
  // 10 + 0 = 40, where the text "hello world" starts, and that is no header.
  zip.replace(18, 4, std::string(4, '\0'));  // packed size 0 although data follow
  // The central directory places every member whatever the local headers say.
  TempDir::WriteFile("NOSIZE.ZIP", zip);
  int status = 0;
  EXPECT_EQ(WalkNames("NOSIZE.ZIP", status), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(status, kStatusNoMember);
  // Without it the walk goes by the local headers and stops there.
  zip.resize(zip.find("PK\x01\x02"));
  TempDir::WriteFile("NOSIZE.ZIP", zip);
  EXPECT_EQ(WalkNames("NOSIZE.ZIP", status), (std::vector<std::string>{"README.TXT"}));
  EXPECT_EQ(status, kStatusNoMember);
}

TEST_F(ArchiveReaderTest, ArcMethod1HasTheShortHeader) {
  // The old-style member comes first, so finding the second one proves that the step over the
  // short header is right: 25 + 13 = 38 bytes.
  TempDir::WriteFile("OLD.ARC", test::ArcMethod1Member(kReadme) + test::ArcArchive({kDiz}));
  ASSERT_EQ(FindFirstMember("OLD.ARC", "*.*"), kStatusFound);
  MemberSizes sizes = GetMemberSizes();
  // A method 1 header has no field for the original size. The data are stored unpacked, so the
  // packed size of 13 serves for both.
  EXPECT_EQ(sizes.original, 13);
  EXPECT_EQ(sizes.packed, 13);
  int status = kStatusFound;
  FindNextMember(status);
  ASSERT_EQ(status, kStatusFound) << "25 bytes plus the packed size further on";
  EXPECT_EQ(NameText(GetMemberName()), "FILE_ID.DIZ");
  CloseArchive();
}

TEST_F(ArchiveReaderTest, SetAndGetState) {
  ArchiveState state;
  state.type = ArchiveType::Arj;
  state.pattern = "VERY_LONG_PATTERN.TXT";
  SetArchiveState(state);
  // Longer patterns are cut to 12 characters and shorter ones filled up with blanks; "*.*" gets
  // nine. No archive needs to be open to set the state.
  EXPECT_EQ(GetArchiveState().pattern, "VERY_LONG_PA");
  state.pattern = "*.*";
  SetArchiveState(state);
  EXPECT_EQ(GetArchiveState().pattern, "*.*         ");
  EXPECT_EQ(GetArchiveState().type, ArchiveType::Arj);
}

}  // namespace
}  // namespace blurby
