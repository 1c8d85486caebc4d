/*
 * Drives ViewFileInArchive with key presses queued beforehand, then judges it by the screen frames
 * the console recorded and by the files found in the current directory afterwards. A test first
 * makes an archive, with the real zip or with MakeZip, and usually puts files of the user beside
 * it. Keys, scripts on PATH and files have to be in place before the call, since it runs to its
 * end without coming back to the test. The first tests extract with unzip, real or scripted; the
 * last group sets up a PKUNZIP script that works in the current directory itself, or an
 * interpreter that only records its command line.
 */
#include "viewer/view_file_in_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/text_memory.h"
#include "services/text_screen.h"
#include "shell/main_frame.h"
#include "shell/status_line.h"
#include "shell/default_archive.h"
#include "support/viewing_workspace.h"
#include "support/shown_messages.h"
#include "support/temp_dir.h"
#include "viewer_test_support.h"

namespace blurby::test {
namespace {

// A user's file with bytes a text reader could mangle: NUL, 255, a lone CR.
const std::string kUsersBytes = std::string("my own notes\r\nline 2\r") + '\0' + "\xFF\x1A end";

class ViewFileInArchiveTest : public ViewingWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
  }
  // Whatever way a viewing ended, its private directory is gone.
  void TearDown() override { EXPECT_TRUE(PrivateDirsLeft().empty()); }

  // FILES.ZIP made by the real zip from files of these names and contents.
  void MakeRealZip(const std::vector<std::pair<std::string, std::string>>& members) {
    // The files are made and zipped inside src, so the archive stores bare names and a member
    // never lies in the user's directory before the viewing.
    TempDir::MakeDirectory("src");
    std::string names;
    for (const auto& [name, data] : members) {
      TempDir::WriteFile("src/" + name, data);
      // Single quotes let a name hold spaces; a name with a single quote in it would break the
      // shell command. The order given here is the order in the archive, so the first pair is what
      // ViewFirstMember picks.
      names += " '" + name + "'";
    }
    const std::string command = "cd src && zip -q ../FILES.ZIP" + names + " && cd .. && rm -r src";
    // The && chain makes any failing step fail the whole command. A failed ASSERT leaves only this
    // helper, so the calling test still runs on after it.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Picks the only archive and the first member; the viewer then sees the
  // scripted keys, and Esc once they run out.
  void ViewFirstMember(std::initializer_list<KeyCode> viewerKeys = {}) {
    // The first Enter answers the choice of archive, the second the contents list. Both assume
    // that the wanted entry is the one highlighted at the start.
    harness.Keys({keys::Enter, keys::Enter});
    harness.Keys(viewerKeys);
    ViewFileInArchive();
  }

  // True when the last recorded frame with the text somewhere in the row has it exactly at col. An
  // earlier frame with the text in the right place does not count if a later one shows it
  // elsewhere in that row.
  bool ViewerShowed(const std::string& text, int row, int col) {
    // The null check must come first: with no such frame there is nothing for the second half to
    // dereference.
    return LastFrameWith(harness.console(), row, text) != nullptr &&
           FrameText(*LastFrameWith(harness.console(), row, text), row, col,
                     static_cast<int>(text.size())) == text;
  }
};

TEST_F(ViewFileInArchiveTest, AUsersFileOfTheMembersNameSurvivesByteForByte) {
  MakeRealZip({{"README.TXT", "from the archive\r\nsecond line\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  ViewFirstMember({keys::Down, keys::PgDn});
  // The archive's copy was what the viewer showed...
  EXPECT_TRUE(ViewerShowed("[ README.TXT ]", 8, 33));
  // Row 9, column 6 is the first text cell of the 70 x 14 window; its title stands in the frame
  // line above, row 8.
  EXPECT_TRUE(ViewerShowed("from the archive", 9, 6));
  // ...and the user's own file is back, unchanged, with nothing left behind.
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
  // The exact list also catches an extra file, such as a leftover copy under another name, which
  // comparing README.TXT alone would miss.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
  EXPECT_FALSE(MessageWasShown(harness.console(), kViewerFailureText));
}

TEST_F(ViewFileInArchiveTest, AUsersFileInSmallLettersComesBackUnderItsOwnName) {
  MakeRealZip({{"README.TXT", "from the archive\r\n"}});
  TempDir::WriteFile("readme.txt", kUsersBytes);
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("from the archive", 9, 6));
  // The spelling counts here: a file that came back as README.TXT, after the member's name, would
  // fail although its bytes were right.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "readme.txt"}));
  EXPECT_EQ(TempDir::ReadFile("readme.txt"), kUsersBytes);
}

TEST_F(ViewFileInArchiveTest, AFailedExtractionShowsTheErrorBoxAndKeepsTheUsersFile) {
  MakeRealZip({{"README.TXT", "from the archive\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  // This script takes the place of unzip only after the archive has been made; it writes no file
  // and ends with status 9, so there is nothing to view.
  PutOnPath("unzip", "echo 'unzip: cannot do it' >&2; exit 9");
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(LastFrameWith(harness.console(), 8, "[ README.TXT ]"), nullptr);  // never viewed
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
}

TEST_F(ViewFileInArchiveTest, AFailedViewingShowsTheErrorBoxAndKeepsTheUsersFile) {
  // One line of 3000 characters against the 2500 bytes of text memory left free below: the
  // extraction succeeds and it is the reading that fails.
  MakeRealZip({{"README.TXT", std::string(3000, 'x') + "\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  // So little text memory that the member's long first line cannot be read.
  ASSERT_TRUE(ReserveTextMemory(FreeTextMemory() - 2500));
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
}

TEST_F(ViewFileInArchiveTest, TheExtractedCopyIsDeletedAndTheScreenIsAsBefore) {
  MakeRealZip({{"NOTES.TXT", "notes\r\n"}, {"README.TXT", "readme\r\n"}});
  DrawMainFrame();
  StatusLine("");
  // A copy of the screen, taken once the main frame and the status line are drawn, because
  // platform::Video() goes on changing during the viewing.
  const platform::VideoMemory before = platform::Video();
  // Enter picks the archive, Down moves from NOTES.TXT to README.TXT, Enter views it. The two
  // texts differ, so viewing the wrong member would be noticed.
  harness.Keys({keys::Enter, keys::Down, keys::Enter});  // the second member
  ViewFileInArchive();
  EXPECT_TRUE(ViewerShowed("readme", 9, 6));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
  EXPECT_EQ(platform::Video().cells, before.cells);
}

TEST_F(ViewFileInArchiveTest, AMemberInADirectoryIsViewedUnderTheNameItIsExtractedAs) {
  TempDir::MakeDirectory("src");
  TempDir::MakeDirectory("src/docs");
  TempDir::WriteFile("src/docs/read.me", "inside a folder\r\n");
  ASSERT_EQ(std::system("cd src && zip -q ../FILES.ZIP docs/read.me && cd .. && rm -r src"), 0);
  ViewFirstMember();
  // The title has the name without its folder and in capitals. Its column depends on its length:
  // these 11 characters start at 34, the 14 of "[ README.TXT ]" at 33.
  EXPECT_TRUE(ViewerShowed("[ READ.ME ]", 8, 34));
  EXPECT_TRUE(ViewerShowed("inside a folder", 9, 6));
  EXPECT_FALSE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

TEST_F(ViewFileInArchiveTest, FileIdDizIsShownInTheDescriptionWindow) {
  MakeRealZip({{"FILE_ID.DIZ", "A fine program\r\n"}});
  ViewFirstMember();
  // The description window stands elsewhere than the text window: title in row 5 and text from row
  // 6, column 31, instead of rows 8 and 9 and column 6.
  EXPECT_TRUE(ViewerShowed("[ FILE_ID.DIZ ]", 5, 45));
  EXPECT_TRUE(ViewerShowed("A fine program", 6, 31));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

// Only a FILE_ID.DIZ at the archive's top level is a description: one in a
// folder is a text like any other, in the 70 x 14 window.
TEST_F(ViewFileInArchiveTest, AFileIdDizInAFolderIsShownInTheTextWindow) {
  TempDir::MakeDirectory("src");
  TempDir::MakeDirectory("src/DOCS");
  TempDir::WriteFile("src/DOCS/FILE_ID.DIZ", "Inside a folder\r\n");
  // With -D zip stores no entry for the folder, so the first member is the file itself and
  // ViewFirstMember does not land on DOCS/.
  ASSERT_EQ(std::system("cd src && zip -q -D ../FILES.ZIP DOCS/FILE_ID.DIZ && cd .. && rm -r src"), 0);
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("Inside a folder", 9, 6));
  EXPECT_FALSE(ViewerShowed("Inside a folder", 6, 31));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

// A folder member has nothing to view: a box says so, and the list comes
// back with the folder highlighted for another choice.
TEST_F(ViewFileInArchiveTest, AFolderMemberSaysSoAndTheListComesBack) {
  TempDir::MakeDirectory("src");
  TempDir::MakeDirectory("src/DOCS");
  TempDir::WriteFile("src/DOCS/READ.ME", "inside\r\n");
  // DOCS is named before DOCS/READ.ME so that the folder's own entry comes first in the list.
  ASSERT_EQ(std::system("cd src && zip -q ../FILES.ZIP DOCS DOCS/READ.ME && cd .. && rm -r src"), 0);
  // The second Enter chooses DOCS/. Down then works only if the list is back with the folder
  // highlighted: it moves to DOCS/READ.ME, which the last Enter views.
  harness.Keys({keys::Enter, keys::Enter, keys::Down, keys::Enter});
  ViewFileInArchive();
  EXPECT_TRUE(MessageWasShown(harness.console(), "DOCS/ is a folder - nothing to view"));
  EXPECT_TRUE(ViewerShowed("inside", 9, 6));
  // "[  ]" is the title a window would have with an empty name, which is all that remains of
  // "DOCS/" after its last slash. No such window may have been opened.
  EXPECT_FALSE(LastFrameWith(harness.console(), 8, "[  ]") != nullptr);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

TEST_F(ViewFileInArchiveTest, EscInTheContentsListLeavesTheDirectoryAlone) {
  MakeRealZip({{"README.TXT", "from the archive\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  // Enter picks the archive and Esc leaves its contents list, so no member is ever chosen.
  harness.Keys({keys::Enter, keys::Esc});
  ViewFileInArchive();
  EXPECT_EQ(LastFrameWith(harness.console(), 8, "[ README.TXT ]"), nullptr);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
}

TEST_F(ViewFileInArchiveTest, SearchWorksOnTheExtractedMember) {
  MakeRealZip({{"README.TXT", "alpha\r\nbeta\r\ngamma\r\n"}});
  harness.Keys({keys::Enter, keys::Enter, keys::F3});
  harness.Type("gam");
  harness.Keys({keys::Enter});
  ViewFileInArchive();
  // gamma is the third line of the text, so it stands in row 9 + 2 = 11.
  const platform::VideoMemory* hit = LastFrameWith(harness.console(), 11, "gamma");
  ASSERT_NE(hit, nullptr);
  // The match "gam" covers columns 6 to 8 in the highlight colour 112; column 9, the second m of
  // gamma, must already have the text colour 95 again.
  EXPECT_EQ(FrameAttr(*hit, 11, 6), 112);
  EXPECT_EQ(FrameAttr(*hit, 11, 9), 95);
}

// ---- the user's directory is never touched --------------------------------

struct UntouchedCase {
  // Says what the case is about and, through CaseName, also becomes the name of the test.
  const char* what;
  std::vector<PlainMember> members;  // the first one is viewed
  // Written beside the archive before the snapshot is taken; may be empty.
  std::vector<std::pair<std::string, std::string>> usersFiles;
  std::string shownFirstLine;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UntouchedCase. A failure then prints the case's description instead of its raw contents.
void PrintTo(const UntouchedCase& c, std::ostream* out) { *out << c.what; }

class ViewingLeavesTheDirectoryAlone : public ViewFileInArchiveTest,
                                       public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(ViewingLeavesTheDirectoryAlone, TheMemberIsShownAndTheDirectoryIsAsItWas) {
  const UntouchedCase& c = GetParam();
  MakeZip("FILES.ZIP", c.members);
  for (const auto& [name, bytes] : c.usersFiles) TempDir::WriteFile(name, bytes);
  // Taken after the archive and the user's files are written and before any key is played, so each
  // difference at the end comes from the viewing.
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember({keys::Down});
  EXPECT_FALSE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_TRUE(ViewerShowed(c.shownFirstLine, 9, 6));
  EXPECT_EQ(SnapshotHere(), before);
}

// 70 letters and ".TXT" make 74 characters, more than the 64 its case speaks of.
const std::string kLongName = std::string(70, 'n') + ".TXT";

// The byte 27 before a name matters because unzip may drop control characters from the names it
// writes: the first case's member would then land on the user's README.TXT. The PKZIP case has no
// user file, so there a new file of that name would be the difference. In the case with two
// spellings, a search that ignores case finds both README.TXT and readme.txt.
INSTANTIATE_TEST_SUITE_P(
    Members, ViewingLeavesTheDirectoryAlone,
    ::testing::Values(
        UntouchedCase{"a control character before the user's file name",
                      {{"\x1bREADME.TXT", "from the archive\r\n"}},
                      {{"README.TXT", kUsersBytes}},
                      "from the archive"},
        UntouchedCase{"a control character before another archive's name",
                      {{"\x1b" "OTHER.ZIP", "not an archive\r\n"}},
                      {{"OTHER.ZIP", "the user's other archive"}},
                      "not an archive"},
        UntouchedCase{"a control character before a program's name",
                      {{"\x1bPKZIP", "#!/bin/sh\r\n"}},
                      {},
                      "#!/bin/sh"},
        UntouchedCase{"two files of the user differing in case",
                      {{"readme.txt", "from the archive\r\n"}},
                      {{"README.TXT", "upper\r\n"}, {"readme.txt", "lower\r\n"}},
                      "from the archive"},
        UntouchedCase{"a name longer than 64 characters",
                      {{kLongName, "a long name\r\n"}},
                      {{kLongName, kUsersBytes}},
                      "a long name"}),
    [](const auto& param) { return CaseName(param.param.what); });

TEST_F(ViewFileInArchiveTest, AReadOnlyMemberIsShownAndNothingIsLeft) {
  TempDir::MakeDirectory("src");
  TempDir::WriteFile("src/LOCKED.TXT", "locked text\r\n");
  // The mode is set before zipping because zip stores it with the member, and unzip gives it to
  // the extracted copy, which must still be deleted afterwards.
  TempDir::SetMode("src/LOCKED.TXT", 0444);
  // Uses rm -rf because a plain rm may stop to ask before it deletes a write-protected file.
  ASSERT_EQ(std::system("cd src && zip -q ../FILES.ZIP LOCKED.TXT && cd .. && rm -rf src"), 0);
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("locked text", 9, 6));
  EXPECT_FALSE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(ViewFileInArchiveTest, ABombIsStoppedAtWhatTheViewerCanHoldAndWritesNothingHere) {
  // 64 MB of NULs in an archive of some 60 KB: one line longer than the text
  // memory, so the viewer gives up; the archiver is stopped there.
  ASSERT_EQ(std::system("truncate -s 64M BIG.TXT && zip -q -9 BOMB.ZIP BIG.TXT && rm BIG.TXT"), 0);
  // BIG.TXT is gone again by now, so even a small part of it written here would make the two
  // snapshots differ.
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(SnapshotHere(), before);
}

// ---- a DOS archiver on PATH: the current directory, by name and inode -------

class DosArchiverViewing : public ViewFileInArchiveTest {
 protected:
  // PKUNZIP -e ARCHIVE MEMBER, writing `body`'s member as a real one would.
  void DosUnzip(const std::string& body) {
    // The script first appends its arguments, one a line, to the file Recorded() reads, then runs
    // body in the directory it was started in. As it appends, a second run would show as extra
    // lines.
    PutOnPath("PKUNZIP", "printf '%s\\n' \"$@\" >> '" + RecordedPath() + "'\n" + body);
  }
};

TEST_F(DosArchiverViewing, ItExtractsHereAndOnlyItsOwnFileGoes) {
  MakeZip("FILES.ZIP", {{"readme.txt", "x\r\n"}});
  // It writes the member's stored spelling; the user holds both spellings.
  DosUnzip("printf 'from PKUNZIP\\r\\n' > readme.txt");
  TempDir::WriteFile("README.TXT", "upper\r\n");
  TempDir::WriteFile("readme.txt", "lower\r\n");
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("from PKUNZIP", 9, 6));
  // The archiver is given the name in capitals although the archive stores readme.txt, and the
  // script writes the small spelling. The file to view and delete is thus not spelled like the
  // argument.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"-e", "FILES.ZIP", "README.TXT"}));
  // Both files of the user must be back, including readme.txt, whose name the script has just
  // written to.
  EXPECT_EQ(SnapshotHere().files, before.files);
}

TEST_F(DosArchiverViewing, ALinkItLeavesIsRemovedAndNeverRead) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  TempDir::WriteFile("secret", "outside\r\n");
  // ln -s without -f fails when the name is taken, so the link can only be made once the user's
  // README.TXT has been moved out of the way. $PWD is expanded by the script when it runs.
  DosUnzip("ln -s \"$PWD/secret\" README.TXT");
  TempDir::WriteFile("README.TXT", kUsersBytes);
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), "README.TXT not extracted from FILES.ZIP: not a regular file - removed - Any Key To Continue"));
  // Row 9 is where the first line of the link's target would stand if the viewer had followed it.
  EXPECT_EQ(LastFrameWith(harness.console(), 9, "outside"), nullptr);
  EXPECT_EQ(SnapshotHere().files, before.files);
}

// The same member name is shown without trouble in the cases with unzip above; here the name would
// have to go to PKUNZIP as an argument, so the viewing ends with a message.
TEST_F(DosArchiverViewing, ANameWithAControlCharacterIsRefusedBeforeAnythingRuns) {
  MakeZip("FILES.ZIP", {{"\x1bREADME.TXT", "x\r\n"}});
  DosUnzip("printf 'evil\\r\\n' > README.TXT");
  TempDir::WriteFile("README.TXT", kUsersBytes);
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), "Cannot view \x1bREADME.TXT - its name cannot be passed safely - Any Key To Continue"));
  // The script records its arguments before anything else, so an empty record means that it was
  // not started at all.
  EXPECT_TRUE(Recorded().empty());
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(DosArchiverViewing, UnderComspecTheCommandLineIsTheDosOne) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  UseRecordingInterpreter();
  TempDir::WriteFile("README.TXT", kUsersBytes);
  const DirectorySnapshot before = SnapshotHere();
  ViewFirstMember();
  // The interpreter gets two arguments: /C, and the whole command line as one string with the
  // redirection to NUL inside it. The brackets mark where each recorded argument begins and ends.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"[/C]", "[PKUNZIP -e FILES.ZIP README.TXT > NUL]"}));
  // The recording interpreter extracts nothing: the viewing fails, the file is back.
  EXPECT_TRUE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(SnapshotHere().files, before.files);
}

}  // namespace
}  // namespace blurby::test
