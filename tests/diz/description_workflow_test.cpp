// Menu items 2 and 3 from end to end, with the real zip/unzip and arj in a
// temporary directory and the keyboard scripted.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "diz/create_description.h"
#include "diz/description_lines.h"
#include "diz/edit_archive_description.h"
#include "platform/video.h"
#include "shell/default_archive.h"
#include "support/shown_messages.h"
#include "shell/popup_window.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "description_test_support.h"

namespace blurby {
namespace {

using test::TempDir;

using test::Field;
using test::kCrLf;

// Output of a shell command run in the current (temporary) directory.
std::optional<std::string> Shell(const std::string& command) {
  // The redirection binds to the last command of an && chain only, so earlier commands in a chain
  // keep their error output.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  // A nonzero status discards the output. A command that succeeds silently gives an empty string,
  // which still counts as true in ASSERT_TRUE because the optional holds a value.
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

bool HaveTools() {
  // The chain stops at the first tool that is not found, which makes the whole command fail.
  return Shell("command -v zip && command -v unzip && command -v arj").has_value();
}

// The archive's copy of a member, extracted elsewhere.
std::string MemberText(const std::string& archive, const std::string& member) {
  if (archive.ends_with(".ZIP")) return Shell("unzip -p " + archive + " " + member).value_or("<none>");
  // arj unpacks into a directory of its own, so a FILE_ID.DIZ in the current directory is neither
  // overwritten nor mistaken for the archive's copy. Removing it first clears what a failed
  // earlier call left.
  Shell("rm -rf check && mkdir check");
  if (!Shell("arj e -y " + archive + " check/ " + member + " >/dev/null")) return "<none>";
  const std::string text = TempDir::ReadFile("check/" + member);
  Shell("rm -rf check");
  // A directory that could not be removed turns into a wrong text, so the caller's comparison
  // fails.
  return TempDir::Exists("check") ? "<left over>" : text;
}

// Returns the names in archive order, each followed by a line feed for both formats, so tests can
// compare order and duplicates in a single string.
std::string Members(const std::string& archive) {
  if (archive.ends_with(".ZIP")) return Shell("unzip -Z1 " + archive).value_or("<unreadable>");
  // arj's listing: the names between the two dashed lines.
  const std::string listing = Shell("arj l " + archive).value_or("");
  std::string names;
  bool inside = false;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    // The last line may lack a line feed; ending it at the text's size lets start pass the end and
    // stops the loop.
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    // The first dashed line opens the list and the second closes it, which keeps arj's heading and
    // totals out of the names.
    if (line.starts_with("------------")) {
      if (inside) break;
      inside = true;
      continue;
    }
    // The name runs to the first space, so "other.txt   18" adds "other.txt"; a line without a
    // space is taken whole.
    if (inside) names += line.substr(0, line.find(' ')) + "\n";
  }
  return names;
}

// Makes an archive holding other.txt and, when given, FILE_ID.DIZ with `diz`.
void MakeArchive(const std::string& archive, const std::optional<std::string>& diz) {
  // The sources are written to the current directory so that the archive stores bare names without
  // a path.
  TempDir::WriteFile("other.txt", "not a description\n");
  std::string files = "other.txt";
  if (diz) {
    TempDir::WriteFile("FILE_ID.DIZ", *diz);
    files += " FILE_ID.DIZ";
  }
  const std::string command = archive.ends_with(".ZIP") ? "zip -q -X " + archive + " " + files
                                                        : "arj a -y " + archive + " " + files + " >/dev/null";
  ASSERT_TRUE(Shell(command)) << command;
  // A FILE_ID.DIZ found later must come from the workflow, not from this setup. This also removes
  // one the test wrote earlier, so a test that needs its own writes it after this call.
  ASSERT_TRUE(Shell("rm -f other.txt FILE_ID.DIZ"));
}

// Each test scripts its keys first, runs one workflow to the end and then examines the archive,
// the directory and the recorded screens. A workflow runs without pause, so a key missing from the
// script cannot be supplied later.
class DescriptionWorkflowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Skipping leaves SetUp before the harness exists. TearDown still runs, and with both
    // optionals empty it resets nothing and leaves COMSPEC alone.
    if (!HaveTools()) GTEST_SKIP() << "zip, unzip and arj are needed";
    if (const char* comspec = std::getenv("COMSPEC")) savedComspec_ = comspec;
    // Removed so that the setting of whoever starts the tests does not reach the code under test;
    // TearDown puts it back.
    unsetenv("COMSPEC");
    harness_.emplace();
    // WasShown searches the kept frames, so this has to be on before the workflow runs.
    harness_->console().KeepFrames(true);
  }
  void TearDown() override {
    // The harness goes before the base class takes the temporary directory down, the reverse of
    // the order in SetUp.
    harness_.reset();
    if (savedComspec_) setenv("COMSPEC", savedComspec_->c_str(), 1);
    TempDirTest::TearDown();
  }

  // Valid only once SetUp has passed the tool check; the body of a skipped test does not run.
  test::Harness& harness() { return *harness_; }

  // True when some screen shown while the program waited had `text`.
  bool WasShown(const std::string& text) {
    for (const platform::VideoMemory& frame : harness().console().Frames()) {
      std::string screen;
      // Joins the characters of the cells row after row and ignores their colours, so row r starts
      // at r * kScreenCols.
      for (const platform::Cell& cell : frame.cells) screen += static_cast<char>(cell.ch);
      // Rows are searched one at a time, so text that runs from the end of one row into the next
      // is not found.
      for (int row = 0; row < platform::kScreenRows; ++row)
        if (screen.substr(static_cast<std::size_t>(row * platform::kScreenCols), platform::kScreenCols)
                .find(text) != std::string::npos)
          return true;
    }
    return false;
  }

  // The two key checks complement each other: pending steps mean the workflow read too few keys,
  // exhausted reads mean it asked for too many.
  void EndsCleanly() {
    EXPECT_EQ(PopupDepth(), 0) << "every window closed";
    EXPECT_EQ(harness().console().PendingSteps(), 0u) << "every scripted key was read";
    EXPECT_EQ(harness().console().ExhaustedReads(), 0) << "no key was read beyond the script";
  }

 private:
  std::optional<test::Harness> harness_;
  std::optional<std::string> savedComspec_;
};

// --- Create New FILE_ID -------------------------------------------------------

TEST_F(DescriptionWorkflowTest, CreateThenYesPutsExactlyTheTypedLinesIntoTheArchive) {
  for (const std::string ext : {".ZIP", ".ARJ"}) {
    SCOPED_TRACE(ext);
    SetDefaultExt(ext);
    const std::string archive = "FILES" + ext;
    // The archive starts without a description, so the one found afterwards must have been
    // inserted.
    MakeArchive(archive, std::nullopt);
    harness().Type("Hello world");
    harness().Keys({keys::Enter, keys::Enter});
    harness().Type("  third line  ");
    harness().Keys({keys::F10});
    harness().Keys({keys::Enter});                       // the archive list
    harness().Keys({keys::Enter, ' ', keys::F1, 'x', 'y'});  // only y answers
    harness().Keys({keys::Space});                       // the insert's box
    CreateDescription();
    EXPECT_TRUE(WasShown("File selected : " + archive + " - Continue (Y/N)"));
    EXPECT_TRUE(WasShown("FILE_ID.DIZ inserted into " + archive + " - Any Key To Continue"));
    EXPECT_EQ(MemberText(archive, "FILE_ID.DIZ"), Field("Hello world") + kCrLf + Field("  third line  ") + kCrLf);
    // After a successful insert the working copy is removed; the archive holds the only one.
    EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
    EndsCleanly();
    // The next round uses the other format and must not find this archive in the directory.
    ASSERT_TRUE(Shell("rm -f " + archive));
  }
}

TEST_F(DescriptionWorkflowTest, CreateWithALongArchiveNameKeepsTheQuestionWhole) {
  // "File selected : " and " - Continue (Y/N)" leave 43 characters of the 76.
  const std::string archive = std::string(50, 'n') + std::string(26, 'm') + ".zip";
  MakeArchive(archive, std::nullopt);
  harness().Type("Hello world");
  harness().Keys({keys::F10, keys::Enter, 'n'});
  CreateDescription();
  // The name has 80 characters and 43 fit: 21 from the front, the "~" and the last 21, which are
  // 17 times m and ".zip". Keeping the end preserves the extension.
  EXPECT_TRUE(WasShown("File selected : " + std::string(21, 'n') + "~" + std::string(17, 'm') +
                       ".zip - Continue (Y/N)"));
  EXPECT_TRUE(TempDir::Exists("FILE_ID.DIZ"));
}

TEST_F(DescriptionWorkflowTest, CreateThenNoOrEscKeepsFileIdDizAndTheArchive) {
  for (const KeyCode answer : {KeyCode{'n'}, KeyCode{'N'}, keys::Esc}) {
    SCOPED_TRACE(answer);
    MakeArchive("FILES.ZIP", std::nullopt);
    harness().Type("Hello world");
    harness().Keys({keys::F10, keys::Enter});
    // A long pause before the answer: the prompt waits for a key instead of
    // polling (each poll would show the screen once).
    harness().Idle(1000);
    harness().Key(answer);
    // Taken before the run, because the count grows over the rounds of whatever the harness has
    // shown.
    const int presentsBefore = harness().console().Presents();
    CreateDescription();
    // A prompt that polled would add about 1000 screens for the idle steps; the limit of 100
    // leaves room for the redraws of the editor and the list.
    EXPECT_LT(harness().console().Presents() - presentsBefore, 100);
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), Field("Hello world") + kCrLf);
    EXPECT_EQ(Members("FILES.ZIP"), "other.txt\n");
    EXPECT_FALSE(WasShown("inserted into"));
    EndsCleanly();
    // Both files go, or the next answer would be judged by this round's FILE_ID.DIZ.
    ASSERT_TRUE(Shell("rm -f FILES.ZIP FILE_ID.DIZ"));
  }
}

TEST_F(DescriptionWorkflowTest, CreateLeftWithEscWritesNothing) {
  TempDir::WriteFile("FILE_ID.DIZ", "older one\r\n");
  MakeArchive("FILES.ZIP", std::nullopt);
  // Has to follow MakeArchive, which deletes FILE_ID.DIZ together with its own sources.
  TempDir::WriteFile("FILE_ID.DIZ", "older one\r\n");
  harness().Type("Hello world");
  harness().Keys({keys::Esc});
  CreateDescription();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "older one\r\n");
  EXPECT_FALSE(WasShown("File selected"));
  EndsCleanly();
}

TEST_F(DescriptionWorkflowTest, CreateWithEscInTheArchiveListKeepsTheNewFile) {
  MakeArchive("FILES.ZIP", std::nullopt);
  harness().Type("Hello world");
  // F10 saves the file before the list opens, so Esc in the list gives up only the insert.
  harness().Keys({keys::F10, keys::Esc});
  CreateDescription();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), Field("Hello world") + kCrLf);
  EXPECT_EQ(Members("FILES.ZIP"), "other.txt\n");
  EndsCleanly();
}

TEST_F(DescriptionWorkflowTest, CreateOverAReadOnlyFileIdDizSaysSoAndInsertsNothing) {
  MakeArchive("FILES.ZIP", std::nullopt);
  TempDir::WriteFile("FILE_ID.DIZ", "older one\r\n");
  TempDir::SetMode("FILE_ID.DIZ", 0444);
  harness().Type("Hello world");
  harness().Keys({keys::F10, keys::Enter, keys::Esc});  // the box waits; the editor comes back after it
  CreateDescription();
  EXPECT_TRUE(WasShown("Unable to write FILE_ID.DIZ - it is read-only"));
  // One failed save rings once; the return to the editor adds no further bell.
  EXPECT_EQ(harness().console().Bells(), 1);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "older one\r\n");
  EXPECT_FALSE(WasShown("File selected")) << "no archive offered for the old file";
  EndsCleanly();
}

TEST_F(DescriptionWorkflowTest, CreateKeepsTheDescriptionWhenTheArchiverFails) {
  // The extension alone gets this file into the list, so the failure comes only after y, when the
  // archiver meets the contents.
  TempDir::WriteFile("BROKEN.ZIP", "this is not a zip archive at all");
  harness().Type("Hello world");
  // No Esc follows the last Enter: unlike an edit, a failed insert here does not bring the editor
  // back, and EndsCleanly would report a key read beyond the script.
  harness().Keys({keys::F10, keys::Enter, 'y', keys::Enter});  // the last one reads the failure
  CreateDescription();
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), Field("Hello world") + kCrLf) << "the description is not lost";
  EXPECT_FALSE(WasShown("FILE_ID.DIZ inserted into"));
  EndsCleanly();
}

// --- Edit FILE_ID in archive --------------------------------------------------

TEST_F(DescriptionWorkflowTest, EditShowsTheArchivesLinesAndPutsTheEditBack) {
  for (const std::string ext : {".ZIP", ".ARJ"}) {
    SCOPED_TRACE(ext);
    SetDefaultExt(ext);
    const std::string archive = "FILES" + ext;
    // The blank second line disappears on saving, and the trailing spaces of the third merge into
    // its padding.
    MakeArchive(archive, "Original text\r\n\r\nkeep trailing   \r\n");
    harness().Keys({keys::Enter});   // the archive list
    harness().Keys({keys::End});
    harness().Type("!");
    harness().Keys({keys::F10});
    // The insert shows its own box first, then the edit reports the update.
    harness().Keys({keys::Space, keys::Space});  // the two boxes
    EditArchiveDescription();
    EXPECT_TRUE(WasShown(Field("keep trailing   ")));
    EXPECT_TRUE(WasShown("FILE_ID.DIZ inserted into " + archive + " - Any Key To Continue"));
    EXPECT_TRUE(WasShown("FILE_ID.DIZ Updated in " + archive + " - Any Key For Menu."));
    EXPECT_EQ(MemberText(archive, "FILE_ID.DIZ"),
              Field("Original text!") + kCrLf + Field("keep trailing   ") + kCrLf);
    EXPECT_EQ(Members(archive), "other.txt\nFILE_ID.DIZ\n") << "replaced, not added twice";
    EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
    EndsCleanly();
    ASSERT_TRUE(Shell("rm -f " + archive));
  }
}

TEST_F(DescriptionWorkflowTest, EditOfATenLineFileKeepsEightLines) {
  std::string text;
  std::string expected;
  for (int k = 1; k <= 10; ++k) {
    text += "line " + std::to_string(k) + kCrLf;
    if (k <= 8) expected += Field("line " + std::to_string(k)) + kCrLf;
  }
  MakeArchive("FILES.ZIP", text);
  // In order: pick the archive, dismiss the warning about shortening, save, then close the
  // insert's and the edit's boxes. The warning comes before the editor, so its key must precede
  // F10.
  harness().Keys({keys::Enter, keys::Space, keys::F10, keys::Space, keys::Space});
  EditArchiveDescription();
  EXPECT_TRUE(WasShown("Longer than 8 lines of 45: saving will shorten it - Any Key To Continue"));
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), expected);
  EndsCleanly();
}

TEST_F(DescriptionWorkflowTest, EditReadsOddLineEnds) {
  // Each case goes through extraction, editor and insert. The saved text has CR LF and full-width
  // lines whatever line ends came in: "first\rsecond\r" becomes two padded lines.
  const struct {
    const char* name;
    std::string text;
    std::string saved;
    std::vector<KeyCode> keys;  // in the editor
  } cases[] = {
      {"last line without a line end", "first line\r\nlast line",
       Field("first line") + kCrLf + Field("last line") + kCrLf, {keys::F10}},
      // Saving keeps lines 2 and 3 and writes them with CR LF.
      {"line feeds only", "first\nsecond\nthird\n",
       Field("first") + kCrLf + Field("second") + kCrLf + Field("third") + kCrLf, {keys::F10}},
      {"carriage returns only", "first\rsecond\r",
       Field("first") + kCrLf + Field("second") + kCrLf, {keys::F10}},
      // A key for the box that says saving shortens it; a full line 1 takes
      // F10 as Enter; the second F10 saves.
      {"a long line is cut to 45", std::string(50, 'w') + kCrLf, std::string(45, 'w') + kCrLf,
       {keys::Space, keys::F10, keys::F10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeArchive("FILES.ZIP", c.text);
    // Enter picks the archive, the case's keys follow, and two spaces close the final boxes. Only
    // the case that is too long needs an additional key in front.
    harness().Keys({keys::Enter});
    for (KeyCode key : c.keys) harness().Key(key);
    harness().Keys({keys::Space, keys::Space});
    EditArchiveDescription();
    EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), c.saved);
    ASSERT_TRUE(Shell("rm -f FILES.ZIP"));
  }
}

TEST_F(DescriptionWorkflowTest, EditOfAnArchiveWithoutFileIdDiz) {
  MakeArchive("FILES.ZIP", std::nullopt);
  harness().Keys({keys::Enter});
  EditArchiveDescription();
  EXPECT_TRUE(WasShown("FILE_ID.DIZ Doesn't exist in this archive ..."));
  EXPECT_EQ(harness().console().Bells(), 1);
  // The absence is found by reading the archive's directory, without starting unzip.
  EXPECT_EQ(harness().console().ChildPrograms(), 0) << "no archiver run";
  EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
  EndsCleanly();
}

TEST_F(DescriptionWorkflowTest, EditLeftWithEscKeepsTheArchiveAndTheExtractedCopy) {
  MakeArchive("FILES.ZIP", "Original text\r\n");
  harness().Keys({keys::Enter});
  harness().Type("changed");
  harness().Keys({keys::Esc});
  EditArchiveDescription();
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), "Original text\r\n");
  // Esc drops the typed text with the editor, but the copy extracted for editing stays in the
  // directory with its original contents.
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "Original text\r\n");
  EXPECT_FALSE(WasShown("Updated in"));
  EndsCleanly();
}

// Runs `edit` with a zip first on PATH that refuses its first run and then
// does the work.
void WithFirstInsertFailing(const std::string& directory, void (*edit)()) {
  // The marker file carries the state from one run to the next: without it the script creates it,
  // complains on stderr and exits with 15; with it the script hands over to zip. The full path is
  // needed because a plain zip would find this script again.
  const std::string script = "#!/bin/sh\nif [ ! -e '" + directory + "/failed-once' ]; then touch '" + directory +
                             "/failed-once'; echo 'zip I/O error: disk full' >&2; exit 15; fi\n" +
                             "exec /usr/bin/zip \"$@\"\n";
  ASSERT_TRUE(Shell("mkdir -p '" + directory + "'"));
  // The temporary stream is closed at the end of the statement, so the script is complete before
  // it is made executable and run.
  std::ofstream(directory + "/zip") << script;
  ASSERT_TRUE(Shell("chmod +x '" + directory + "/zip'"));
  // Copied into a string because setenv may invalidate the pointer that getenv returns.
  const std::string savedPath = std::getenv("PATH");
  // Put in front so only zip is replaced; unzip is still found further along the path.
  setenv("PATH", (directory + ":" + savedPath).c_str(), 1);
  edit();
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_TRUE(Shell("rm -rf '" + directory + "'"));
}

TEST_F(DescriptionWorkflowTest, AFailedInsertSaysWhyAndTheEditorComesBackWithTheEditedLines) {
  MakeArchive("FILES.ZIP", "Original text\r\n");
  harness().Keys({keys::Enter, keys::End});
  harness().Type(" and more");
  harness().Keys({keys::F10, keys::Enter});              // fails: the box says why, until a key
  harness().Keys({keys::F10, keys::Space, keys::Space});  // the same lines again, saved
  // The directory lies beside the temporary one, not inside it, so the fake tool does not mix with
  // the files the workflow sees.
  WithFirstInsertFailing(dir().path() + "-bin", EditArchiveDescription);
  // The reason in the box is the line the fake zip wrote to stderr. at() throws when fewer than
  // two messages were shown.
  EXPECT_EQ(test::ShownMessages(harness().console()).at(1), "FILE_ID.DIZ not inserted into FILES.ZIP: zip I/O error: disk full - Any Key To Continue");
  // The second F10 saves without retyping, so the added words prove that the editor kept its lines
  // and did not reload the archive's text.
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), Field("Original text and more") + kCrLf);
  EXPECT_TRUE(WasShown("FILE_ID.DIZ Updated in FILES.ZIP - Any Key For Menu."));
  EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
  EndsCleanly();
}

TEST_F(DescriptionWorkflowTest, EscAfterAFailedInsertLeavesTheArchiveAndTheExtractedCopy) {
  MakeArchive("FILES.ZIP", "Original text\r\n");
  harness().Keys({keys::Enter, keys::End});
  harness().Type(" and more");
  harness().Keys({keys::F10, keys::Enter, keys::Esc});
  WithFirstInsertFailing(dir().path() + "-bin", EditArchiveDescription);
  EXPECT_EQ(MemberText("FILES.ZIP", "FILE_ID.DIZ"), "Original text\r\n");
  // The failed attempt must not leave the edited lines here: after Esc the file again holds what
  // was extracted.
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "Original text\r\n");
  EXPECT_FALSE(WasShown("Updated in"));
  EndsCleanly();
}

}  // namespace
}  // namespace blurby
