// Archives cut short at every length, made by the real archivers and by the
// byte builders: the walk ends with one of its own statuses, lists exactly
// the members whose headers it read whole, leaves no file open, and the
// contents list shows those members or "Unable to open archive ".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "archives/entry_format.h"
#include "platform/dos_files.h"
#include "shell/entry_table.h"
#include "shell/program_reader.h"
#include "shell/status_line.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"
#include "viewer/archive_contents.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1994, 3, 9);

std::vector<PlainMember> ThreeMembers() {
  return {{"A.TXT", "first member\r\n", kDate},
          {"BB.DOC", std::string(40, 'b'), kDate},
          {"C", "", kDate}};
}

struct WalkedMember {
  std::int64_t offset = 0;  // where its header starts
  std::int64_t next = 0;    // where the header after it starts
  std::string line;         // as the contents list shows it
  bool operator==(const WalkedMember&) const = default;
};

struct Walk {
  int firstStatus = 0;
  int endStatus = 0;  // what ended the walk after a successful first find
  std::vector<WalkedMember> members;
};

std::string LineOfCurrentMember() {
  const MemberName name = GetMemberName();
  ArchiveEntry entry;
  entry.FileName = name.text;
  entry.FileName.resize(kEntryNameWidth, ' ');
  const MemberDate date = GetMemberDate();
  entry.FileDate = std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
                   std::to_string(date.year);
  entry.FileDate.resize(kEntryDateWidth, ' ');
  entry.FileSize = GetMemberSizes().original;
  return FormatEntryLine(entry);
}

Walk WalkArchive(const std::string& name) {
  Walk walk;
  walk.firstStatus = FindFirstMember(name, "*.*");
  int status = walk.firstStatus;
  while (status == kStatusFound) {
    const ArchiveState& state = GetArchiveState();
    WalkedMember member;
    member.offset = ProgramReader().HeaderOffset();
    member.next = NextHeaderOffset(state.type, state.header, member.offset);
    member.line = LineOfCurrentMember();
    walk.members.push_back(member);
    FindNextMember(status);
  }
  walk.endStatus = status;
  CloseArchive();
  return walk;
}

int OpenHandles() {
  int open = ProgramReader().IsOpen() ? 1 : 0;
  for (int h = platform::kFirstFileHandle; h < platform::kFirstFileHandle + platform::kMaxOpenFiles; ++h)
    open += platform::IsOpenFileHandle(h) ? 1 : 0;
  return open;
}

int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

struct TruncationCase {
  const char* label;
  const char* archive;  // the name to write, whose ending gives the type
  const char* tool;     // the archiver that makes it, or nullptr for a byte builder
  std::function<std::string()> bytes;  // for byte builders
  const char* command = nullptr;       // for archivers: makes `archive` from A.TXT, BB.DOC, C
};

// Test names show the label, not the bytes of the case.
void PrintTo(const TruncationCase& c, std::ostream* out) { *out << c.label; }

std::string ArcWithMethod1First() {
  const std::vector<PlainMember> members = ThreeMembers();
  return ArcMethod1Member(members[0]) + ArcArchive({members[1], members[2]});
}

std::vector<PlainMember> ThreeWithADeletedOne() {
  std::vector<PlainMember> members = ThreeMembers();
  members.insert(members.begin() + 1, PlainMember{"GONE.TXT", "old", kDate, 0, 0, true});
  return members;
}

const TruncationCase kCases[] = {
    {"ZipBuilt", "T.ZIP", nullptr, [] { return ZipArchive(ThreeMembers()); }},
    {"ZipByZip", "T.ZIP", "zip", nullptr, "zip -q -X T.ZIP A.TXT BB.DOC C"},
    {"ArjByArj", "T.ARJ", "arj", nullptr, "arj a -y T.ARJ A.TXT BB.DOC C"},
    {"ArjByArjDosHeaders", "T.ARJ", "arj", nullptr, "arj a -y -2d T.ARJ A.TXT BB.DOC C"},
    {"ArjMainHeaderOnly", "T.ARJ", nullptr, [] { return ArjMainHeaderOnly(); }},
    {"LzhLevel0", "T.LZH", nullptr, [] { return LzhArchive(ThreeMembers(), 0); }},
    {"LzhLevel1", "T.LZH", nullptr, [] { return LzhArchive(ThreeMembers(), 1); }},
    {"LzhLevel2", "T.LZH", nullptr, [] { return LzhArchive(ThreeMembers(), 2); }},
    {"ArcBuilt", "T.ARC", nullptr, [] { return ArcWithMethod1First(); }},
    {"ArcByArc", "T.ARC", "arc", nullptr, "arc a T.ARC A.TXT BB.DOC C"},
    {"PakBuilt", "T.PAK", nullptr, [] { return ArcArchive(ThreeMembers()); }},
    {"ZooBuilt", "T.ZOO", nullptr, [] { return ZooArchive(ThreeWithADeletedOne()); }},
};

class TruncatedArchiveTest : public ArchiveWorkspace,
                             public ::testing::WithParamInterface<TruncationCase> {
 protected:
  // The whole archive's bytes, made by the case's archiver or builder.
  std::string WholeArchive() {
    const TruncationCase& c = GetParam();
    if (c.tool == nullptr) return c.bytes();
    const std::string work = "made";
    TempDir::MakeDirectory(work);
    for (const PlainMember& m : ThreeMembers()) TempDir::WriteFile(work + "/" + m.name, m.data);
    EXPECT_EQ(Shell("cd " + work + " && touch -d '1994-03-09 10:00' A.TXT BB.DOC C && " + c.command), 0);
    const std::string bytes = TempDir::ReadFile(work + "/" + c.archive);
    EXPECT_EQ(Shell("rm -rf " + work), 0);
    return bytes;
  }
};

TEST_P(TruncatedArchiveTest, EveryLengthEndsCleanlyWithTheMembersReadWhole) {
  const TruncationCase& c = GetParam();
  if (c.tool != nullptr) {
    RequireTool(c.tool);
    if (IsSkipped()) return;
  }
  const std::string whole = WholeArchive();
  ASSERT_FALSE(whole.empty());
  TempDir::WriteFile(c.archive, whole);
  const Walk full = WalkArchive(c.archive);
  if (std::string(c.label) != "ArjMainHeaderOnly") {
    ASSERT_EQ(full.firstStatus, kStatusFound);
    ASSERT_EQ(full.members.size(), 3u) << "the deleted ZOO entry is not listed";
  }

  const bool isZoo = std::string(c.archive).ends_with(".ZOO");
  // Where the walk meets a header: each member's own and the one after it.
  std::vector<std::int64_t> boundaries;
  for (const WalkedMember& m : full.members) {
    boundaries.push_back(m.offset);
    boundaries.push_back(m.next);
  }

  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
    TempDir::WriteFile(c.archive, whole.substr(0, length));
    const Walk cut = WalkArchive(c.archive);
    const auto at = static_cast<std::int64_t>(length);

    EXPECT_TRUE(cut.firstStatus == kStatusFound || cut.firstStatus == kStatusNoMember ||
                cut.firstStatus == kStatusNothingRead)
        << cut.firstStatus;
    EXPECT_TRUE(cut.endStatus == kStatusNoMember || cut.endStatus == kStatusNothingRead)
        << cut.endStatus;
    EXPECT_EQ(OpenHandles(), 0);
    if (length == 0) {
      EXPECT_EQ(cut.firstStatus, kStatusNoMember) << "an empty file";
    }
    if (length == whole.size()) {
      EXPECT_EQ(cut.members, full.members);
    }

    // Members whose header (and data) came whole are listed as in the whole
    // archive; none is listed whose header lies past the cut.
    std::size_t whole_headers = 0;
    std::size_t started = 0;
    for (const WalkedMember& m : full.members) {
      if (m.next <= at) ++whole_headers;
      if (m.offset < at) ++started;
    }
    ASSERT_GE(cut.members.size(), whole_headers);
    EXPECT_LE(cut.members.size(), started);
    for (std::size_t i = 0; i < whole_headers; ++i) EXPECT_EQ(cut.members[i], full.members[i]) << i;
    // A header cut inside its name is no member: no name is made of the
    // fill that stands where the file ended (nor a cut end marker or
    // deleted entry taken for one).
    for (std::size_t i = 0; i < cut.members.size() && i < full.members.size(); ++i)
      EXPECT_EQ(cut.members[i].line.substr(0, 12), full.members[i].line.substr(0, 12)) << i;
    for (const WalkedMember& m : cut.members) EXPECT_EQ(m.line.size(), 32u);

    // Cut exactly where a header would start: the read there gets no byte,
    // which fails the end-of-directory check of every type that has one;
    // ZOO has none and ends with the empty read's -1.
    if (at > 0 && std::find(boundaries.begin(), boundaries.end(), at) != boundaries.end()) {
      EXPECT_EQ(cut.members.size(), whole_headers);
      const int pastTheEnd = isZoo ? kStatusNothingRead : kStatusNoMember;
      if (whole_headers == 0) {
        EXPECT_EQ(cut.firstStatus, pastTheEnd);
      } else {
        EXPECT_EQ(cut.endStatus, pastTheEnd);
      }
    }

    // The two passes of a listing agree; a failure is told once per pass.
    int reports = 0;
    const UnreadableArchiveReport report = [&](std::string_view) { ++reports; };
    const EntryCount counted = CountArchiveEntries(c.archive, report);
    if (cut.firstStatus == kStatusFound) {
      EXPECT_EQ(counted.status, 0);
      EXPECT_EQ(counted.count, static_cast<int>(cut.members.size()));
      const std::vector<ArchiveEntry> entries = ReadArchiveEntries(c.archive, counted.count, report);
      ASSERT_EQ(entries.size(), cut.members.size());
      for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].FileName, cut.members[i].line.substr(0, 12));
      EXPECT_EQ(reports, 0);
    } else {
      EXPECT_EQ(counted.status, -1);
      EXPECT_EQ(counted.count, 0);
      EXPECT_EQ(reports, 1);
    }
    EXPECT_EQ(OpenHandles(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, TruncatedArchiveTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TruncationCase>& param) {
                           return std::string(param.param.label);
                         });

// What the user sees of a cut archive in the contents list.
class TruncatedArchiveScreenTest : public ArchiveWorkspace {};

TEST_F(TruncatedArchiveScreenTest, ListShowsTheMembersReadOrTheReadersBox) {
  const std::string whole = ZipArchive(ThreeMembers());
  TempDir::WriteFile("T.ZIP", whole);
  const Walk full = WalkArchive("T.ZIP");
  ASSERT_EQ(full.members.size(), 3u);

  // Cut where the third header starts: the first two are listed.
  TempDir::WriteFile("T.ZIP", whole.substr(0, static_cast<std::size_t>(full.members[2].offset)));
  harness.Keys({keys::Down, keys::Enter});
  ContentsResult chosen = ArchiveContents("T.ZIP", ContentsMode::ChooseMember);
  EXPECT_FALSE(chosen.failed);
  EXPECT_EQ(chosen.chosenName, "BB.DOC");
  // The status line names the damage while the list is open.
  const platform::VideoMemory* frame =
      LastFrameWith(harness.console(), 18, "T.ZIP is damaged: its directory ends after 2 members");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(FrameText(*frame, 6, 46, 32), "A.TXT              14 03/09/94  ");
  EXPECT_EQ(FrameText(*frame, 7, 46, 32), "BB.DOC             40 03/09/94  ");
  EXPECT_EQ(FrameText(*frame, 8, 45, 34), Cp437("└────────────────────────────────┘"))
      << "two rows only";

  // Cut inside the signature: nothing to list, only the reader's box.
  for (std::size_t length : {std::size_t{0}, std::size_t{3}}) {
    TempDir::WriteFile("T.ZIP", whole.substr(0, length));
    const std::size_t framesBefore = harness.console().Frames().size();
    const ContentsResult failed = ArchiveContents("T.ZIP", ContentsMode::ChooseMember);
    EXPECT_TRUE(failed.failed) << length;
    bool boxShown = false;
    const auto& frames = harness.console().Frames();
    for (std::size_t i = framesBefore; i < frames.size(); ++i) {
      if (FrameText(frames[i], 10, 1, 80).find("Unable to open archive ") != std::string::npos) boxShown = true;
      EXPECT_EQ(FrameText(frames[i], 18, 1, 80).find("Select file to view"), std::string::npos) << length;
    }
    EXPECT_TRUE(boxShown) << length;
  }
  EXPECT_EQ(OpenHandles(), 0);
}

}  // namespace
}  // namespace blurby::test
