/*
 * Checks the one-line text that reports a failed archiver run. Each row pairs a command and an
 * outcome with the exact line expected, and the loop fits every line to kMessageMaxText. The rows
 * cover which reason is given and, when the line is too long, what gets shortened.
 */
#include "diz/failure_text.h"

#include <gtest/gtest.h>

#include "shell/message_box.h"
#include "support/archive_workspace.h"

namespace blurby::test {
namespace {

class FailureTextTest : public ArchiveWorkspace {};

// Status 12 and the zip path show up only in the row with neither a cause nor output, as "zip
// ended with status 12". In the first row the cause wins over the output "noise".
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
  // The three shortened rows come to exactly 75 characters. For the cut delete message that is 36
  // up to the colon and space, 11 for "zip error: ", 25 of the 80 x and 3 dots. With a long name
  // too, the name shrinks to 12 characters and 17 x remain.
  for (const Case& c : cases) {
    const std::string text = FailureText(c.command, c.outcome).Fit(kMessageMaxText);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_LE(text.size(), static_cast<std::size_t>(kMessageMaxText)) << c.name;
  }
}

}  // namespace
}  // namespace blurby::test
