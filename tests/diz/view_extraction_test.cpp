/*
 * Runs MemberForViewing on archives in a scratch directory, mostly with shell scripts standing in
 * for the archiver on PATH, and reads the member through the handle calls the viewer uses. Scripts
 * that must be watched write their pid or arguments to files under scripts_, so a test can tell
 * whether the archiver ran, still runs, or what it was given. Many tests take a directory snapshot
 * once the archive is in place, view the member, finish it, and expect the snapshot to be
 * unchanged. The fixture's teardown then checks that no private directory is left.
 */
#include "diz/view_extraction.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/growing_file.h"
#include "services/text_file.h"
#include "shell/default_archive.h"
#include "support/shown_messages.h"
#include "support/viewing_workspace.h"

namespace blurby::test {
namespace {

class ViewExtractionTest : public ViewingWorkspace {
 protected:
  // GoogleTest calls this after the test body has returned, so members local to a test are already
  // destroyed. A test that never calls Finish() thus checks the clean-up done without it.
  void TearDown() override { EXPECT_TRUE(PrivateDirsLeft().empty()); }

  // The next whole line (pieces joined), as the viewer reads it.
  static std::string ReadLine(int handle) {
    // The buffer's length limits one piece to 82 bytes. A line of 70,000 bytes therefore comes as
    // 853 full pieces and a last one of 54.
    std::string buffer(82, ' ');
    // The error code belongs to the latest read, so it is looked at before any other file call.
    // kLineContinues means the buffer filled without meeting a line end.
    std::string line = FileReadLine(handle, buffer);
    while (LastFileError() == file_error::kLineContinues) line += FileReadLine(handle, buffer);
    return line;
  }
};

TEST_F(ViewExtractionTest, AStreamIsCopiedOnlyAsFarAsTheReaderAsksAndStoppedWhenItWantsNoMore) {
  RequireTool("unzip");
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  // An archiver whose output never ends: only what is read may be written.
  const std::string pid = scripts_ + "/unzip.pid";
  // With exec, yes keeps the shell's pid, so the number in the file is that of the process that
  // writes. $(...) strips newlines but not the CR, so each line ends in CR LF.
  PutOnPath("unzip", "echo $$ > '" + pid + "'; exec yes \"$(printf 'endless line\\r')\"");
  const DirectorySnapshot before = SnapshotHere();
  MemberForViewing member("FILES.ZIP", "README.TXT");
  ASSERT_TRUE(member.opened());
  EXPECT_EQ(ReadLine(member.handle()), "endless line");
  // Far less than the archiver would write if it were let run.
  for (int i = 0; i < 1000; ++i) FileAtEnd(member.handle());
  // The thousand FileAtEnd calls all ask at offset 14, just past the 12 letters and CR LF of the
  // first line. The copy may run ahead of the reader, but asking again must not make it grow
  // without bound.
  EXPECT_LE(PrivateCopySize(), 256u * 1024);
  EXPECT_TRUE(Running(pid));
  StopGrowingFile(member.handle());
  // Checked before Finish(), so that the archiver's end is owed to StopGrowingFile and not to the
  // clean-up.
  EXPECT_FALSE(Running(pid));
  member.Finish();
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(ViewExtractionTest, TheReaderWaitsForBytesStillOnTheirWay) {
  RequireTool("unzip");
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  // The member arrives in parts with pauses; none is taken for the end.
  PutOnPath("unzip",
            "printf 'first\\r\\n'; head -c 70000 /dev/zero | tr '\\0' 'a'; sleep 0.2; printf '\\r\\nlast\\r\\n'");
  MemberForViewing member("FILES.ZIP", "README.TXT");
  ASSERT_TRUE(member.opened());
  EXPECT_EQ(ReadLine(member.handle()), "first");
  EXPECT_EQ(ReadLine(member.handle()), std::string(70000, 'a'));
  // A reader that took the pause for the end would still have returned all 70,000 letters above.
  // This check and the next read tell the two apart.
  EXPECT_FALSE(FileAtEnd(member.handle()));
  EXPECT_EQ(ReadLine(member.handle()), "last");
  EXPECT_TRUE(FileAtEnd(member.handle()));
}

// An archiver that hangs (a stalled file system) holds nobody: Ctrl+C or Esc
// stops it, before the viewer starts (nothing is viewed) and while it shows
// what has come.
TEST_F(ViewExtractionTest, CtrlCOrEscStopsAnArchiverThatHangs) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  const std::string pid = scripts_ + "/unzip.pid";
  PutOnPath("unzip", "echo $$ > '" + pid + "'; exec sleep 20");
  harness.console().StopNextWait(/*quietLooks=*/3);
  const DirectorySnapshot before = SnapshotHere();
  {
    // The inner block destroys the cancelled member before the snapshot is compared and before the
    // script is replaced.
    MemberForViewing member("FILES.ZIP", "README.TXT");
    EXPECT_FALSE(member.opened());
    EXPECT_TRUE(member.cancelled());
    // Without the pid file, a script that never started could pass for one that was stopped.
    ASSERT_TRUE(TempDir::Exists(pid));
    EXPECT_FALSE(Running(pid));
    EXPECT_TRUE(ShownMessages(harness.console()).empty());
  }
  EXPECT_EQ(SnapshotHere(), before);

  // The first page came, then nothing: the viewer gets what is there.
  PutOnPath("unzip", "echo $$ > '" + pid + "'; head -c 70000 /dev/zero | tr '\\0' 'a'; exec sleep 20");
  MemberForViewing member("FILES.ZIP", "README.TXT");
  ASSERT_TRUE(member.opened());
  // Opening needs the first bytes, not the archiver's end, so the script is still asleep here.
  EXPECT_TRUE(Running(pid));
  // Armed after the opening, because a stop armed before it cancels the opening, as in the first
  // half.
  harness.console().StopNextWait();
  // The letters have no line end, so the read goes on until the stop makes what has arrived the
  // whole file.
  EXPECT_EQ(ReadLine(member.handle()), std::string(70000, 'a'));
  EXPECT_TRUE(FileAtEnd(member.handle()));
  EXPECT_FALSE(Running(pid));
}

// The archiver's end is the member's end: a process it left behind in a
// session of its own that holds the pipe open is not waited for.
TEST_F(ViewExtractionTest, TheMemberEndsWithTheArchiverNotWithWhatItLeftBehind) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  const std::string pid = scripts_ + "/left-behind.pid";
  // The path after the -c text becomes $0 of the inner shell, which saves a layer of quoting. The
  // loop holds the archiver back until the pid is written, so the sleeper surely exists when the
  // archiver ends.
  PutOnPath("unzip", "setsid sh -c 'echo $$ > \"$0\"; exec sleep 20' '" + pid + "' &"
                     " while [ ! -s '" + pid + "' ]; do sleep 0.01; done; printf 'hello\\r\\n'");
  MemberForViewing member("FILES.ZIP", "README.TXT");
  ASSERT_TRUE(member.opened());
  EXPECT_EQ(ReadLine(member.handle()), "hello");
  // A reader that waited for the pipe to close would sit here for the sleeper's 20 seconds, and
  // the next check would find it gone.
  EXPECT_TRUE(FileAtEnd(member.handle()));
  EXPECT_TRUE(Running(pid)) << "still holds the pipe";
  int left = 0;
  std::ifstream(pid) >> left;
  // If no number could be read, left is 0, and kill(0, ...) would hit the test's own process
  // group.
  if (left > 0) kill(left, SIGKILL);
}

TEST_F(ViewExtractionTest, AnArchiverThatFailsBeforeWritingShowsWhyAndLeavesNothing) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  PutOnPath("unzip", "echo 'unzip: damaged' >&2; exit 9");
  MemberForViewing member("FILES.ZIP", "README.TXT");
  EXPECT_FALSE(member.opened());
  EXPECT_TRUE(MessageWasShown(harness.console(), "README.TXT not extracted from FILES.ZIP: unzip: damaged - Any Key To Continue"));
  // Finish() must also work on a member that never opened.
  member.Finish();
}

TEST_F(ViewExtractionTest, AWholeExtractionIsStoppedWhereTheViewerCouldShowNoMore) {
  SetDefaultExt(".ARJ");
  TempDir::WriteFile("FILES.ARJ", "not read by the fake");
  // arj runs inside the private directory with the archive's whole path and
  // would write forever.
  const std::string args = scripts_ + "/args";
  // The empty loop leaves the final argument in last, which is the member's name, so the output
  // lands in the directory arj was started in.
  PutOnPath("arj", "printf '%s\\n' \"$@\" > '" + args + "'; for last; do :; done; yes 'arj line' > \"$last\"");
  const DirectorySnapshot before = SnapshotHere();
  MemberForViewing member("FILES.ARJ", "README.TXT");
  ASSERT_TRUE(member.opened());
  // yes does not end by itself, so the size is exactly the cap of 33,554,432 bytes. Being cut
  // there still counts as opened.
  EXPECT_EQ(PrivateCopySize(), 32u * 1024 * 1024);
  std::ifstream in(args);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // One argument stands on each line, so the newlines around the text prove whole arguments in
  // this order: archive, then member.
  EXPECT_NE(all.find("\n" + dir_->path() + "/FILES.ARJ\nREADME.TXT\n"), std::string::npos) << all;
  member.Finish();
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(ViewExtractionTest, TwoViewingsOfOneMemberInOneDirectoryKeepApart) {
  RequireTool("unzip");
  MakeZip("FILES.ZIP", {{"README.TXT", "from the archive\r\n"}});
  // A copy extracted under its own name into the working directory would overwrite this file.
  TempDir::WriteFile("README.TXT", "the user's\r\n");
  const DirectorySnapshot before = SnapshotHere();
  MemberForViewing first("FILES.ZIP", "README.TXT");
  MemberForViewing second("FILES.ZIP", "README.TXT");
  ASSERT_TRUE(first.opened());
  ASSERT_TRUE(second.opened());
  EXPECT_EQ(PrivateDirsLeft().size(), 2u);
  first.Finish();
  // Read after the first viewing has cleaned up, so the second must not depend on anything the
  // first removed.
  EXPECT_EQ(ReadLine(second.handle()), "from the archive");
  second.Finish();
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(ViewExtractionTest, AMemberOnlyAnArchiverCanReachIsNeverFollowedAsALink) {
  RequireTool("zip");
  RequireTool("unzip");
  TempDir::WriteFile("secret", "outside\r\n");
  // With -y zip stores the link itself instead of the file behind it. $PWD makes the target
  // absolute, which is the text expected below.
  ASSERT_EQ(std::system("ln -s \"$PWD/secret\" LINK.TXT && zip -qy FILES.ZIP LINK.TXT && rm LINK.TXT"), 0);
  const DirectorySnapshot before = SnapshotHere();
  MemberForViewing member("FILES.ZIP", "LINK.TXT");
  ASSERT_TRUE(member.opened());
  // What unzip writes out for a link is its target's name, not the target.
  EXPECT_EQ(ReadLine(member.handle()), dir_->path() + "/secret");
  member.Finish();
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(ViewExtractionTest, AnEncryptedMemberFailsWithoutAskingForThePassword) {
  RequireTool("zip");
  RequireTool("unzip");
  TempDir::MakeDirectory("src");
  TempDir::WriteFile("src/S.TXT", "secret\r\n");
  // -P hands zip the password without a prompt, and removing src leaves the member in the archive
  // alone.
  ASSERT_EQ(std::system("cd src && zip -q -P word ../ENC.ZIP S.TXT && cd .. && rm -r src"), 0);
  MemberForViewing member("ENC.ZIP", "S.TXT");
  EXPECT_FALSE(member.opened());
  EXPECT_TRUE(MessageWasShown(harness.console(), "S.TXT not extracted from ENC.ZIP: the member is encrypted - Any Key To Continue"));
}

TEST_F(ViewExtractionTest, ALinkExtractedWholeIsNeverOpened) {
  SetDefaultExt(".ARJ");
  TempDir::WriteFile("FILES.ARJ", "not read by the fake");
  TempDir::WriteFile("secret", "outside\r\n");
  // The link appears exactly where the extracted member is expected, so opening it by name would
  // show the text of secret.
  PutOnPath("arj", "for last; do :; done; ln -s '" + dir_->path() + "/secret' \"$last\"");
  const DirectorySnapshot before = SnapshotHere();
  MemberForViewing member("FILES.ARJ", "README.TXT");
  EXPECT_FALSE(member.opened());
  EXPECT_TRUE(MessageWasShown(harness.console(), "README.TXT not extracted from FILES.ARJ: not a regular file - removed - Any Key To Continue"));
  member.Finish();
  // The secret file lies in the working directory too, so the removal has to take the link and
  // leave its target.
  EXPECT_EQ(SnapshotHere(), before);
}

TEST_F(ViewExtractionTest, NoPrivateDirectoryMeansAClearBoxAndNoArchiverRun) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  const std::string ran = scripts_ + "/ran";
  // The script leaves a mark when it runs; the missing mark below shows that the opening failed
  // before any archiver was started.
  PutOnPath("unzip", "touch '" + ran + "'");
  const std::string missing = privateBase_ + "/no-such-folder";
  ScopedEnv tmpdir("TMPDIR", missing);
  const DirectorySnapshot before = SnapshotHere();
  MemberForViewing member("FILES.ZIP", "README.TXT");
  EXPECT_FALSE(member.opened());
  EXPECT_TRUE(MessageWasShown(harness.console(), "No room for a temporary copy in " + missing + " - Any Key To Continue"));
  EXPECT_FALSE(std::filesystem::exists(ran));
  member.Finish();
  EXPECT_EQ(SnapshotHere(), before);
}

}  // namespace
}  // namespace blurby::test
