/*
 * Follows an archiver command from its description, through the process that runs it, to the
 * verdict and the box text. If COMSPEC is set, that interpreter gets the whole DOS line; if not, a
 * program found on PATH gets separate arguments, either a DOS archiver or zip, unzip or arj.
 * RunCommand reports only how the process went, while InsertIntoArchive, ExtractFromArchive and
 * DeleteFromArchive also handle the files and boxes around it. The fixtures share a working
 * directory, a script directory on PATH and a console with queued keys, which must be queued
 * before the call that waits for them.
 */
#include "diz/archiver_commands.h"
#include "diz/archive_change.h"
#include "diz/member_extraction.h"
#include "diz/failure_text.h"
#include "diz/run_command.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/default_archive.h"
#include "shell/message_box.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1996, 5, 4);

// The unnamed namespace keeps this function local to the file, so another test file in
// blurby::test can have a Member() of its own.
PlainMember Member(std::string name, std::string data) { return {std::move(name), std::move(data), kDate}; }

// ---- the DOS command lines ----------------------------------------------

struct LineCase {
  // The archiver comes first here, but ArchiverCommand takes the operation first; the loop below
  // swaps the two when it builds the command.
  ArchiverKind archiver;
  ArchiverOperation operation;
  const char* file;
  const char* expected;
};

// Two archivers times three operations give the six lines. The archive is called FILES.ZIP even in
// the ARJ lines, which shows that the archiver kind, and not the extension, selects the program
// and its switches.
TEST(ArchiverCommandLine, SixLinesAsTheDosArchiversWantThem) {
  const LineCase cases[] = {
      {ArchiverKind::Zip, ArchiverOperation::Insert, "FILE_ID.DIZ", "PKZIP -U FILES.ZIP FILE_ID.DIZ > NUL"},
      {ArchiverKind::Zip, ArchiverOperation::Extract, "README.TXT", "PKUNZIP -e FILES.ZIP README.TXT > NUL"},
      {ArchiverKind::Zip, ArchiverOperation::Delete, "FILE_ID.DIZ", "PKZIP -d FILES.ZIP FILE_ID.DIZ > NUL"},
      {ArchiverKind::Arj, ArchiverOperation::Insert, "FILE_ID.DIZ", "ARJ a FILES.ZIP FILE_ID.DIZ > NUL"},
      {ArchiverKind::Arj, ArchiverOperation::Extract, "README.TXT", "ARJ e -i FILES.ZIP README.TXT > NUL"},
      {ArchiverKind::Arj, ArchiverOperation::Delete, "FILE_ID.DIZ", "ARJ d -i FILES.ZIP FILE_ID.DIZ > NUL"},
  };
  for (const LineCase& c : cases) {
    ArchiverCommand command{c.operation, c.archiver, "FILES.ZIP", c.file};
    EXPECT_EQ(CommandLineText(command), c.expected);
  }
  // Insert and delete take no file name because they always work on FILE_ID.DIZ; only
  // ExtractCommand is told which member to fetch.
  EXPECT_EQ(InsertCommand(ArchiverKind::Zip, "A.ZIP").fileName, "FILE_ID.DIZ");
  EXPECT_EQ(DeleteCommand(ArchiverKind::Arj, "A.ARJ").fileName, "FILE_ID.DIZ");
}

TEST(ArchiverCommandLine, DefaultExtChoosesTheArchiver) {
  EXPECT_EQ(ArchiverFor(".ZIP"), ArchiverKind::Zip);
  EXPECT_EQ(ArchiverFor(".ARJ"), ArchiverKind::Arj);
}

// Extraction puts a member straight into the current directory, so the result has to be looked for
// under the part after the last slash: "DOCS/READ.ME" arrives as "READ.ME".
TEST(ArchiverCommandLine, ExtractedFileDropsTheDirectoryPart) {
  EXPECT_EQ(ExtractedFileName("DOCS/READ.ME"), "READ.ME");
  EXPECT_EQ(ExtractedFileName("README.TXT"), "README.TXT");
}

// ---- through a COMSPEC interpreter ---------------------------------------

class InterpreterTest : public ArchiveWorkspace {};

// The archivers do not run here and no archive is made, so the return values are ignored and only
// the words passed to the interpreter count.
TEST_F(InterpreterTest, GetsSlashCAndTheLineUnchangedForEachOperationAndType) {
  struct Case {
    const char* ext;
    int operation;  // 0 insert, 1 extract, 2 delete
    const char* line;
  };
  const Case cases[] = {
      {".ZIP", 0, "[PKZIP -U FILES.ZIP FILE_ID.DIZ > NUL]"},
      {".ZIP", 1, "[PKUNZIP -e FILES.ZIP README.TXT > NUL]"},
      {".ZIP", 2, "[PKZIP -d FILES.ZIP FILE_ID.DIZ > NUL]"},
      {".ARJ", 0, "[ARJ a FILES.ZIP FILE_ID.DIZ > NUL]"},
      {".ARJ", 1, "[ARJ e -i FILES.ZIP README.TXT > NUL]"},
      {".ARJ", 2, "[ARJ d -i FILES.ZIP FILE_ID.DIZ > NUL]"},
  };
  // Sets COMSPEC to a script that notes each argument in square brackets. A line split into words
  // would therefore show up as several brackets instead of one.
  UseRecordingInterpreter();
  for (const Case& c : cases) {
    // Drops the record of the previous case, so that Recorded() can return only what this one
    // passed.
    std::remove(RecordedPath().c_str());
    SetDefaultExt(c.ext);
    // Written again for each case, since Insert has to find the file before it runs anything.
    TempDir::WriteFile("FILE_ID.DIZ", "text\r\n");
    harness.Key(keys::Enter);
    switch (c.operation) {
      case 0: InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})); break;
      case 1: ExtractFromArchive("FILES.ZIP", "README.TXT", WorkflowWay({ArchiverOperation::Extract})); break;
      default: DeleteFromArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Delete})); break;
    }
    // Exactly two arguments: "/C" and the whole line as one piece. The "> NUL" stays inside it,
    // because redirecting is the interpreter's job.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"[/C]", c.line})) << c.ext << " " << c.operation;
  }
}

// The interpreter's status and what the archive holds afterwards decide
// together: a zero status without the work done is a failure.
TEST_F(InterpreterTest, ItsExitStatusAndTheArchiveDecide) {
  // The first case's script calls the real zip to do the work.
  RequireTool("zip");
  struct Case {
    const char* body;  // what the interpreter does with "/C" and the line
    bool inserted;
    const char* box;
  };
  // In the first body $2 is the whole DOS line, and "set -- $2" splits it at the spaces: $1 is
  // PKZIP, $2 is -U, $3 is FILES.ZIP and $4 is FILE_ID.DIZ. The ">" and "NUL" become plain words
  // $5 and $6, not a redirection. In the last body the printed text takes the place of the status
  // in the box.
  const Case cases[] = {
      {"set -- $2; zip -q \"$3\" \"$4\"; exit 0", true, "FILE_ID.DIZ inserted into FILES.ZIP - Any Key To Continue"},
      {"exit 0", false, "FILE_ID.DIZ not inserted into FILES.ZIP: not confirmed in the archive - Any Key To Continue"},
      {"exit 1", false, "FILE_ID.DIZ not inserted into FILES.ZIP: COMSPEC failed with status 1 - Any Key To Continue"},
      {"echo 'Bad command or file name'; exit 1", false,
       "FILE_ID.DIZ not inserted into FILES.ZIP: Bad command or file name - Any Key To Continue"},
  };
  for (const Case& c : cases) {
    // A fresh archive for each case: a FILE_ID.DIZ left by the first case could otherwise pass for
    // the work that the second one only claims to have done.
    MakeZip("FILES.ZIP", {Member("README.TXT", "r")});
    // emplace ends the previous case's setting before it makes the new one, so two settings of
    // COMSPEC never overlap.
    comspecValue_.emplace("COMSPEC", PutOnPath("interpreter.sh", c.body));
    TempDir::WriteFile("FILE_ID.DIZ", "text\r\n");
    harness.Key(keys::Enter);
    EXPECT_EQ(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})), c.inserted) << c.body;
    // The file must be gone exactly when the insert succeeded and still be there in every other
    // case.
    EXPECT_EQ(TempDir::Exists("FILE_ID.DIZ"), !c.inserted) << c.body;
    EXPECT_EQ(ShownMessages(harness.console()).back(), c.box) << c.body;
  }
}

TEST_F(InterpreterTest, RefusesNamesItCouldReadAsSyntax) {
  UseRecordingInterpreter();
  // Each name has something a command interpreter might act on: a space, a separator, a
  // substitution, a redirection, a quote, a percent sign or a leading dash. Refusing them is
  // needed because the line travels as one string and the name cannot be kept apart from the rest.
  for (const char* name : {"a b.zip", "x;touch pwned.zip", "$(touch pwned).zip", "-d.zip", "a&b.zip",
                           "a|b.zip", "a>b.zip", "`x`.zip", "'q'.zip", "\"q\".zip", "a%b%.zip"}) {
    const CommandOutcome outcome = RunCommand(DeleteCommand(ArchiverKind::Zip, name));
    EXPECT_EQ(outcome.status, CommandStatus::Refused) << name;
    EXPECT_EQ(outcome.refusedName, name);
  }
  // The refusal has to come before the interpreter starts; a refusal after the run would leave
  // lines in the record.
  EXPECT_TRUE(Recorded().empty());
  // DOS allows these in names; the interpreter could read them as syntax,
  // so the box says what to do instead.
  for (const char* name : {"a b.zip", "OLD(1).ZIP", "$X.ZIP", "#1.ZIP", "HI!.ZIP", "TOM'S.ZIP"}) {
    const CommandOutcome refused = RunCommand(DeleteCommand(ArchiverKind::Zip, name));
    EXPECT_EQ(refused.status, CommandStatus::Refused) << name;
    // Only the last part of the COMSPEC path appears in the text, and Fit() holds the result to
    // the width of a message box.
    EXPECT_EQ(FailureText(DeleteCommand(ArchiverKind::Zip, name), refused).Fit(kMessageMaxText),
              std::string("Cannot pass ") + name + " safely to interpreter.sh: rename it or unset COMSPEC");
  }
  // Letters, digits, an underscore, a dot and a dash that is not in front all pass. The archive
  // does not exist, yet the command counts as a success: RunCommand goes by the process and leaves
  // the look into the archive to its callers.
  EXPECT_TRUE(RunCommand(DeleteCommand(ArchiverKind::Zip, "MY_FILE-2.ZIP")).succeeded());
}

TEST_F(InterpreterTest, OnlyTheUpperCaseNameCounts) {
  UseRecordingInterpreter();
  // Copied into a string before the reset, because the pointer from getenv may not stay valid once
  // the environment changes.
  const std::string interpreter = std::getenv("COMSPEC");
  comspecValue_.reset();
  // This interpreter would work, so an empty record can only mean that the small-letter name was
  // not looked at.
  ScopedEnv lower("comspec", interpreter);
  OnlyScriptsOnPath();  // and no archiver there either
  const CommandOutcome outcome = RunCommand(DeleteCommand(ArchiverKind::Zip, "FILES.ZIP"));
  EXPECT_TRUE(Recorded().empty());
  // NotInstalled with the program "zip" shows which path was taken: without COMSPEC the command
  // went to the built-in way, which found no archiver in the script directory.
  EXPECT_EQ(outcome.status, CommandStatus::NotInstalled);
  EXPECT_EQ(outcome.program, "zip");
}

// A COMSPEC that points nowhere is an error of its own. The command does not fall back to the
// built-in way, even if an archiver is on PATH, and the box names only the last part of the path.
TEST_F(InterpreterTest, MissingInterpreterIsNamed) {
  comspecValue_.emplace("COMSPEC", "/nonexistent/COMMAND.COM");
  const ArchiverCommand command = DeleteCommand(ArchiverKind::Zip, "FILES.ZIP");
  const CommandOutcome outcome = RunCommand(command);
  EXPECT_EQ(outcome.status, CommandStatus::NotInstalled);
  EXPECT_EQ(FailureText(command, outcome).Fit(kMessageMaxText), "COMSPEC interpreter COMMAND.COM not found - nothing was run");
}

// ---- the built-in interpreter --------------------------------------------

class BuiltInTest : public ArchiveWorkspace {};

TEST_F(BuiltInTest, DosArchiverOnPathGetsTheDosArgumentsAsTheyAre) {
  const std::string record = RecordedPath();
  // Each argument goes on a line of its own in brackets, which keeps "A B.TXT" recognisable as one
  // argument. The record is appended to, because three programs write to it in turn.
  const std::string body = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + record + "'";
  PutOnPath("PKZIP", body);
  PutOnPath("PKUNZIP", body);
  PutOnPath("ARJ", body);
  EXPECT_TRUE(RunCommand(InsertCommand(ArchiverKind::Zip, "FILES.ZIP")).succeeded());
  EXPECT_TRUE(RunCommand(ExtractCommand(ArchiverKind::Zip, "FILES.ZIP", "A B.TXT")).succeeded());
  // A semicolon is allowed here although the interpreter way refuses it: the name is a separate
  // argument and no shell reads it.
  EXPECT_TRUE(RunCommand(DeleteCommand(ArchiverKind::Arj, "x;y.ARJ")).succeeded());
  // The "> NUL" of the DOS line is not among the arguments; without an interpreter it would reach
  // the archiver as two stray file names.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"[-U]", "[FILES.ZIP]", "[FILE_ID.DIZ]", "[-e]", "[FILES.ZIP]",
                                                  "[A B.TXT]", "[d]", "[-i]", "[x;y.ARJ]", "[FILE_ID.DIZ]"}));
  // A DOS archiver would read these as a switch or a list file.
  EXPECT_EQ(RunCommand(InsertCommand(ArchiverKind::Zip, "-d.zip")).status, CommandStatus::Refused);
  EXPECT_EQ(RunCommand(ExtractCommand(ArchiverKind::Arj, "A.ARJ", "!LIST")).status, CommandStatus::Refused);
}

TEST_F(BuiltInTest, MissingArchiverIsNamedAndNothingIsLost) {
  // No script has been put on PATH, so neither a DOS archiver nor zip, unzip or arj can be found.
  OnlyScriptsOnPath();
  SetDefaultExt(".ZIP");
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "old\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "new\r\n");
  EXPECT_FALSE(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "new\r\n");
  // Extract meets an existing FILE_ID.DIZ here. The content check below shows that the file is
  // still in place when the archiver could not even start.
  EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "new\r\n");
  SetDefaultExt(".ARJ");
  // DeleteFromArchive returns a result with a deleted field, while the other two return a plain
  // bool.
  EXPECT_FALSE(DeleteFromArchive("FILES.ARJ", WorkflowWay({ArchiverOperation::Delete})).deleted);
  // The program named follows the operation and the default extension: zip for insert, unzip for
  // extract, and arj once the extension is .ARJ. Extract shows no opening box, so its failure
  // stands alone.
  EXPECT_EQ(ShownMessages(harness.console()),
            (std::vector<std::string>{"Inserting FILE_ID.DIZ into FILES.ZIP", "zip not found on PATH - please install zip - Any Key To Continue",
                                      "unzip not found on PATH - please install unzip - Any Key To Continue",
                                      "Deleteing FILE_ID.DIZ from FILES.ARJ.", "arj not found on PATH - please install arj - Any Key To Continue"}));
}

// ---- with the real zip, unzip and arj ---------------------------------------

class ZipToolsTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
    SetDefaultExt(".ZIP");
  }
};

TEST_F(ZipToolsTest, InsertAddsTheFileAndDeletesIt) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "read me\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "A fine program\r\n");
  // For the "Any Key To Continue" box after a successful insert. No key is needed for a picker,
  // because the archive name is passed in directly.
  harness.Key(keys::Enter);
  EXPECT_TRUE(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})));
  // "A fine program" has 14 characters and "read me" has 7; CR and LF bring them to 16 and 9
  // bytes.
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 16}, {"README.TXT", 9}}));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
  EXPECT_EQ(ShownMessages(harness.console()),
            (std::vector<std::string>{"Inserting FILE_ID.DIZ into FILES.ZIP",
                                      "FILE_ID.DIZ inserted into FILES.ZIP - Any Key To Continue"}));
}

// zip tells letter cases apart, so adding FILE_ID.DIZ beside "file_id.diz" would leave both in the
// archive. The exact member list shows that the old spelling is gone and a single 13-byte copy
// remains.
TEST_F(ZipToolsTest, InsertReplacesAMemberOfAnyLetterCase) {
  for (const char* stored : {"FILE_ID.DIZ", "file_id.diz", "File_Id.Diz"}) {
    MakeZip("FILES.ZIP", {Member(stored, "old\r\n"), Member("README.TXT", "r\r\n")});
    TempDir::WriteFile("FILE_ID.DIZ", "the new one\r\n");
    harness.Key(keys::Enter);
    EXPECT_TRUE(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert}))) << stored;
    EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 13}, {"README.TXT", 3}})) << stored;
  }
}

// The spelling on disk does not decide the member's name: the file goes in as FILE_ID.DIZ, and the
// small-letter file is then removed from the directory.
TEST_F(ZipToolsTest, ALowerCaseFileGoesInAsFileIdDiz) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r\r\n")});
  TempDir::WriteFile("file_id.diz", "lower\r\n");
  harness.Key(keys::Enter);
  EXPECT_TRUE(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})));
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 7}, {"README.TXT", 3}}));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

TEST_F(ZipToolsTest, FailingArchiverKeepsTheFileAndSaysSo) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r\r\n")});
  // This script reports on the error stream and then fails. If there is such text, the box shows
  // it instead of the bare status 14.
  PutOnPath("zip", "echo 'zip error: disk full' >&2; exit 14");
  TempDir::WriteFile("FILE_ID.DIZ", "keep me\r\n");
  EXPECT_FALSE(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "keep me\r\n");
  EXPECT_EQ(ShownMessages(harness.console()),
            (std::vector<std::string>{"Inserting FILE_ID.DIZ into FILES.ZIP",
                                      "FILE_ID.DIZ not inserted into FILES.ZIP: zip error: disk full - Any Key To Continue"}));
  // Run once more without the box around it: the outcome keeps the status and the raw text with
  // its newline, which the box leaves out.
  const CommandOutcome outcome = RunCommand(InsertCommand(ArchiverKind::Zip, "FILES.ZIP"));
  EXPECT_EQ(outcome.exitStatus, 14);
  EXPECT_EQ(outcome.errorOutput, "zip error: disk full\n");
}

// A successful insert stores the file under its capital name; after a failed one, the directory
// must still show the user's own spelling.
TEST_F(ZipToolsTest, FailedInsertOfALowerCaseFileLeavesItsSpelling) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r\r\n")});
  PutOnPath("zip", "exit 1");
  TempDir::WriteFile("file_id.diz", "keep me\r\n");
  EXPECT_FALSE(InsertIntoArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Insert})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "file_id.diz"}));
}

// Three rounds with the same small-letter member: an older file in capitals, one in mixed case,
// and none at all. An older file hands its spelling on to the new copy; with none, the requested
// FILE_ID.DIZ is used.
TEST_F(ZipToolsTest, ExtractReplacesAnOlderFileAndFindsSmallLetters) {
  MakeZip("FILES.ZIP", {Member("file_id.diz", "from the archive\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "older\r\n");
  EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  // The new copy takes the older file's place and spelling.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "from the archive\r\n");
  // Removed first, or the directory would hold two files that differ only in letter case and it
  // would be unclear which one is replaced.
  std::remove("FILE_ID.DIZ");
  TempDir::WriteFile("File_Id.Diz", "older\r\n");
  EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "File_Id.Diz"})) << "replaced at its spelling";
  EXPECT_EQ(TempDir::ReadFile("File_Id.Diz"), "from the archive\r\n");
  std::remove("File_Id.Diz");
  std::remove("FILE_ID.DIZ");
  EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"})) << "with none, in capitals";
  // Success is silent at this level; the "Extracted" box belongs to the menu workflow that calls
  // this function.
  EXPECT_TRUE(ShownMessages(harness.console()).empty());
}

TEST_F(ZipToolsTest, FailedExtractPutsTheOlderFileBack) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "older\r\n");
  // The archive has no such member. ExtractFromArchive leaves it to unzip to find that out, so the
  // box quotes unzip's own words.
  EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "older\r\n");
  EXPECT_EQ(ShownMessages(harness.console()),
            std::vector<std::string>{"FILE_ID.DIZ not extracted from FILES.ZIP: caution: filename not matched: FILE_ID.DIZ - Any Key To Continue"});

  // An archiver that claims success but writes nothing has failed too.
  PutOnPath("unzip", "exit 0");
  // README.TXT really is in the archive, so only the file that did not appear can reveal the
  // failure.
  EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "README.TXT", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
}

TEST_F(ZipToolsTest, ExtractTakesMemberNamesLiterally) {
  // The names are chosen to collide. Read as a pattern, "a[1].txt" means a1.txt, and "a*.txt"
  // matches all three names that start with "a"; "-x" looks like a switch.
  MakeZip("FILES.ZIP", {Member("a1.txt", "one"), Member("a[1].txt", "bracket"), Member("a*.txt", "star"),
                        Member("-x", "dash"), Member("b\\c", "backslash")});
  const std::pair<const char*, const char*> cases[] = {
      {"A[1].TXT", "a[1].txt"}, {"A*.TXT", "a*.txt"}, {"-X", "-x"},
      {"B\\C", "c"}};  // a DOS archive's backslash is a directory separator
  for (const auto& [member, file] : cases) {
    // The request is in capitals and the member in small letters, so the real name has to be
    // looked up first and then protected from being read as a pattern.
    EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", member, WorkflowWay({ArchiverOperation::Extract}))) << member;
    std::vector<std::string> expected{"FILES.ZIP", file};
    // "-x" sorts before "FILES.ZIP" and the small-letter names after it, so the expected list is
    // sorted instead of written in a fixed order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesHere(), expected) << member;
    // The next case expects nothing but the archive and its own file.
    std::remove(file);
  }
}

TEST_F(ZipToolsTest, DeleteRemovesTheMemberInAnyLetterCase) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "r\r\n"), Member("file_id.diz", "d\r\n")});
  EXPECT_TRUE(DeleteFromArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Delete})).deleted);
  EXPECT_EQ(Members("FILES.ZIP"), (std::vector<MemberInfo>{{"README.TXT", 3}}));
  // Only the progress box appears; the success box comes from the menu workflow and not from here.
  EXPECT_EQ(ShownMessages(harness.console()), std::vector<std::string>{"Deleteing FILE_ID.DIZ from FILES.ZIP."});

  EXPECT_FALSE(DeleteFromArchive("FILES.ZIP", WorkflowWay({ArchiverOperation::Delete})).deleted);
  // There is no member left to delete, and DeleteFromArchive learns this from zip, whose message
  // is quoted in the box.
  EXPECT_EQ(ShownMessages(harness.console()).back(), "FILE_ID.DIZ not deleted from FILES.ZIP: zip error: Nothing to do! (FILES.ZIP) - Any Key To Continue");
}

// Names that a shell would take apart: each does its job and nothing else.
const char* const kHostileZipNames[] = {"a b.zip", "x;touch pwned.zip", "$(touch pwned).zip", "-d.zip",
                                        "it's \"q\".zip", "a[1].zip", "b*.zip", "c&d|e`f`<g>.zip"};

TEST_F(ZipToolsTest, HostileArchiveNamesDoTheirJobAndNothingElse) {
  for (const char* name : kHostileZipNames) {
    MakeZip("a1.zip", {Member("FILE_ID.DIZ", "decoy\r\n")});  // what a wildcard would hit
    MakeZip(name, {Member("README.TXT", "r\r\n")});
    // Taken before FILE_ID.DIZ is written, so it lists just the two archives. A name run as a
    // command would leave an extra file such as pwned.zip and break the comparison at the end of
    // the round.
    const std::vector<std::string> before = FilesHere();
    TempDir::WriteFile("FILE_ID.DIZ", "inserted\r\n");
    harness.Key(keys::Enter);
    EXPECT_TRUE(InsertIntoArchive(name, WorkflowWay({ArchiverOperation::Insert}))) << name;
    EXPECT_EQ(Members(name), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 10}, {"README.TXT", 3}})) << name;
    // Insert has removed the file from disk, so what is read back next must come from this
    // archive.
    EXPECT_TRUE(ExtractFromArchive(name, "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract}))) << name;
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "inserted\r\n") << name;
    // Otherwise the extracted copy would be an extra entry in the closing comparison with the
    // earlier list.
    std::remove("FILE_ID.DIZ");
    EXPECT_TRUE(DeleteFromArchive(name, WorkflowWay({ArchiverOperation::Delete})).deleted) << name;
    EXPECT_EQ(Members(name), (std::vector<MemberInfo>{{"README.TXT", 3}})) << name;
    EXPECT_EQ(FilesHere(), before) << name;
    // The decoy must still hold its own 7 bytes; an insert that went astray would have made them
    // 10, and a stray delete would have removed the member.
    EXPECT_EQ(Members("a1.zip"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 7}})) << name;
    // The next name starts with only the decoy in the directory.
    std::remove(name);
  }
}

// Runs the same operations through the real arj, and adds a small header reader to check what arj
// writes into a new archive.
class ArjToolsTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("arj");
    SetDefaultExt(".ARJ");
  }
  // The host system byte of each header, main header first (0 is MS-DOS).
  static std::vector<int> HostSystems(const std::string& archive) {
    const std::string bytes = TempDir::ReadFile(archive);
    // Reads past the end give 0 instead of touching memory outside the string, so a cut-off
    // archive yields zeros.
    auto byte = [&](std::size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
    // The low byte comes first: the bytes 22 and 01 (hex) give 0122 hex, which is 290. The shift
    // binds tighter than the "|".
    auto word = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
    std::vector<int> hosts;
    std::size_t at = 0;
    // Only the first pass handles the main header. The condition makes sure the 4 bytes of id and
    // size are there before they are read.
    for (bool main = true; at + 4 <= bytes.size(); main = false) {
      const std::size_t size = word(at + 2);
      if (size == 0) break;  // the end marker
      // The header proper starts at offset 4, after the id and the size, so this is its fourth
      // byte.
      hosts.push_back(static_cast<int>(byte(at + 7)));
      // The packed size is a 32-bit value put together from two words, low word first. The main
      // header has no data behind it, so its field is not used as a length.
      const std::size_t packed = main ? 0 : (word(at + 16) | static_cast<std::size_t>(word(at + 18)) << 16);
      // For a header of 40 bytes with 17 bytes of packed data, the next one starts 4 + 40 + 4 + 2
      // + 17 = 67 bytes further on. The step holds only as long as no extended header is present.
      at += 4 + size + 4 + 2 + packed;  // id and size, header, CRC, no extended header, data
    }
    return hosts;
  }
};

TEST_F(ArjToolsTest, InsertAddsWithDosHeadersAndReplacesAnyLetterCase) {
  for (const char* stored : {"FILE_ID.DIZ", "file_id.diz", "File_Id.Diz"}) {
    MakeArj("FILES.ARJ", {Member("readme.txt", "r\r\n"), Member(stored, "old\r\n")});
    TempDir::WriteFile("FILE_ID.DIZ", "the new one\r\n");
    harness.Key(keys::Enter);
    EXPECT_TRUE(InsertIntoArchive("FILES.ARJ", WorkflowWay({ArchiverOperation::Insert}))) << stored;
    EXPECT_EQ(Members("FILES.ARJ"), (std::vector<MemberInfo>{{"FILE_ID.DIZ", 13}, {"readme.txt", 3}})) << stored;
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ARJ"});
  }
  // The host check needs an archive that the program's own arj run has created. FILES.ARJ came
  // from the test helper, so its headers would say nothing about that.
  std::remove("FILES.ARJ");
  TempDir::WriteFile("FILE_ID.DIZ", "in a new archive\r\n");
  harness.Key(keys::Enter);
  EXPECT_TRUE(InsertIntoArchive("NEW.ARJ", WorkflowWay({ArchiverOperation::Insert})));
  // Two entries: the main header and the one for FILE_ID.DIZ.
  EXPECT_EQ(HostSystems("NEW.ARJ"), (std::vector<int>{0, 0})) << "written for DOS";
}

TEST_F(ArjToolsTest, ExtractAndDeleteFindSmallLetters) {
  MakeArj("FILES.ARJ", {Member("readme.txt", "r\r\n"), Member("file_id.diz", "from arj\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "older\r\n");
  EXPECT_TRUE(ExtractFromArchive("FILES.ARJ", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  // The member's small-letter name does not come through: the older file's spelling wins.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ARJ", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "from arj\r\n");
  EXPECT_TRUE(ExtractFromArchive("FILES.ARJ", "README.TXT", WorkflowWay({ArchiverOperation::Extract})));
  // README.TXT has no older file to take a spelling from, so the member keeps its stored small
  // letters.
  EXPECT_EQ(TempDir::ReadFile("readme.txt"), "r\r\n");

  EXPECT_TRUE(DeleteFromArchive("FILES.ARJ", WorkflowWay({ArchiverOperation::Delete})).deleted);
  EXPECT_EQ(Members("FILES.ARJ"), (std::vector<MemberInfo>{{"readme.txt", 3}}));
  // The member has already gone, so arj has nothing to remove and the result must not claim a
  // deletion.
  EXPECT_FALSE(DeleteFromArchive("FILES.ARJ", WorkflowWay({ArchiverOperation::Delete})).deleted);
}

TEST_F(ArjToolsTest, FailedExtractPutsTheOlderFileBack) {
  MakeArj("FILES.ARJ", {Member("readme.txt", "r\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "older\r\n");
  // Here the real arj fails because the member is absent; the older file must be back under the
  // same name with the same bytes.
  EXPECT_FALSE(ExtractFromArchive("FILES.ARJ", "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ARJ", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "older\r\n");
}

TEST_F(ArjToolsTest, HostileNamesDoTheirJobAndNothingElse) {
  // The first four try a space, shell syntax and a leading dash; "!list.arj" is for arj alone,
  // which reads a leading "!" as the name of a list file.
  for (const char* name : {"a b.arj", "x;touch pwned.arj", "$(touch pwned).arj", "-d.arj", "!list.arj"}) {
    MakeArj(name, {Member("readme.txt", "r\r\n")});
    const std::vector<std::string> before = FilesHere();
    TempDir::WriteFile("FILE_ID.DIZ", "inserted\r\n");
    harness.Key(keys::Enter);
    EXPECT_TRUE(InsertIntoArchive(name, WorkflowWay({ArchiverOperation::Insert}))) << name;
    EXPECT_TRUE(ExtractFromArchive(name, "FILE_ID.DIZ", WorkflowWay({ArchiverOperation::Extract}))) << name;
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "inserted\r\n") << name;
    std::remove("FILE_ID.DIZ");
    EXPECT_TRUE(DeleteFromArchive(name, WorkflowWay({ArchiverOperation::Delete})).deleted) << name;
    EXPECT_EQ(Members(name), (std::vector<MemberInfo>{{"readme.txt", 3}})) << name;
    // The full round of insert, extract and delete must leave the directory as it was, with no
    // file created by a part of the name.
    EXPECT_EQ(FilesHere(), before) << name;
    std::remove(name);
  }
  // The same leading characters now stand in member names, where arj could again take them for a
  // list file or a switch.
  MakeArj("FILES.ARJ", {Member("!bang.txt", "b"), Member("-dash.txt", "d")});
  EXPECT_TRUE(ExtractFromArchive("FILES.ARJ", "!BANG.TXT", WorkflowWay({ArchiverOperation::Extract})));
  EXPECT_TRUE(ExtractFromArchive("FILES.ARJ", "-DASH.TXT", WorkflowWay({ArchiverOperation::Extract})));
  // In byte order "!" comes before "-" and both before capital letters. Exactly these two files
  // were added, each in its stored spelling.
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"!bang.txt", "-dash.txt", "FILES.ARJ"}));
}

}  // namespace
}  // namespace blurby::test
