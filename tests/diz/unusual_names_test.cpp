// Archive names the picker and the archivers meet in real directories: five
// hundred of them, long ones that share their first 12 characters, and names
// whose bytes are not valid UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diz/archiver_commands.h"
#include "diz/archive_change.h"
#include "diz/member_extraction.h"
#include "diz/pick_archive.h"
#include "services/file_names.h"
#include "shell/default_archive.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"
#include "viewer/archive_contents.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1995, 8, 1);

class UnusualNamesTest : public ArchiveWorkspace {
 protected:
  void SetUp() override { StatusLine(""); }
  const platform::VideoMemory& ListFrame() {
    const platform::VideoMemory* frame = LastFrameWith(harness.console(), 18, "Select file .....");
    EXPECT_NE(frame, nullptr);
    static const platform::VideoMemory kBlank{};
    return frame != nullptr ? *frame : kBlank;
  }
};

// ---- 500 archives ----------------------------------------------------------

// A000.ZIP .. A497.ZIP and two long names alike in their first 12
// characters (they show apart by their ends), made in a scrambled order so
// that directory order is no help.
std::vector<std::string> FiveHundredNames() {
  std::vector<std::string> names;
  char name[16];
  for (int i = 0; i < 498; ++i) {
    std::snprintf(name, sizeof name, "A%03d.ZIP", (i * 7919) % 498);
    names.push_back(name);
  }
  names.push_back("LONGARCHIVE-2.zip");
  names.push_back("LONGARCHIVE-1.zip");
  return names;
}

struct ScrollCase {
  const char* what;
  std::vector<KeyCode> keys;
  std::string picked;
  std::string firstRow;     // the window's first row (row 6) at the last key
  int highlightedRow;       // screen row of the highlight then
  std::string highlighted;  // its text
};

TEST_F(UnusualNamesTest, FiveHundredArchivesAreCountedSortedAndScrolled) {
  for (const std::string& name : FiveHundredNames()) TempDir::WriteFile(name, "");
  TempDir::WriteFile("README.TXT", "");
  TempDir::MakeDirectory("FOLDER.ZIP");
  ASSERT_EQ(CountFiles("*.ZIP"), 500);

  const ScrollCase cases[] = {
      {"Enter at once", {}, "A000.ZIP", "A000.ZIP    ", 6, "A000.ZIP    "},
      {"ten Downs scroll by one", std::vector<KeyCode>(10, keys::Down), "A010.ZIP", "A001.ZIP    ", 15,
       "A010.ZIP    "},
      {"End shows the last", {keys::End}, "LONGARCHIVE-2.zip", "A490.ZIP    ", 15, "LONGAR~2.zip"},
      {"End, Up: the other long name", {keys::End, keys::Up}, "LONGARCHIVE-1.zip", "A490.ZIP    ", 14,
       "LONGAR~1.zip"},
      {"PgDn to the last page", std::vector<KeyCode>(60, keys::PgDn), "A490.ZIP", "A490.ZIP    ", 6,
       "A490.ZIP    "},
      {"PgDn, PgDn, PgUp", {keys::PgDn, keys::PgDn, keys::PgUp}, "A010.ZIP", "A010.ZIP    ", 6,
       "A010.ZIP    "},
      {"End, Home", {keys::End, keys::Home}, "A000.ZIP", "A000.ZIP    ", 6, "A000.ZIP    "},
  };
  for (const ScrollCase& c : cases) {
    for (KeyCode key : c.keys) harness.Key(key);
    harness.Key(keys::Enter);
    const PickedArchive picked = PickArchive();
    EXPECT_FALSE(picked.cancelled) << c.what;
    EXPECT_EQ(picked.name, c.picked) << c.what;
    const platform::VideoMemory& frame = ListFrame();
    EXPECT_EQ(FrameText(frame, 5, 60, 14), Cp437("┌────────────┐")) << c.what;
    EXPECT_EQ(FrameText(frame, 16, 60, 14), Cp437("└────────────┘")) << "ten rows: " << c.what;
    EXPECT_EQ(FrameText(frame, 6, 61, 12), c.firstRow) << c.what;
    EXPECT_EQ(FrameText(frame, c.highlightedRow, 61, 12), c.highlighted) << c.what;
    EXPECT_EQ(FrameAttr(frame, c.highlightedRow, 61), 79) << c.what;
    EXPECT_EQ(PopupDepth(), 0) << c.what;
  }
  // The whole real name opens the archive the user chose.
  MakeZip("LONGARCHIVE-1.zip", {{"ONE.TXT", "1", kDate}});
  MakeZip("LONGARCHIVE-2.zip", {{"TWO.TXT", "22", kDate}});
  harness.Keys({keys::End, keys::Enter});
  const PickedArchive last = PickArchive();
  EXPECT_EQ(Members(last.name), (std::vector<MemberInfo>{{"TWO.TXT", 2}}));
}

// ---- names that are not UTF-8 ------------------------------------------------

// Latin-1 letters, a cut UTF-8 sequence, bytes that never start one, and
// C1 control bytes: the list shows each byte as its code page 437 glyph.
const std::vector<std::string> kNonUtf8Names = {
    "BAD\xC3.ZIP",         // a lead byte without its continuation
    "CAF\xC9.ZIP",         // Latin-1 capital E acute
    "R\x9B" "1;31m.ZIP",   // 8-bit CSI and what would follow it
    "\xFF\xFE\x80.ZIP",
};

TEST_F(UnusualNamesTest, PickerShowsTheBytesAndReturnsTheRealName) {
  for (const std::string& name : kNonUtf8Names) MakeZip(name, {{name + ".TXT", "x", kDate}});
  for (std::size_t i = 0; i < kNonUtf8Names.size(); ++i) {
    SCOPED_TRACE(i);
    for (std::size_t d = 0; d < i; ++d) harness.Key(keys::Down);
    harness.Key(keys::Enter);
    const PickedArchive picked = PickArchive();
    ASSERT_FALSE(picked.cancelled);
    EXPECT_EQ(picked.name, kNonUtf8Names[i]) << "byte order: they were written sorted";
    const platform::VideoMemory& frame = ListFrame();
    for (std::size_t row = 0; row < kNonUtf8Names.size(); ++row) {
      std::string field = kNonUtf8Names[row].substr(0, 12);
      field.resize(12, ' ');
      EXPECT_EQ(FrameText(frame, 6 + static_cast<int>(row), 61, 12), field);
    }
    // The name opens: the contents list reads that very archive.
    harness.Key(keys::Enter);
    const ContentsResult contents = ArchiveContents(picked.name, ContentsMode::ChooseMember);
    EXPECT_FALSE(contents.failed);
    std::string member = kNonUtf8Names[i] + ".TXT";
    for (char& ch : member)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_EQ(contents.chosenName, member) << "in capitals, other bytes as they are";
  }
}

class UnusualNamesZipTest : public UnusualNamesTest {
 protected:
  void SetUp() override {
    UnusualNamesTest::SetUp();
    RequireTool("zip");
    RequireTool("unzip");
    SetDefaultExt(".ZIP");
  }
};

TEST_F(UnusualNamesZipTest, ZipAndUnzipWorkOnArchivesWithSuchNames) {
  for (const std::string& name : kNonUtf8Names) {
    SCOPED_TRACE(name);
    MakeZip(name, {{"README.TXT", "r\r\n", kDate}});
    TempDir::WriteFile("FILE_ID.DIZ", "inserted\r\n");
    harness.Key(keys::Enter);
    EXPECT_TRUE(InsertIntoArchive(name, WorkflowWay({ArchiverOperation::Insert})));
    EXPECT_EQ(Members(name), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 10}, {"README.TXT", 3}}));
    EXPECT_TRUE(FindDescriptionIn(name).hasDescription);
    EXPECT_TRUE(ExtractFromArchive(name, "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "inserted\r\n");
    std::remove("FILE_ID.DIZ");
    EXPECT_TRUE(DeleteFromArchive(name, WorkflowWay({ArchiverOperation::Delete})).deleted);
    EXPECT_EQ(Members(name), (std::vector<MemberInfo>{{"README.TXT", 3}}));
    EXPECT_EQ(FilesHere(), std::vector<std::string>{name});
    std::remove(name.c_str());
  }
}

TEST_F(UnusualNamesZipTest, MembersWithSuchNamesAreExtractedUnderThoseNames) {
  // Made by zip from files of those names: stored as they are, from Unix.
  TempDir::MakeDirectory("src");
  TempDir::WriteFile("src/\x82t\x82.txt", "cp437 e acute\r\n");
  TempDir::WriteFile("src/R\xC9SUM\xC9.TXT", "latin-1\r\n");
  ASSERT_EQ(std::system("cd src && zip -q ../FILES.ZIP * && cd .. && rm -r src"), 0);
  EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", "\x82T\x82.TXT", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", "R\xC9SUM\xC9.TXT", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "R\xC9SUM\xC9.TXT", "\x82t\x82.txt"}));
  EXPECT_EQ(TempDir::ReadFile("\x82t\x82.txt"), "cp437 e acute\r\n");
}

class UnusualNamesArjTest : public UnusualNamesTest {
 protected:
  void SetUp() override {
    UnusualNamesTest::SetUp();
    RequireTool("arj");
    SetDefaultExt(".ARJ");
  }
};

TEST_F(UnusualNamesArjTest, ArjWorksOnArchivesAndMembersWithSuchNames) {
  for (const std::string& zipName : kNonUtf8Names) {
    const std::string name = zipName.substr(0, zipName.size() - 4) + ".ARJ";
    SCOPED_TRACE(name);
    MakeArj(name, {{"readme.txt", "r\r\n", kDate}, {"\x82t\x82.txt", "e acute\r\n", kDate}});
    TempDir::WriteFile("FILE_ID.DIZ", "inserted\r\n");
    harness.Key(keys::Enter);
    EXPECT_TRUE(InsertIntoArchive(name, WorkflowWay({ArchiverOperation::Insert})));
    EXPECT_TRUE(FindDescriptionIn(name).hasDescription);
    EXPECT_TRUE(ExtractFromArchive(name, "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "inserted\r\n");
    std::remove("FILE_ID.DIZ");
    EXPECT_TRUE(ExtractFromArchive(name, "\x82T\x82.TXT", WorkflowWay({ArchiverOperation::Extract})));
    EXPECT_EQ(TempDir::ReadFile("\x82t\x82.txt"), "e acute\r\n");
    std::remove("\x82t\x82.txt");
    EXPECT_TRUE(DeleteFromArchive(name, WorkflowWay({ArchiverOperation::Delete})).deleted);
    EXPECT_EQ(Members(name),
              (std::vector<MemberInfo>{{"readme.txt", 3}, {"\x82t\x82.txt", 9}}));
    EXPECT_EQ(FilesHere(), std::vector<std::string>{name});
    std::remove(name.c_str());
  }
}

}  // namespace
}  // namespace blurby::test
