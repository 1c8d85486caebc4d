#include "diz/failure_text.h"

#include <algorithm>
#include <vector>

#include "platform/child_process.h"
#include "platform/path_parts.h"
#include "services/ascii_text.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

constexpr std::string_view kEncrypted = "the member is encrypted";
// Least room a message gets, however long the fixed words are; it also keeps `room - 3` in
// FittedMessage from wrapping below zero.
constexpr std::size_t kShortestCause = 24;

std::string BaseName(std::string_view path) { return platform::BaseNameOf(path); }

// An archiver's message cut so that the box keeps its own words whole once
// the names in it have given way (to a list field's 12 characters each).
std::string FittedMessage(std::string message, std::size_t words, std::initializer_list<std::string_view> names) {
  constexpr std::size_t kNameField = 12;
  std::size_t least = words;
  for (std::string_view name : names) least += std::min(name.size(), kNameField);
  // The inner min caps `least` at the box size, as the unsigned subtraction would otherwise wrap
  // to a huge room.
  const std::size_t room = std::max(static_cast<std::size_t>(kMessageMaxText) - std::min<std::size_t>(least, kMessageMaxText),
                                    kShortestCause);
  if (message.size() > room) message = message.substr(0, room - 3) + "...";
  return message;
}

bool IsBanner(const std::string& capitals) {
  return capitals.starts_with("ARJ32 ") || capitals.starts_with("PROCESSING ARCHIVE") ||
         capitals.starts_with("ARCHIVE CREATED") || capitals.find("FILE(S)") != std::string::npos ||
         capitals.starts_with("FOUND ");
}

bool NamesAnError(const std::string& capitals) {
  return capitals.find("ERROR") != std::string::npos || capitals.find("CAN'T") != std::string::npos ||
         capitals.find("CANNOT") != std::string::npos;
}

bool Complains(const std::string& capitals) {
  return NamesAnError(capitals) || capitals.find("WARNING") != std::string::npos ||
         capitals.find("SKIP") != std::string::npos || capitals.find("NOT ") != std::string::npos;
}

// A line that ends a sentence or a bracket: the next indented line is not
// its continuation.
bool EndsASentence(std::string_view line) {
  return !line.empty() && (line.back() == '.' || line.back() == '!' || line.back() == ')' || line.back() == ':');
}

// A line of its own, under the archiver's label ("zip warning: ...").
bool Labelled(std::string_view line) {
  const std::string start = AsciiCapitals(line.substr(0, 20));
  return start.find("WARNING:") != std::string::npos || start.find("ERROR:") != std::string::npos;
}

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// What an archiver's output says went wrong: the line naming an error (else
// a warning or refusal, else its last line), with the indented lines that
// carry its sentence on; and the hint it gives on what to try, if any. Its
// banner and totals are skipped.
struct ArchiverWords {
  std::string message;
  std::string hint;
};
ArchiverWords ArchiverMessage(std::string_view output) {
  struct Line {
    std::string text;
    bool indented = false;
  };
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view raw = output.substr(start, end - start);
    start = end + 1;
    std::string line = CollapseBlanks(TrimBlanks(raw));
    if (line.empty() || IsBanner(AsciiCapitals(line))) continue;
    lines.push_back({std::move(line), raw.front() == ' ' || raw.front() == '\t'});
  }
  ArchiverWords words;
  if (lines.empty()) return words;
  std::size_t chosen = lines.size();
  for (std::size_t i = 0; i < lines.size() && chosen == lines.size(); ++i) {
    if (NamesAnError(AsciiCapitals(lines[i].text))) chosen = i;
  }
  for (std::size_t i = 0; i < lines.size() && chosen == lines.size(); ++i) {
    if (Complains(AsciiCapitals(lines[i].text))) chosen = i;
  }
  if (chosen == lines.size()) chosen = lines.size() - 1;
  words.message = lines[chosen].text;
  std::size_t last = chosen;
  while (last + 1 < lines.size() && lines[last + 1].indented && !EndsASentence(words.message) &&
         !Labelled(lines[last + 1].text)) {
    words.message += " " + lines[++last].text;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if ((i >= chosen && i <= last) || AsciiCapitals(lines[i].text).find("TRY -") == std::string::npos) continue;
    std::string hint = lines[i].text;
    // "zip warning: (... try -F)": the hint without the archiver's label.
    const std::size_t label = AsciiCapitals(hint).find("WARNING: ");
    if (label != std::string::npos && label < 16) hint = hint.substr(label + 9);
    words.hint = hint;
    break;
  }
  return words;
}

bool SpeaksOfPassword(std::string_view output) {
  return AsciiCapitals(output).find("PASSWORD") != std::string::npos ||
         AsciiCapitals(output).find("ENCRYPT") != std::string::npos;
}

}  // namespace

std::string FailureCause(const CommandOutcome& outcome) {
  if (!outcome.cause.empty()) return outcome.cause;
  const std::string program = BaseName(outcome.program);
  if (SpeaksOfPassword(outcome.errorOutput)) return std::string(kEncrypted);
  std::string message = ArchiverMessage(outcome.errorOutput).message;
  if (!message.empty()) return message;
  if (outcome.exitStatus >= 0) return program + " ended with status " + std::to_string(outcome.exitStatus);
  return program + " was stopped";
}

namespace {

// The failure's text; `whole`: the archiver's message as it is, with its
// hint, else cut to the one line the names leave.
BoxText Compose(const ArchiverCommand& command, const CommandOutcome& outcome, bool whole) {
  const std::string program = BaseName(outcome.program);
  const bool interpreter = platform::CommandInterpreter().has_value();
  switch (outcome.status) {
    case CommandStatus::NotInstalled:
      if (interpreter) return BoxText().Words("COMSPEC interpreter ").Name(program).Words(" not found - nothing was run");
      return BoxText().Name(program).Words(" not found on PATH - please install ").Name(program);
    case CommandStatus::Refused: {
      BoxText text = BoxText().Words("Cannot pass ").Name(outcome.refusedName).Words(" safely to ").Name(program);
      // The interpreter's line is syntax: a name it could misread goes
      // another way, renamed or through the local tools.
      if (interpreter) text.Words(": rename it or unset COMSPEC");
      return text;
    }
    case CommandStatus::Succeeded:
    case CommandStatus::Failed:
      break;
  }
  std::string cause = FailureCause(outcome);
  if (interpreter && outcome.cause.empty() && outcome.errorOutput.empty()) {
    cause = "COMSPEC failed with status " + std::to_string(outcome.exitStatus);
  }
  std::string_view what;
  switch (command.operation) {
    case ArchiverOperation::Insert: what = " not inserted into "; break;
    case ArchiverOperation::Extract: what = " not extracted from "; break;
    case ArchiverOperation::Delete: what = " not deleted from "; break;
  }
  // The program's own findings are the box's words; an archiver's message
  // is cut to what room the names leave.
  const bool ownWords = !outcome.cause.empty() || SpeaksOfPassword(outcome.errorOutput);
  if (!ownWords && whole) {
    const std::string hint = ArchiverMessage(outcome.errorOutput).hint;
    if (!hint.empty()) cause += " " + hint;
  } else if (!ownWords) {
    cause = FittedMessage(cause, what.size() + 2, {command.fileName, command.archive});
  }
  return BoxText().Name(command.fileName).Words(what).Name(command.archive).Words(": " + cause);
}

}  // namespace

BoxText FailureText(const ArchiverCommand& command, const CommandOutcome& outcome) {
  return Compose(command, outcome, false);
}

BoxText FailureReport(const ArchiverCommand& command, const CommandOutcome& outcome) {
  return Compose(command, outcome, true);
}

CommandOutcome FoundWrong(const ArchiverCommand& command, std::string cause) {
  CommandOutcome outcome;
  outcome.status = CommandStatus::Failed;
  outcome.program = DosProgram(command);
  outcome.cause = std::move(cause);
  return outcome;
}

void ShowFailure(const ArchiverCommand& command, const CommandOutcome& outcome) {
  AcknowledgeFailure(FailureReport(command, outcome));
}

}  // namespace blurby
