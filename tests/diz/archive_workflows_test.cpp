// Menu items 4, 5 and 6 from the picker to the last box, with the real
// archivers.
#include <gtest/gtest.h>

#include "diz/delete_description.h"
#include "diz/edit_archive_description.h"
#include "diz/extract_description.h"
#include "diz/insert_description.h"
#include "shell/default_archive.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

// Members built by Member() all get this one date, so the archives do not depend on the day of the
// run.
const std::uint16_t kDate = DosDate(1996, 5, 4);

// Name and data come by value and are moved into the aggregate; the order in the braces must
// follow PlainMember's fields.
PlainMember Member(std::string name, std::string data) { return {std::move(name), std::move(data), kDate}; }

// A test queues its keys first, because the workflow call returns only once its picker and boxes
// are done. Afterwards it checks the boxes shown, the members of the archive and the files left on
// disk separately, since one of them can be right while another is wrong.
class WorkflowTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
    // The default extension decides which archiver the workflows run, so it is set before each
    // test; the ARJ test below overrides it.
    SetDefaultExt(".ZIP");
    StatusLine("");
    // Taken after StatusLine(""), so that the drawn status line is part of the baseline. Text and
    // attributes are joined, which lets one comparison catch a wrong colour as well as a wrong
    // character.
    before = ScreenDump() + AttrDump();
  }
  // The list runs from the start of the test and is not cleared between workflows. After a second
  // call, a test must look at back() or expect the boxes of both calls.
  std::vector<std::string> Messages() { return ShownMessages(harness.console()); }
  // Searches the recorded frames and not the current screen, so it still answers true after the
  // picker has closed.
  bool PickerShown() { return LastFrameWith(harness.console(), 18, "Select file .....") != nullptr; }
  // The popup depth is checked as well as the picture, because a window left on the stack need not
  // show on the screen.
  void ExpectScreenAsBefore() {
    EXPECT_EQ(ScreenDump() + AttrDump(), before);
    EXPECT_EQ(PopupDepth(), 0);
  }
  std::string before;
};

// No key is queued: the check for the file comes before the picker, so the workflow has nothing to
// wait for.
TEST_F(WorkflowTest, InsertNeedsAFileIdDizFirst) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  InsertDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ doesn't exist in this directory."});
  EXPECT_FALSE(PickerShown());
  ExpectScreenAsBefore();
}

TEST_F(WorkflowTest, InsertShowsItsTwoBoxesAndASecondInsertStopsAtOnce) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  TempDir::WriteFile("FILE_ID.DIZ", "Best program ever\r\n");
  // One Enter picks the archive and one closes each of the two "Any Key" boxes. The "Inserting"
  // box is only a progress note and takes no key.
  harness.Keys({keys::Enter, keys::Enter, keys::Enter});
  InsertDescription();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Inserting FILE_ID.DIZ into FILES.ZIP",
                                                  "FILE_ID.DIZ inserted into FILES.ZIP - Any Key To Continue",
                                                  "FILE_ID.DIZ Inserted into FILES.ZIP - Any Key For Menu."}));
  // The text has 17 characters, and CR and LF make it 19 bytes.
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 19}, {"README.TXT", 1}}));
  // A confirmed insert removes the file from the directory, so the archive holds the only copy.
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
  EXPECT_EQ(harness.console().PendingSteps(), 0u);
  ExpectScreenAsBefore();

  // The first insert used up FILE_ID.DIZ, so this call ends at the presence check, again without a
  // key.
  InsertDescription();
  EXPECT_EQ(Messages().back(), "FILE_ID.DIZ doesn't exist in this directory.");
}

TEST_F(WorkflowTest, AReadOnlyFileIdDizCountsAsPresent) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  TempDir::WriteFile("FILE_ID.DIZ", "read only\r\n");
  // With mode 0444 a presence check that opened the file for writing could fail and report the
  // file as absent.
  TempDir::SetMode("FILE_ID.DIZ", 0444);
  harness.Key(keys::Enter);
  InsertDescription();
  EXPECT_TRUE(PickerShown());
  // Nine characters with CR and LF give the 11 bytes.
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 11}, {"README.TXT", 1}}));
}

TEST_F(WorkflowTest, AFailedInsertKeepsTheFileAndShowsNoSuccessBox) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  // This script is found before the real zip and changes nothing, so the status 2 in the box can
  // come only from here.
  PutOnPath("zip", "exit 2");
  TempDir::WriteFile("FILE_ID.DIZ", "precious\r\n");
  harness.Key(keys::Enter);
  InsertDescription();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Inserting FILE_ID.DIZ into FILES.ZIP",
                                                  "FILE_ID.DIZ not inserted into FILES.ZIP: zip ended with status 2 - Any Key To Continue"}));
  // The file may be deleted only after a confirmed insert; here it is the user's only copy of the
  // text.
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "precious\r\n");
  ExpectScreenAsBefore();
}

TEST_F(WorkflowTest, ExtractReplacesTheFileAndConfirms) {
  // The member is in small letters and the file on disk in capitals, so the search in the archive
  // has to ignore case.
  MakeZip("FILES.ZIP", {Member("README.TXT", "r"), Member("file_id.diz", "archived\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "older\r\n");
  harness.Keys({keys::Enter, keys::Enter});
  ExtractDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ Extracted from FILES.ZIP - Any Key For Menu."});
  // The new copy takes the older file's place and spelling.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "archived\r\n");
  ExpectScreenAsBefore();
}

TEST_F(WorkflowTest, ALongArchiveNameGivesWayAndTheBoxesKeepTheirWords) {
  // 70 characters: too long for every box; each box cuts it in its middle.
  const std::string archive = std::string(40, 'a') + std::string(26, 'b') + ".zip";
  // Builds the expected short name: head characters from the front, a tilde, then tail characters
  // from the end. The extension counts as 4 of the tail, so tail must be at least 4 or the
  // unsigned subtraction wraps. For example, (24, 23) gives 24 a's, "~", 19 b's and ".zip", 48 in
  // all.
  const auto shortened = [](std::size_t head, std::size_t tail) {
    return std::string(head, 'a') + "~" + std::string(tail - 4, 'b') + ".zip";
  };
  MakeZip(archive, {Member("README.TXT", "r")});
  TempDir::WriteFile("FILE_ID.DIZ", "Best program ever\r\n");
  harness.Keys({keys::Enter, keys::Enter, keys::Enter});
  InsertDescription();
  // Each text comes to 75 characters. The first has 27 fixed ones and leaves 48 for the name; the
  // second has 48 and leaves 27; the third has 46 and leaves 29. The name gives way and the words
  // around it stay whole.
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Inserting FILE_ID.DIZ into " + shortened(24, 23),
                                      "FILE_ID.DIZ inserted into " + shortened(13, 13) + " - Any Key To Continue",
                                      "FILE_ID.DIZ Inserted into " + shortened(14, 14) + " - Any Key For Menu."}));
  // Shortening is for display only: the archiver still got the full name, or this archive would
  // not have changed.
  EXPECT_EQ(Members(archive), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 19}, {"README.TXT", 1}}));
  ExpectScreenAsBefore();
}

TEST_F(WorkflowTest, AUtf8ArchiveNameShowsItsGlyphsInTheBox) {
  const std::string archive = "caf\xC3\xA9.zip";
  MakeZip(archive, {Member("FILE_ID.DIZ", "archived\r\n")});
  harness.Keys({keys::Enter, keys::Enter});
  ExtractDescription();
  // The two UTF-8 bytes C3 A9 become the single byte 82, which is the same letter in code page
  // 437. The file itself is still opened under its UTF-8 name.
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ Extracted from caf\x82.zip - Any Key For Menu."});
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "archived\r\n");
}

TEST_F(WorkflowTest, ExtractFromAnArchiveWithoutOneTouchesNothing) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  harness.Key(keys::Enter);
  ExtractDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ Doesn't exist in this archive."});
  // The older file must outlive an extract that finds nothing to put in its place.
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
  ExpectScreenAsBefore();
}

TEST_F(WorkflowTest, AFailedExtractPutsTheOlderFileBackAndSaysSo) {
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "archived\r\n")});
  // The script writes some output before it fails, so the test covers a half-written file and not
  // only an absent one.
  PutOnPath("unzip", "echo partial > FILE_ID.DIZ; exit 50");
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  harness.Key(keys::Enter);
  ExtractDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ not extracted from FILES.ZIP: unzip ended with status 50 - Any Key To Continue"});
  // Neither the partial output nor a set-aside copy of the older file may remain in the directory.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
}

// A small archive can unpack into a member that fills the disk: Edit and
// Extract refuse a FILE_ID.DIZ that the directory says is over 1 MiB before
// any archiver runs. Delete unpacks nothing and goes ahead.
TEST_F(WorkflowTest, AFileIdDizTooLargeToBeADescriptionIsNeverUnpacked) {
  // One byte over the limit: 1024 * 1024 + 1 = 1048577, the number the box must show.
  const std::string big(1024 * 1024 + 1, 'x');
  MakeZip("FILES.ZIP", {Member("README.TXT", "r"), Member("FILE_ID.DIZ", big)});
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  // The marker lies beside the scripts and not in the working directory, so FilesHere() would not
  // list it.
  const std::string ran = scripts_ + "/ran";
  PutOnPath("unzip", "touch '" + ran + "'; exit 0");
  const std::string refused = "FILE_ID.DIZ in FILES.ZIP is 1048577 bytes - too large to be a description - Any Key To Continue";
  // Both workflows have the same signature, so one loop can hold them to the same refusal text.
  for (void (*workflow)() : {&ExtractDescription, &EditArchiveDescription}) {
    harness.Key(keys::Enter);
    workflow();
    EXPECT_EQ(Messages().back(), refused);
  }
  // The script would have left the marker on any run, so its absence shows that the refusal came
  // first.
  EXPECT_FALSE(TempDir::Exists(ran));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));

  harness.Keys({keys::Enter, keys::Enter, keys::Enter});
  DeleteDescription();
  EXPECT_EQ(Messages().back(), "FILE_ID.DIZ deleted from FILES.ZIP - Any Key For Menu.");
}

// A header that lies about the size cannot get past it either: the archiver
// may write 1 MiB into the file and is ended there.
TEST_F(WorkflowTest, AFileIdDizLargerThanItsHeaderSaysIsStoppedAt1MiB) {
  // The header truthfully says 7 bytes; it is the script below that writes far more than that.
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "small\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  // With exec, head takes over the script's own process, so the way head ends is what the caller
  // sees. It tries to write 3000000 bytes, well past the 1048576 allowed.
  PutOnPath("unzip", "exec head -c 3000000 /dev/zero > FILE_ID.DIZ");
  harness.Key(keys::Enter);
  ExtractDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ not extracted from FILES.ZIP: larger than the archive says - Any Key To Continue"});
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
}

// The limit is inclusive: 1048576 bytes pass both the size check and the cap on what the archiver
// may write, while one byte more is refused.
TEST_F(WorkflowTest, AFileIdDizOfExactly1MiBIsStillExtracted) {
  const std::string large(1024 * 1024, 'x');
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", large)});
  harness.Key(keys::Enter);
  ExtractDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ Extracted from FILES.ZIP - Any Key For Menu."});
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), large);
}

TEST_F(WorkflowTest, DeleteThenASecondDelete) {
  // The member is stored in small letters, yet it has to be found and removed; the boxes name it
  // in capitals either way.
  MakeZip("FILES.ZIP", {Member("README.TXT", "r"), Member("file_id.diz", "d")});
  harness.Keys({keys::Enter, keys::Enter, keys::Enter});
  DeleteDescription();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Deleteing FILE_ID.DIZ from FILES.ZIP.",
                                                  "FILE_ID.DIZ deleted from FILES.ZIP - Any Key For Menu."}));
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"README.TXT", 1}}));
  ExpectScreenAsBefore();

  harness.Key(keys::Enter);
  DeleteDescription();
  EXPECT_EQ(Messages().back(), "FILE_ID.DIZ Doesn't exist in this archive.");
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

TEST_F(WorkflowTest, AFailedDeleteShowsNoSuccessBox) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r"), Member("FILE_ID.DIZ", "d")});
  // The archive does hold the member, so the workflow gets past its directory check and reaches
  // this failing script.
  PutOnPath("zip", "exit 3");
  harness.Key(keys::Enter);
  DeleteDescription();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Deleteing FILE_ID.DIZ from FILES.ZIP.",
                                                  "FILE_ID.DIZ not deleted from FILES.ZIP: zip ended with status 3 - Any Key To Continue"}));
}

TEST_F(WorkflowTest, AnUnreadableArchiveRunsNothing) {
  TempDir::WriteFile("BAD.ZIP", "garbage");
  const std::string ran = scripts_ + "/ran";
  PutOnPath("zip", "touch '" + ran + "'");
  // Both scripts touch the same marker, so a single check at the end covers either archiver.
  PutOnPath("unzip", "touch '" + ran + "'");
  harness.Key(keys::Enter);
  ExtractDescription();
  harness.Key(keys::Enter);
  DeleteDescription();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Unable to open archive ", "Unable to open archive "}));
  EXPECT_FALSE(TempDir::Exists(ran));
}

TEST_F(WorkflowTest, CancellingThePickerEndsQuietly) {
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "d")});
  // Insert needs this file to get as far as the picker; without it, Insert would show its own
  // message and the list below would not be empty.
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  for (void (*workflow)() : {&InsertDescription, &ExtractDescription, &DeleteDescription}) {
    harness.Key(keys::Esc);
    workflow();
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 1}}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
  ExpectScreenAsBefore();
}

TEST_F(WorkflowTest, ArjDefaultRunsTheArjWorkflows) {
  RequireTool("arj");
  SetDefaultExt(".ARJ");
  // This archive lies in the same directory to show that the ARJ workflows leave it alone, which
  // the last check confirms.
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  MakeArj("DOCS.ARJ", {Member("readme.txt", "r")});
  TempDir::WriteFile("FILE_ID.DIZ", "for arj\r\n");
  harness.Keys({keys::Enter, keys::Enter, keys::Enter});
  InsertDescription();
  EXPECT_EQ(Members("DOCS.ARJ"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 9}, {"readme.txt", 1}}));
  // Insert has removed the file from the directory, so the copy read back below can come only from
  // the archive.
  harness.Keys({keys::Enter, keys::Enter});
  ExtractDescription();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "for arj\r\n");
  harness.Keys({keys::Enter, keys::Enter});
  DeleteDescription();
  EXPECT_EQ(Members("DOCS.ARJ"), (std::vector<MemberInfo>{{"readme.txt", 1}}));
  // One list covers all three workflows in the order they ran, because the messages are not
  // cleared between calls.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Inserting FILE_ID.DIZ into DOCS.ARJ",
                                                  "FILE_ID.DIZ inserted into DOCS.ARJ - Any Key To Continue",
                                                  "FILE_ID.DIZ Inserted into DOCS.ARJ - Any Key For Menu.",
                                                  "FILE_ID.DIZ Extracted from DOCS.ARJ - Any Key For Menu.",
                                                  "Deleteing FILE_ID.DIZ from DOCS.ARJ.",
                                                  "FILE_ID.DIZ deleted from DOCS.ARJ - Any Key For Menu."}));
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"README.TXT", 1}}));
}

}  // namespace
}  // namespace blurby::test
