#pragma once
// The box texts of a command that did not succeed: what was not done and
// why, in the user's words. As one line of a message box names give way
// (BoxText) and an archiver's long message is cut, never the box's own
// words; the box the user reads before going on says all of it.
#include <string>

#include "diz/archiver_commands.h"
#include "services/box_text.h"

namespace blurby {

// The error box text for a command that did not succeed (not for Succeeded).
BoxText FailureText(const ArchiverCommand& command, const CommandOutcome& outcome);
// The same, whole: the archiver's message uncut, with the hint it gives on
// what to try (zip's "try -F"), if any.
BoxText FailureReport(const ArchiverCommand& command, const CommandOutcome& outcome);
// Why, in the user's words: the program's own finding, the tool missing, the
// archiver's own message (an encrypted member says so), or its status.
std::string FailureCause(const CommandOutcome& outcome);

// A failure the program found itself (a check, a refusal), with its cause.
CommandOutcome FoundWrong(const ArchiverCommand& command, std::string cause);
// Shows the failure's whole text until a key is pressed ("- Any Key To
// Continue"), on as many lines as it needs.
void ShowFailure(const ArchiverCommand& command, const CommandOutcome& outcome);

}  // namespace blurby
