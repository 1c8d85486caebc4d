// The description workflows with the faults real machines have: encrypted and
// linked members, archivers that lie, read-only and odd files in the way, the
// user's own draft FILE_ID.DIZ. Whatever happens, no file of the user's is
// lost or changed, and the box says why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diz/archive_change.h"
#include "diz/create_description.h"
#include "diz/delete_description.h"
#include "diz/edit_archive_description.h"
#include "diz/extract_description.h"
#include "diz/insert_description.h"
#include "diz/member_extraction.h"
#include "shell/default_archive.h"
#include "support/archive_workspace.h"
#include "diz/description_test_support.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1996, 5, 4);

PlainMember Member(std::string name, std::string data) { return {std::move(name), std::move(data), kDate}; }

// Runs a shell command in the current directory; true when it succeeded.
bool Sh(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0; }

// readlink writes no terminating zero, so the string is built from the returned length. A name
// that is missing or is not a link gives an empty string, which makes a link replaced by a plain
// file show up as a mismatch.
std::string LinkTarget(const std::string& name) {
  char buffer[4096];
  const ssize_t got = readlink(name.c_str(), buffer, sizeof buffer);
  return got < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(got));
}

// Runs the workflows on real archives in a scratch directory. A test has to queue its keys before
// it calls a workflow, because the call does not come back until the workflow is over; after that
// it looks at the boxes shown, the files left and the archive's members.
class NeverLoseTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
    RequireTool("arj");
    // The extension decides which archives a workflow offers; the ARJ tests set .ARJ themselves
    // before their workflow runs.
    SetDefaultExt(".ZIP");
  }
  std::vector<std::string> Messages() { return ShownMessages(harness.console()); }
  // Empty when no box was shown, so a silent workflow fails the comparison instead of reading the
  // back of an empty list.
  std::string LastMessage() {
    const std::vector<std::string> shown = Messages();
    return shown.empty() ? std::string() : shown.back();
  }
  // Tests use this count to prove that a refusal came before a child program was started.
  int Runs() { return harness.console().ChildPrograms(); }
  // The archive's copy of a member, read by the real archiver elsewhere.
  std::string MemberText(const std::string& archive, const std::string& member) {
    // The member is unpacked under scripts_, since a new file in the current directory would upset
    // the FilesHere checks. unzip -p can write it to standard output; arj extracts into a
    // directory of its own, and the one file found there is moved to member.txt. The cd is why the
    // arj line needs the archive's full path.
    const std::string out = scripts_ + "/member";
    const std::string here = dir_->path();
    const std::string command = archive.ends_with(".ARJ")
                                    ? "mkdir '" + out + "' && cd '" + out + "' && arj e -y -p '" + here + "/" +
                                          archive + "' '" + member + "' && mv * ../member.txt"
                                    : "unzip -p '" + archive + "' '" + member + "' > '" + out + ".txt'";
    const bool ok = Sh(command);
    // mkdir fails if the directory is still there, so it has to go after each call, also after a
    // failed one.
    Sh("rm -rf '" + out + "'");
    std::string text = TempDir::ReadFile(out + ".txt");
    std::remove((out + ".txt").c_str());
    return ok ? text : "<none>";
  }
};

// ---- encrypted members ---------------------------------------------------------

TEST_F(NeverLoseTest, AnEncryptedMemberFailsAtOnceWithABoxAndLeavesNothing) {
  TempDir::WriteFile("THREE.TXT", "three\r\n");
  TempDir::WriteFile("FILE_ID.DIZ", "secret description\r\n");
  ASSERT_TRUE(Sh("zip -q -P secret ENC.ZIP THREE.TXT FILE_ID.DIZ && arj a -y -gsecret ENC.ARJ FILE_ID.DIZ"));
  // With the sources gone, anything found beside the two archives later on was left by a workflow.
  std::remove("THREE.TXT");
  std::remove("FILE_ID.DIZ");
  for (const char* ext : {".ZIP", ".ARJ"}) {
    SetDefaultExt(ext);
    const std::string archive = std::string("ENC") + ext;
    harness.Keys({keys::Enter});
    ExtractDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from " + archive + ": the member is encrypted - Any Key To Continue");
    harness.Keys({keys::Enter});
    // Edit begins with an extraction, so it fails with the same words, before there is a text to
    // edit.
    EditArchiveDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from " + archive + ": the member is encrypted - Any Key To Continue");
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{"ENC.ARJ", "ENC.ZIP"})) << ext;
  }
}

// ---- the user's own FILE_ID.DIZ while an archive's one is edited ---------------

TEST_F(NeverLoseTest, EditNeverTouchesTheDraftInTheDirectory) {
  const std::string draft = "my draft, not yet inserted\r\n";
  struct Case {
    const char* ext;
    std::vector<KeyCode> keys;  // after the archive list
    bool saved;
  };
  // End and '!' change the text in all four cases, so the Esc cases prove that an abandoned change
  // stays out of the archive. The two Spaces after F10 answer the boxes that follow a save.
  const Case cases[] = {
      {".ZIP", {keys::End, '!', keys::F10, keys::Space, keys::Space}, true},
      {".ARJ", {keys::End, '!', keys::F10, keys::Space, keys::Space}, true},
      {".ZIP", {keys::End, '!', keys::Esc}, false},
      {".ARJ", {keys::End, '!', keys::Esc}, false},
  };
  for (const Case& c : cases) {
    const std::string archive = std::string("FILES") + c.ext;
    SetDefaultExt(c.ext);
    if (std::string(c.ext) == ".ZIP") {
      MakeZip(archive, {Member("FILE_ID.DIZ", "From the archive\r\n"), Member("README.TXT", "r")});
    } else {
      MakeArj(archive, {Member("FILE_ID.DIZ", "From the archive\r\n"), Member("README.TXT", "r")});
    }
    TempDir::WriteFile("FILE_ID.DIZ", draft);
    // 0440 is unlike the usual mode of a newly written file, so a draft that was copied and
    // written anew would show here even if its bytes were right.
    TempDir::SetMode("FILE_ID.DIZ", 0440);
    harness.Key(keys::Enter);
    for (KeyCode key : c.keys) harness.Key(key);
    EditArchiveDescription();
    EXPECT_NE(LastFrameWith(harness.console(), 7, "From the archive"), nullptr) << "the archive's text is edited";
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), draft) << c.ext << c.saved;
    struct stat info {};
    ASSERT_EQ(stat("FILE_ID.DIZ", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0440u) << "its mode too";
    // A saved line is stored as Field makes it, followed by CR LF; after Esc the member must still
    // have the bytes it was packed with.
    EXPECT_EQ(MemberText(archive, "FILE_ID.DIZ"),
              c.saved ? Field("From the archive!") + kCrLf : std::string("From the archive\r\n"))
        << c.ext << c.saved;
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{archive, "FILE_ID.DIZ"})) << c.ext << c.saved;
    std::remove(archive.c_str());
    std::remove("FILE_ID.DIZ");
  }
}

TEST_F(NeverLoseTest, EditUnderComspecSetsTheDraftAsideAndPutsItBack) {
  // The interpreter runs the DOS line with the local tools, in this directory.
  const std::string body =
      "set -- $2\n"
      "case $1 in PKUNZIP) unzip -qq -o \"$3\" \"$4\";; PKZIP) zip -q \"$3\" \"$4\";; esac\n";
  // The script takes the DOS line from its second argument, and the unquoted set splits it at
  // spaces. "PKZIP -U FILES.ZIP FILE_ID.DIZ" becomes $1 to $4, so the archive is $3 and the member
  // $4. Names used with this script must therefore have no spaces in them.
  comspecValue_.emplace("COMSPEC", PutOnPath("interpreter.sh", body));
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "From the archive\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "my draft\r\n");
  harness.Keys({keys::Enter, keys::End, '!', keys::F10, keys::Space, keys::Space});
  EditArchiveDescription();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my draft\r\n");
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), Field("From the archive!") + kCrLf);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"})) << "nothing hidden is left";

  // Leaving with Esc takes another way back: there is no change to insert, yet the draft that was
  // set aside for the extraction has to return.
  harness.Keys({keys::Enter, keys::Esc});
  EditArchiveDescription();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my draft\r\n");
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
}

// A DOS-compatible PKZIP on PATH but no PKUNZIP: the insert runs in the
// current directory, so the edit does too, with the draft set aside.
TEST_F(NeverLoseTest, EditWithADosInserterWorksInTheDirectoryAndKeepsTheDraft) {
  // Answers to -U alone; with another switch the test in brackets fails and the script ends with a
  // failure. exec puts zip in the shell's place, so zip's own status is what the caller sees.
  PutOnPath("PKZIP", "[ \"$1\" = -U ] && exec zip -q \"$2\" \"$3\"");
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "From the archive\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "my draft\r\n");
  harness.Keys({keys::Enter, keys::End, '!', keys::F10, keys::Space, keys::Space});
  EditArchiveDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ Updated in FILES.ZIP - Any Key For Menu.");
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), Field("From the archive!") + kCrLf);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my draft\r\n");
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
}

// ---- a case twin: file_id.diz beside FILE_ID.DIZ ------------------------------

// A DOS extraction that fails puts the user's FILE_ID.DIZ back and removes
// only what the archiver wrote: a file_id.diz that was there before, which
// no archiver touched, stays as it was.
TEST_F(NeverLoseTest, AFailedDosExtractionKeepsTheCaseTwin) {
  struct Case {
    const char* what;
    const char* pkunzip;
  };
  // The first tool ends with status 0, so only a look at what it wrote can tell that it failed.
  // The others fail openly, one with a partial file to clean up and one with nothing written.
  const Case cases[] = {
      {"wrong bytes", "printf 'XXXXXXXXXXXXXXXXXX' > FILE_ID.DIZ"},
      {"half a file and a failure", "printf 'From' > FILE_ID.DIZ; exit 3"},
      {"nothing and a failure", "exit 2"},
  };
  for (const Case& c : cases) {
    PutOnPath("PKUNZIP", c.pkunzip);
    MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "From the archive\r\n")});
    TempDir::WriteFile("FILE_ID.DIZ", "mine in capitals\r\n");
    TempDir::WriteFile("file_id.diz", "mine in small letters\r\n");
    // PKUNZIP on PATH should make this a DOS line. Without the assert, an extraction done another
    // way could pass the checks below without the user's file ever having been in danger.
    const ArchiverWay way = WorkflowWay({ArchiverOperation::Extract});
    ASSERT_EQ(way, ArchiverWay::DosLine);
    EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", way)) << c.what;
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine in capitals\r\n") << c.what;
    EXPECT_EQ(TempDir::ReadFile("file_id.diz"), "mine in small letters\r\n") << c.what;
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ", "file_id.diz"})) << c.what;
  }
}

// Edit as DOS lines with both spellings here: Esc, F10 and a failed
// extraction each leave both files as they were, and nothing else.
TEST_F(NeverLoseTest, EditUnderComspecKeepsBothSpellings) {
  const std::string body =
      "set -- $2\n"
      "case $1 in PKUNZIP) unzip -qq -o \"$3\" \"$4\";; PKZIP) zip -q \"$3\" \"$4\";; esac\n";
  comspecValue_.emplace("COMSPEC", PutOnPath("interpreter.sh", body));
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    const char* member;  // the archive's text afterwards
  };
  // A null member stands for the edited line, whose expected text is put together by Field at run
  // time and so is not a literal that fits in the table.
  const Case cases[] = {
      {"Esc", {keys::Enter, keys::Esc}, "From the archive\r\n"},
      {"F10", {keys::Enter, keys::End, '!', keys::F10, keys::Space, keys::Space}, nullptr},
  };
  for (const Case& c : cases) {
    MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "From the archive\r\n")});
    TempDir::WriteFile("FILE_ID.DIZ", "mine in capitals\r\n");
    TempDir::WriteFile("file_id.diz", "mine in small letters\r\n");
    for (KeyCode key : c.keys) harness.Key(key);
    EditArchiveDescription();
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine in capitals\r\n") << c.what;
    EXPECT_EQ(TempDir::ReadFile("file_id.diz"), "mine in small letters\r\n") << c.what;
    EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"),
              c.member != nullptr ? std::string(c.member) : Field("From the archive!") + kCrLf)
        << c.what;
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ", "file_id.diz"})) << c.what;
  }
}

// ---- read-only and odd files named FILE_ID.DIZ ----------------------------------

TEST_F(NeverLoseTest, AReadOnlyFileIdDizIsNeverChanged) {
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "archived\r\n"), Member("README.TXT", "r")});
  TempDir::WriteFile("FILE_ID.DIZ", "read only\r\n");
  TempDir::SetMode("FILE_ID.DIZ", 0444);
  harness.Key(keys::Enter);
  ExtractDescription();
  EXPECT_EQ(Messages(), std::vector<std::string>{"FILE_ID.DIZ not extracted from FILES.ZIP: FILE_ID.DIZ here is read-only - Any Key To Continue"});
  EXPECT_EQ(Runs(), 0) << "nothing ran";
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "read only\r\n");

  // Insert puts it into the archive and leaves it where it is.
  harness.Keys({keys::Enter, keys::Space, keys::Space});
  InsertDescription();
  // Inserting needs to read the file, not to write it, so the mode that stopped the extraction is
  // no obstacle here.
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), "read only\r\n");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "read only\r\n");
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ Inserted into FILES.ZIP - Any Key For Menu.");
}

TEST_F(NeverLoseTest, AnythingButARegularFileIsRefusedBeforeAnythingRuns) {
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "archived\r\n"), Member("README.TXT", "r")});
  // Lies outside the working directory. If a workflow read or wrote through the link, these bytes
  // would end up in the archive or be changed.
  TempDir::WriteFile(scripts_ + "/outside.txt", "not for any archive\r\n");
  struct Case {
    const char* name;
    const char* make;
  };
  // A fifo must be recognised without opening it, because opening one for reading blocks until
  // something opens it for writing. The two links differ in what is found behind them, a regular
  // file or nothing, which is why Insert answers them with different boxes.
  const Case cases[] = {
      {"a directory", "mkdir FILE_ID.DIZ"},
      {"a fifo", "mkfifo FILE_ID.DIZ"},
      {"a link to an outside file", "ln -s '%s/outside.txt' FILE_ID.DIZ"},
      {"a dangling link", "ln -s /nonexistent/file FILE_ID.DIZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string make = c.make;
    // The link's target is known only at run time, so scripts_ takes the place of the %s; the
    // other cases have none and stay as they are.
    if (const std::size_t at = make.find("%s"); at != std::string::npos) make.replace(at, 2, scripts_);
    ASSERT_TRUE(Sh(make));
    const int runsBefore = Runs();
    // Only the link to a file is found by the directory search; the rest
    // are not files at all to the Insert of the directory's FILE_ID.DIZ.
    const bool found = std::string(c.name) == "a link to an outside file";
    // The Enter picks the archive, a step that is reached only when a FILE_ID.DIZ has been found.
    if (found) harness.Keys({keys::Enter});
    InsertDescription();
    EXPECT_EQ(LastMessage(), found ? "FILE_ID.DIZ not inserted into FILES.ZIP: FILE_ID.DIZ is not a regular file - Any Key To Continue"
                                   : "FILE_ID.DIZ doesn't exist in this directory.");
    harness.Keys({keys::Enter});
    ExtractDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from FILES.ZIP: FILE_ID.DIZ is not a regular file - Any Key To Continue");
    EXPECT_EQ(Runs(), runsBefore) << "nothing ran";
    // F10 in the editor says why and comes back; Esc leaves.
    harness.Type("Hello world");
    harness.Keys({keys::F10, keys::Esc});
    CreateDescription();
    EXPECT_EQ(LastMessage(), "Unable to write FILE_ID.DIZ - not a regular file - Any Key To Continue");
    EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 10}, {"README.TXT", 1}}));
    EXPECT_EQ(TempDir::ReadFile(scripts_ + "/outside.txt"), "not for any archive\r\n");
    EXPECT_EQ(harness.console().PendingSteps(), 0u);
    ASSERT_TRUE(Sh("rm -rf FILE_ID.DIZ"));
  }
}

// F10 when FILE_ID.DIZ cannot be written: the box says why, the editor comes
// back with the typed lines, and the old file is as it was.
TEST_F(NeverLoseTest, ASaveThatFailsKeepsTheTypedLinesAndTheOldFile) {
  struct Case {
    const char* name;
    const char* box;
  };
  const Case cases[] = {
      {"a read-only directory", "Unable to write FILE_ID.DIZ - this directory is read-only - Any Key To Continue"},
      {"a file size limit", "Unable to write FILE_ID.DIZ - file size limit reached - Any Key To Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir::WriteFile("FILE_ID.DIZ", "the old description\r\n");
    const bool readOnly = std::string(c.name) == "a read-only directory";
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, and the program can go on to show its box.
    auto* const oldHandler = signal(SIGXFSZ, SIG_IGN);
    if (readOnly) {
      // FILE_ID.DIZ itself stays writable; what 0555 forbids is making, renaming or removing files
      // in the directory.
      TempDir::SetMode(".", 0555);
    } else {
      // Just the soft limit goes down to 8 bytes, which the 15 characters of "Typed with care"
      // exceed. The hard limit keeps its value, because a process without privileges could not
      // raise it again afterwards.
      const rlimit tiny{8, previous.rlim_max};
      setrlimit(RLIMIT_FSIZE, &tiny);
    }
    harness.Type("Typed with care");
    harness.Keys({keys::F10, keys::Enter, keys::Down});  // the failure waits for a key
    harness.Type("second line");
    harness.Keys({keys::Esc});
    CreateDescription();
    // The limit and the signal setting hold for the whole test program, so they go back before the
    // checks; the ASSERT further down can leave the test early.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);
    TempDir::SetMode(".", 0755);
    EXPECT_EQ(LastMessage(), c.box);
    // After the box the editor shows the typed line again, ready for more.
    const platform::VideoMemory* back = LastFrameWith(harness.console(), 8, "second line");
    ASSERT_NE(back, nullptr);
    // The line typed before the failed save is still on row 7, and Down has put the second line
    // under it on row 8.
    EXPECT_EQ(FrameText(*back, 7, 7, 15), "Typed with care");
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the old description\r\n");
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILE_ID.DIZ"});
    EXPECT_EQ(harness.console().PendingSteps(), 0u);
  }
}

// ---- archivers that say yes without doing it -------------------------------------

TEST_F(NeverLoseTest, AnArchiverThatLiesIsNotBelieved) {
  struct Case {
    const char* ext;
    const char* tool;
    const char* body;
  };
  // Both tools print an error and still end with status 0. The archive already holds a
  // FILE_ID.DIZ, so finding that name in it after the insert proves nothing, and the insert must
  // not be confirmed by the name alone.
  const Case cases[] = {
      {".ZIP", "zip", "echo 'zip error: Interrupted (aborting)' >&2; exit 0"},
      {".ARJ", "arj", "echo 'Can not open archive'; exit 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    SetDefaultExt(c.ext);
    const std::string archive = std::string("FILES") + c.ext;
    if (std::string(c.ext) == ".ZIP") {
      MakeZip(archive, {Member("FILE_ID.DIZ", "old\r\n"), Member("README.TXT", "r")});
    } else {
      MakeArj(archive, {Member("FILE_ID.DIZ", "old\r\n"), Member("README.TXT", "r")});
    }
    const std::string liar = PutOnPath(c.tool, c.body);
    TempDir::WriteFile("FILE_ID.DIZ", "the only copy\r\n");
    harness.Keys({keys::Enter});
    InsertDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not inserted into " + archive + ": not confirmed in the archive - Any Key To Continue");
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the only copy\r\n");
    harness.Keys({keys::Enter});
    // For a delete the proof is the other way round: the member must be gone, and here it is still
    // in the archive.
    DeleteDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not deleted from " + archive + ": not confirmed in the archive - Any Key To Continue");
    std::remove(liar.c_str());
    std::remove(archive.c_str());
    std::remove("FILE_ID.DIZ");
  }
}

TEST_F(NeverLoseTest, DeletingTheOnlyMember) {
  MakeZip("ONLY.ZIP", {Member("FILE_ID.DIZ", "d")});
  harness.Keys({keys::Enter, keys::Space});
  DeleteDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ deleted from ONLY.ZIP - Any Key For Menu.");
  EXPECT_TRUE(TempDir::Exists("ONLY.ZIP")) << "zip leaves an archive of no members";

  // arj removes the archive along with its last member. The missing file then counts as a
  // successful delete, and the box says that the archive is gone.
  SetDefaultExt(".ARJ");
  MakeArj("ONLY.ARJ", {Member("FILE_ID.DIZ", "d")});
  harness.Keys({keys::Enter, keys::Space});
  DeleteDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ deleted - ONLY.ARJ was emptied and is gone - Any Key For Menu.");
  EXPECT_FALSE(TempDir::Exists("ONLY.ARJ"));
}

TEST_F(NeverLoseTest, AnArchiveThatIsALinkChangesItsTargetAndStaysALink) {
  ASSERT_TRUE(Sh("mkdir real"));
  MakeZip("real/FILES.ZIP", {Member("README.TXT", "r")});
  ASSERT_TRUE(Sh("ln -s real/FILES.ZIP LINK.ZIP"));
  TempDir::WriteFile("FILE_ID.DIZ", "through the link\r\n");
  harness.Keys({keys::Enter, keys::Space, keys::Space});
  InsertDescription();
  // If the changed archive were renamed over LINK.ZIP, a plain file would stand there instead of
  // the link, and LinkTarget would give an empty string.
  EXPECT_EQ(LinkTarget("LINK.ZIP"), "real/FILES.ZIP");
  EXPECT_EQ(Members("real/FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 18}, {"README.TXT", 1}}));
  harness.Keys({keys::Enter, keys::Space});
  DeleteDescription();
  EXPECT_EQ(LinkTarget("LINK.ZIP"), "real/FILES.ZIP");
  EXPECT_EQ(Members("real/FILES.ZIP"), (std::vector<MemberInfo>{{"README.TXT", 1}}));
}

// ---- members that are links, and members in folders ------------------------------

TEST_F(NeverLoseTest, ALinkMemberIsNeverFollowed) {
  TempDir::WriteFile(scripts_ + "/secret", "outside secret\r\n");
  // --symlinks stores the link itself, not the file it points to. Extracting the member makes that
  // link again, and opening it would show the outside file.
  ASSERT_TRUE(Sh("ln -s '" + scripts_ + "/secret' FILE_ID.DIZ && zip -q --symlinks EVIL.ZIP FILE_ID.DIZ && rm FILE_ID.DIZ"));
  harness.Keys({keys::Enter});
  ExtractDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from EVIL.ZIP: not a regular file - removed - Any Key To Continue");
  harness.Keys({keys::Enter});
  EditArchiveDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from EVIL.ZIP: not a regular file - removed - Any Key To Continue");
  EXPECT_EQ(LastFrameWith(harness.console(), 7, "outside secret"), nullptr) << "never shown";
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"EVIL.ZIP"});
  EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
}

TEST_F(NeverLoseTest, OnlyTheTopLevelMemberCountsForArj) {
  SetDefaultExt(".ARJ");
  // Both members are 11 bytes long, so their size cannot tell them apart; the checks after Extract
  // and Edit go by the text.
  ASSERT_TRUE(Sh("mkdir SUB && printf 'top level\\r\\n' > FILE_ID.DIZ && printf 'sub level\\r\\n' > SUB/FILE_ID.DIZ && "
                 "arj a -y T.ARJ FILE_ID.DIZ SUB/FILE_ID.DIZ && rm -r SUB FILE_ID.DIZ"));
  harness.Keys({keys::Enter, keys::Space});
  ExtractDescription();
  // arj e drops folder names, so both members would land on the same FILE_ID.DIZ; the text shows
  // that the top one was taken.
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "top level\r\n");
  std::remove("FILE_ID.DIZ");

  harness.Keys({keys::Enter, keys::End, '!', keys::F10, keys::Space, keys::Space});
  EditArchiveDescription();
  EXPECT_EQ(MemberText("T.ARJ", "SUB/FILE_ID.DIZ"), "sub level\r\n");
  EXPECT_EQ(MemberText("T.ARJ", "FILE_ID.DIZ"), Field("top level!") + kCrLf);

  harness.Keys({keys::Enter, keys::Space});
  DeleteDescription();
  EXPECT_EQ(Members("T.ARJ"), (std::vector<MemberInfo>{{"SUB/FILE_ID.DIZ", 11}}));
}

// ---- names that a tool would expand ----------------------------------------------

TEST_F(NeverLoseTest, AWildcardInAnArjArchiveNameIsRefusedBeforeAnythingRuns) {
  SetDefaultExt(".ARJ");
  MakeArj("a*.ARJ", {Member("FILE_ID.DIZ", "starred\r\n")});
  // arj expands wildcards itself, without the help of a shell, and a*.ARJ matches this name as
  // well. The members differ in size, 9 bytes there and 7 here, so the checks can tell that
  // neither archive lost or swapped its own.
  MakeArj("ab.ARJ", {Member("FILE_ID.DIZ", "decoy\r\n")});
  harness.Keys({keys::Enter});  // a*.ARJ sorts first
  DeleteDescription();
  EXPECT_EQ(LastMessage(), "Cannot pass a*.ARJ safely to arj - Any Key To Continue");
  EXPECT_EQ(Members("ab.ARJ"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 7}}));
  EXPECT_EQ(Members("a*.ARJ"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 9}}));
}

TEST_F(NeverLoseTest, AProgramInTheWorkingDirectoryNeverRunsThroughARelativePathEntry) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
  const std::string ran = scripts_ + "/ran";
  TempDir::WriteFile("PKZIP", "#!/bin/sh\ntouch '" + ran + "'\n");
  TempDir::SetMode("PKZIP", 0755);
  // A colon at the end of PATH adds an empty entry, which stands for the current directory. The
  // PKZIP written above could be found through it and would then create the file named by ran. The
  // insert has to pass it by and use zip.
  ScopedEnv path("PATH", std::string(std::getenv("PATH")) + ":");
  TempDir::WriteFile("FILE_ID.DIZ", "via zip\r\n");
  harness.Keys({keys::Enter, keys::Space, keys::Space});
  InsertDescription();
  EXPECT_FALSE(TempDir::Exists(ran));
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 9}, {"README.TXT", 1}}));
}

// ---- failed extractions ------------------------------------------------------------

TEST_F(NeverLoseTest, AFailedExtractionLeavesNoDebris) {
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "archived\r\n")});
  struct Case {
    const char* body;
    const char* why;
  };
  // echo half writes 5 bytes against the member's 10, so a status of 0 is not enough in the second
  // case. The third leaves a directory with a file in it, which a plain remove cannot take away.
  // In the last the shell kills itself, so there is no exit status to name in the box.
  const Case cases[] = {
      {"echo half > FILE_ID.DIZ; exit 50", "unzip ended with status 50"},
      {"echo half > FILE_ID.DIZ; exit 0", "size differs from the archive's"},
      {"mkdir FILE_ID.DIZ; echo x > FILE_ID.DIZ/y; exit 0", "not a regular file - removed"},
      {"kill -9 $$", "unzip was stopped"},
  };
  for (const Case& c : cases) {
    const std::string fake = PutOnPath("unzip", c.body);
    harness.Keys({keys::Enter});
    ExtractDescription();
    EXPECT_EQ(LastMessage(), std::string("FILE_ID.DIZ not extracted from FILES.ZIP: ") + c.why + " - Any Key To Continue") << c.body;
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"}) << c.body;
    std::remove(fake.c_str());
  }
}

// arj writes its complaints to standard output, after its banner; the box
// gives the complaint, not the banner.
TEST_F(NeverLoseTest, TheBoxGivesTheArchiversOwnWords) {
  SetDefaultExt(".ARJ");
  MakeArj("FILES.ARJ", {Member("README.TXT", "r")});
  PutOnPath("arj",
            "echo 'ARJ32 v 3.10, Copyright (c) 1998-2004, ARJ Software Russia.'; echo; "
            "echo 'Processing archive: FILES.ARJ'; echo \"Can't write FILES.ARJ\"; echo '     0 file(s)'; exit 2");
  TempDir::WriteFile("FILE_ID.DIZ", "kept\r\n");
  harness.Keys({keys::Enter});
  InsertDescription();
  // The "Processing archive" line before the complaint and the file count after it are left out as
  // well. Status 2 is not named, because the archiver gave words of its own.
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not inserted into FILES.ARJ: Can't write FILES.ARJ - Any Key To Continue");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "kept\r\n");
}

// ---- Ctrl+C while an archiver runs ---------------------------------------------------

// A child that never ends (a COMSPEC script that sleeps) is stopped by Ctrl+C;
// the workflow says it was cancelled and everything is as it was.
TEST_F(NeverLoseTest, CtrlCStopsAnArchiverThatNeverEnds) {
  comspecValue_.emplace("COMSPEC", PutOnPath("interpreter.sh", "sleep 1000"));
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "archived\r\n"), Member("README.TXT", "r")});
  const std::string before = TempDir::ReadFile("FILES.ZIP");
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  struct Case {
    const char* name;
    void (*workflow)();
    int keys;  // Enter presses up to the archiver run
    const char* box;
  };
  // Edit is stopped in its first archiver run, the extraction, so its box speaks of extracting.
  const Case cases[] = {
      {"insert", &InsertDescription, 1, "FILE_ID.DIZ not inserted into FILES.ZIP: cancelled with Ctrl+C - Any Key To Continue"},
      {"delete", &DeleteDescription, 1, "FILE_ID.DIZ not deleted from FILES.ZIP: cancelled with Ctrl+C - Any Key To Continue"},
      {"edit", &EditArchiveDescription, 1, "FILE_ID.DIZ not extracted from FILES.ZIP: cancelled with Ctrl+C - Any Key To Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.keys; ++i) harness.Key(keys::Enter);
    // Set up beforehand, because the workflow waits for the child and the test gets no turn to
    // press Ctrl+C by then.
    harness.console().InterruptNextChild();
    harness.TypeWhileChildRuns(keys::Esc);  // typed before the Ctrl+C
    c.workflow();
    EXPECT_EQ(LastMessage(), c.box);
    EXPECT_EQ(harness.console().PendingSteps(), 0u) << "keys typed before the Ctrl+C are thrown away";
    EXPECT_EQ(TempDir::ReadFile("FILES.ZIP"), before);
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
  }
}

// ---- keys typed while an archiver ran ---------------------------------------------

// Each box that waits for a key after an archiver ran throws away the keys
// typed meanwhile: a key pressed during a slow insert must not dismiss the
// confirmation unseen.
TEST_F(NeverLoseTest, KeysTypedWhileAnArchiverRanNeverDismissABox) {
  struct Case {
    const char* name;
    void (*workflow)();
    std::vector<KeyCode> before;  // up to the archiver run
    int earlierRuns;              // archivers run before the one typed into
    int boxes;                    // boxes waiting for a key afterwards
  };
  // Edit runs two archivers, one to extract and, after F10, one to insert. Its earlierRuns of 1
  // passes over the extraction, so the keys arrive during the insert; typed during the extraction,
  // they would come before the editor instead of before a box.
  const Case cases[] = {
      {"insert", &InsertDescription, {keys::Enter}, 0, 2},
      {"extract", &ExtractDescription, {keys::Enter}, 0, 1},
      {"delete", &DeleteDescription, {keys::Enter}, 0, 1},
      {"edit", &EditArchiveDescription, {keys::Enter, keys::F10}, 1, 2},
      {"create", &CreateDescription, {'H', 'e', 'l', 'l', 'o', keys::F10, keys::Enter, 'Y'}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "In the archive\r\n"), Member("README.TXT", "r")});
    // Insert needs a file to put in; the other cases start without one, which is why FILE_ID.DIZ
    // is removed at the end of each pass.
    if (std::string(c.name) == "insert") TempDir::WriteFile("FILE_ID.DIZ", "to insert\r\n");
    for (KeyCode key : c.before) harness.Key(key);
    for (int i = 0; i < 3; ++i) harness.TypeWhileChildRuns('x', c.earlierRuns);
    // One Space for each box and no more. If an x dismissed a box, a Space would be left over in
    // PendingSteps; if one box too many asked for a key, ExhaustedReads would count it.
    for (int i = 0; i < c.boxes; ++i) harness.Key(keys::Space);
    c.workflow();
    EXPECT_EQ(harness.console().PendingSteps(), 0u) << "each box waited for its own key";
    EXPECT_EQ(harness.console().ExhaustedReads(), 0);
    std::remove("FILE_ID.DIZ");
  }
}

}  // namespace
}  // namespace blurby::test
