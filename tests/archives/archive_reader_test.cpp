// An archive reader of the caller's own over byte-built archives in a
// temporary directory: the typed end of its walks, 0-based offsets, and its
// independence from the program's one reader.
#include "archives/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "archives/archive_bytes.h"
#include "shell/program_reader.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

// Builds small archives from these three members, walks them with an ArchiveReader and compares
// the typed outcome with offsets found in the bytes themselves. A walk is FindFirst followed by
// FindNext while the status is kStatusFound; Outcome then tells its end, reason, member count and
// offset. The archives are written under relative names into the fixture's temporary directory,
// and their names matter, since the reader takes the format from them.
const PlainMember kReadme{"README.TXT", "hello world\r\n", test::DosDate(1993, 7, 4)};
const PlainMember kDiz{"FILE_ID.DIZ", "A description\r\n", test::DosDate(2000, 1, 15)};
const PlainMember kNotes{"NOTES.DOC", "notes", test::DosDate(1995, 3, 9)};

// A reader of the test's own: how and where each walk ended, as a value.
class WalkOutcomeTest : public test::TempDirTest {};

struct OutcomeCase {
  const char* label;
  const char* file;
  std::string bytes;  // written as `file` unless empty
  WalkEnd end;
  WalkReason reason;
  std::uint64_t members;
  std::int64_t offset;
  int error = 0;
};

// Gives the 0-based position of the n-th match, counting from 1. Each round searches from one byte
// past the previous match, and the first round, with npos in hand, from 0.
std::size_t Nth(const std::string& bytes, std::string_view what, int n) {
  std::size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = bytes.find(what, at == std::string::npos ? 0 : at + 1);
  return at;
}

TEST_F(WalkOutcomeTest, ReportsMembersOffsetAndReason) {
  const std::string zip = test::ZipArchive({kReadme, kDiz, kNotes});
  const auto second = static_cast<std::int64_t>(Nth(zip, "PK\x03\x04", 2));
  const auto directory = static_cast<std::int64_t>(Nth(zip, "PK\x01\x02", 1));
  // A search that found nothing gives npos, which turns into -1 in the cast, so these two checks
  // also catch a signature that is absent.
  ASSERT_GT(second, 0);
  ASSERT_GT(directory, second);
  // The archive cut 10 bytes into its second local header.
  const std::string cut = zip.substr(0, static_cast<std::size_t>(second) + 10);

  // An ARC whose second header lost its marker byte.
  const std::string arc = test::ArcArchive({kReadme, kDiz});
  // ARC headers have no signature text to search for, so a first walk over the intact archive
  // supplies the second header's offset: 29 header bytes and 13 data bytes put it at 42.
  ArchiveReader probe;
  TempDir::WriteFile("PROBE.ARC", arc);
  int status = probe.FindFirst("PROBE.ARC", "*.*");
  ASSERT_EQ(status, kStatusFound);
  probe.FindNext(status);
  ASSERT_EQ(status, kStatusFound);
  const std::int64_t arcSecond = probe.HeaderOffset();
  probe.Close();
  std::string badArc = arc;
  badArc[static_cast<std::size_t>(arcSecond)] = 'X';

  // The complete ZIP ends at its first central directory header, where no further local header
  // follows. The damaged ones stop at the second header with one member counted. ALL.TXT holds the
  // same good ZIP, so its name alone makes it unreadable.
  const OutcomeCase cases[] = {
      {"complete", "ALL.ZIP", zip, WalkEnd::EndOfDirectory, WalkReason::EndOfDirectory, 3, directory},
      {"cut header", "CUT.ZIP", cut, WalkEnd::Damaged, WalkReason::CutHeader, 1, second},
      {"unknown type", "ALL.TXT", zip, WalkEnd::Unreadable, WalkReason::UnknownType, 0, 0},
      {"bad check", "BAD.ARC", badArc, WalkEnd::Damaged, WalkReason::BadCheck, 1, arcSecond},
      {"cannot open", "MISSING.ZIP", "", WalkEnd::Unreadable, WalkReason::CannotOpen, 0, 0, 2},
  };
  for (const OutcomeCase& c : cases) {
    // The row without bytes leaves its file uncreated, which is what makes opening fail.
    if (!c.bytes.empty()) TempDir::WriteFile(c.file, c.bytes);
    ArchiveReader reader;
    int walk = reader.FindFirst(c.file, "*.*");
    while (walk == kStatusFound) reader.FindNext(walk);
    const WalkOutcome& outcome = reader.Outcome();
    EXPECT_EQ(outcome.end, c.end) << c.label;
    EXPECT_EQ(outcome.reason, c.reason) << c.label;
    EXPECT_EQ(outcome.members, c.members) << c.label;
    EXPECT_EQ(outcome.offset, c.offset) << c.label;
    EXPECT_EQ(outcome.error, c.error) << c.label;
    // Stopping after the walk has ended must keep the end and offset already reached, not replace
    // them with a stop by the caller.
    EXPECT_EQ(reader.Stop().end, c.end) << c.label;
    EXPECT_EQ(reader.Stop().offset, c.offset) << c.label;
  }
}

TEST_F(WalkOutcomeTest, MembersCountOnlyThoseThePatternFinds) {
  TempDir::WriteFile("T.ZIP", test::ZipArchive({kReadme, kDiz, kNotes}));
  ArchiveReader reader;
  // README.TXT comes first in the archive but does not match, so the first find has to pass over
  // it without counting it.
  int status = reader.FindFirst("T.ZIP", "*.D*");
  ASSERT_EQ(status, kStatusFound);
  EXPECT_EQ(reader.Name().text, "FILE_ID.DIZ");
  while (status == kStatusFound) reader.FindNext(status);
  EXPECT_EQ(reader.Outcome().members, 2u) << "FILE_ID.DIZ and NOTES.DOC";
  EXPECT_EQ(reader.Outcome().reason, WalkReason::EndOfDirectory);
}

// Offsets are plain 0-based positions; the reader's own walk and the
// program's one reader never meet.
TEST_F(WalkOutcomeTest, OffsetsAreZeroBasedAndReadersAreIndependent) {
  const std::string zip = test::ZipArchive({kReadme, kDiz});
  TempDir::WriteFile("T.ZIP", zip);
  TempDir::WriteFile("T.LZH", test::LzhArchive({kNotes}, 1));
  ArchiveReader reader;
  ASSERT_EQ(reader.FindFirst("T.ZIP", "*.*"), kStatusFound);
  EXPECT_EQ(reader.HeaderOffset(), 0);
  EXPECT_EQ(reader.NextHeaderOffset(), static_cast<std::int64_t>(Nth(zip, "PK\x03\x04", 2)));
  // The program's reader opens another archive while the local reader stands on its first member.
  // If they shared any state, the next step would go on in T.LZH.
  ASSERT_EQ(FindFirstMember("T.LZH", "*.*"), kStatusFound);
  int status = kStatusFound;
  reader.FindNext(status);
  ASSERT_EQ(status, kStatusFound);
  EXPECT_EQ(reader.Name().text, "FILE_ID.DIZ");
  EXPECT_EQ(reader.HeaderOffset(), static_cast<std::int64_t>(Nth(zip, "PK\x03\x04", 2)));
  EXPECT_EQ(GetMemberName().text, "NOTES.DOC");
  EXPECT_EQ(reader.Flags(), 0);
  EXPECT_FALSE(reader.Host().has_value()) << "a ZIP local header names no host";
  reader.Close();
  CloseArchive();
}

}  // namespace
}  // namespace blurby
