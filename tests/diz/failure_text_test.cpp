/*
 * Checks the wording that a failed archiver command gets, and that the box showing it waits for a
 * key. Tables pair a command with a made-up outcome; FailureText gives the one-line form for the
 * message box, FailureReport the full form, and Fit cuts either to a given length. In both, a
 * cause found by the program itself wins over the archiver's output. The last test runs
 * ShowFailure on a console of its own, because the screen has to be compared while the box is
 * still up.
 */
#include "diz/failure_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/headless_console.h"
#include "support/golden.h"
#include "support/harness.h"

#include "shell/message_box.h"
#include "support/archive_workspace.h"

namespace blurby::test {
namespace {

class FailureTextTest : public ArchiveWorkspace {};

// Builds a failure of zip with status 12, even for the unzip cases, where the output decides the
// text. When the status is what gets reported, the name is the last part of the path: "zip ended
// with status 12".
CommandOutcome Failed(std::string output, std::string cause = {}) {
  CommandOutcome outcome;
  outcome.status = CommandStatus::Failed;
  outcome.program = "/usr/bin/zip";
  outcome.exitStatus = 12;
  outcome.errorOutput = std::move(output);
  outcome.cause = std::move(cause);
  return outcome;
}

TEST_F(FailureTextTest, OneLineThatSaysWhatAndWhy) {
  const std::string longName(60, 'n');
  struct Case {
    const char* name;
    ArchiverCommand command;
    CommandOutcome outcome;
    std::string text;
  };
  // The cut texts come to 75 characters: "FILE_ID.DIZ not deleted from A.ZIP: " takes 36, "zip
  // error: " 11, the 25 x's and the dots 28. The 60-letter name shrinks to 15 characters beside
  // the short cause, and to 12 beside the long message, which is itself cut to 17 x's and the
  // dots.
  const Case cases[] = {
      {"the program's own finding", InsertCommand(ArchiverKind::Zip, "A.ZIP"), Failed("noise", "not confirmed in the archive"),
       "FILE_ID.DIZ not inserted into A.ZIP: not confirmed in the archive"},
      {"the archiver's complaint, not its chatter", ExtractCommand(ArchiverKind::Zip, "A.ZIP", "FILE_ID.DIZ"),
       Failed("Archive:  A.ZIP\nunzip: cannot find zipfile directory\n"),
       "FILE_ID.DIZ not extracted from A.ZIP: unzip: cannot find zipfile directory"},
      {"a password question", ExtractCommand(ArchiverKind::Zip, "A.ZIP", "FILE_ID.DIZ"),
       Failed("   skipping: FILE_ID.DIZ   unable to get password\n"),
       "FILE_ID.DIZ not extracted from A.ZIP: the member is encrypted"},
      {"only a status", DeleteCommand(ArchiverKind::Zip, "A.ZIP"), Failed(""),
       "FILE_ID.DIZ not deleted from A.ZIP: zip ended with status 12"},
      {"a long message is cut, the box's words stay", DeleteCommand(ArchiverKind::Zip, "A.ZIP"),
       Failed("zip error: " + std::string(80, 'x')),
       "FILE_ID.DIZ not deleted from A.ZIP: zip error: " + std::string(25, 'x') + "..."},
      {"a long archive name is shortened", InsertCommand(ArchiverKind::Zip, longName), Failed("", "not confirmed in the archive"),
       "FILE_ID.DIZ not inserted into " + std::string(7, 'n') + "~" + std::string(7, 'n') + ": not confirmed in the archive"},
      {"a long name with a long message: both give way", InsertCommand(ArchiverKind::Zip, longName),
       Failed("zip error: " + std::string(80, 'x')),
       "FILE_ID.DIZ not inserted into " + std::string(6, 'n') + "~nnnnn: zip error: " + std::string(17, 'x') + "..."},
  };
  for (const Case& c : cases) {
    const std::string text = FailureText(c.command, c.outcome).Fit(kMessageMaxText);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_LE(text.size(), static_cast<std::size_t>(kMessageMaxText)) << c.name;
  }
}

// What zip and unzip really print for an archive cut short.
constexpr const char* kZipOnACutArchive =
    "\tzip warning: missing end signature--probably not a zip file (did you\n"
    "\tzip warning: remember to use binary mode when you transferred it?)\n"
    "\tzip warning: (if you are trying to read a damaged archive try -F)\n"
    "\n"
    "zip error: Zip file structure invalid (CUT.ZIP)\n";
// The sentence to report comes after a banner and an indented explanation, and runs on to a
// second, indented line. The report has to join the two lines with one space and squeeze the
// double space after "unzip:".
constexpr const char* kUnzipOnACutArchive =
    "Archive:  CUT.ZIP\n"
    "  End-of-central-directory signature not found.  Either this file is not\n"
    "  a zipfile, or it constitutes one disk of a multi-part archive.  In the\n"
    "  latter case the central directory and zipfile comment will be found on\n"
    "  the last disk(s) of this archive.\n"
    "unzip:  cannot find zipfile directory in one of CUT.ZIP or\n"
    "        CUT.ZIP.zip, and cannot find CUT.ZIP.ZIP, period.\n";

TEST_F(FailureTextTest, TheWholeReportSaysAllOfItWithTheArchiversHint) {
  struct Case {
    const char* name;
    ArchiverCommand command;
    CommandOutcome outcome;
    std::string report;
  };
  const Case cases[] = {
      {"the error before the warnings, and zip's hint", InsertCommand(ArchiverKind::Zip, "CUT.ZIP"),
       Failed(kZipOnACutArchive),
       "FILE_ID.DIZ not inserted into CUT.ZIP: zip error: Zip file structure invalid (CUT.ZIP) "
       "(if you are trying to read a damaged archive try -F)"},
      {"a sentence carried on an indented line", ExtractCommand(ArchiverKind::Zip, "CUT.ZIP", "FILE_ID.DIZ"),
       Failed(kUnzipOnACutArchive),
       "FILE_ID.DIZ not extracted from CUT.ZIP: unzip: cannot find zipfile directory in one of CUT.ZIP or "
       "CUT.ZIP.zip, and cannot find CUT.ZIP.ZIP, period."},
      {"a long message is never cut", DeleteCommand(ArchiverKind::Zip, "A.ZIP"),
       Failed("zip error: " + std::string(80, 'x')), "FILE_ID.DIZ not deleted from A.ZIP: zip error: " + std::string(80, 'x')},
      {"the program's own finding as it is", InsertCommand(ArchiverKind::Zip, "A.ZIP"),
       Failed("try -F", "not confirmed in the archive"), "FILE_ID.DIZ not inserted into A.ZIP: not confirmed in the archive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureReport(c.command, c.outcome).Fit(std::string::npos), c.report) << c.name;
  }
  // The one-line text takes the same line, cut to what the box has room for.
  EXPECT_EQ(FailureText(InsertCommand(ArchiverKind::Zip, "CUT.ZIP"), Failed(kZipOnACutArchive)).Fit(kMessageMaxText),
            "FILE_ID.DIZ not inserted into CUT.ZIP: zip error: Zip file structure inv...");
}

// Reads the screen when the program waits for a key.
class WatchingConsole : public platform::HeadlessConsole {
 public:
  // Called at the start of ReadKey, before a queued key is handed over, so it sees the screen as
  // the waiting box left it. May be unset.
  std::function<void()> onRead;
  std::optional<platform::KeyPress> ReadKey(bool block) override {
    if (onRead) onRead();
    return HeadlessConsole::ReadKey(block);
  }
};

TEST_F(FailureTextTest, AFailureStaysOnTheScreenUntilAKey) {
  WatchingConsole watching;
  platform::SetActiveConsole(&watching);
  // Stays "not read" if the box never asks for a key, so the check below cannot pass without the
  // hook having run.
  std::string golden = "not read";
  watching.onRead = [&] { golden = CompareWithGolden("diz/golden/failure_try_f.txt"); };
  watching.Press(platform::KeyPress{'x', 0});
  // This second key should stay in the queue: the box takes x and one step is left pending. A box
  // that read twice would leave none.
  watching.Press(platform::KeyPress{'y', 0});
  const std::string before = ScreenDump();
  ShowFailure(InsertCommand(ArchiverKind::Zip, "CUT.ZIP"), Failed(kZipOnACutArchive));
  // The watching console is local to this test, so the harness's one has to be active again before
  // it goes away.
  platform::SetActiveConsole(&harness.console());
  EXPECT_EQ(golden, "");
  EXPECT_EQ(watching.PendingSteps(), 1u) << "the box read one key";
  EXPECT_EQ(ScreenDump(), before);
}

}  // namespace
}  // namespace blurby::test
