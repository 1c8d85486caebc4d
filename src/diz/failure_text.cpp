#include "diz/failure_text.h"

#include <algorithm>

#include "platform/child_process.h"
#include "services/ascii_text.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

constexpr std::string_view kEncrypted = "the member is encrypted";
constexpr std::size_t kShortestCause = 24;

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// ---- box texts -------------------------------------------------------------

// A name shortened to `room` characters: its start, '~' and its end.
std::string ShortenedName(const std::string& name, std::size_t room) {
  constexpr std::size_t kTail = 5;
  if (name.size() <= room || room < kTail + 2) return name;
  return name.substr(0, room - kTail - 1) + "~" + name.substr(name.size() - kTail);
}

// "<before><name><after>: <cause>" in one box line. The name is shortened
// first, to no less than a list field's 12 characters; then an archiver's
// message (not the box's own words) is cut; then the name once more.
std::string ReasonedText(const std::string& before, const std::string& name, const std::string& after,
                         std::string cause, bool causeMayBeCut) {
  constexpr std::size_t kNameField = 12;
  constexpr std::size_t kShortestName = 7;
  const std::size_t room = static_cast<std::size_t>(kMessageMaxText);
  const std::size_t fixed = before.size() + after.size() + 2;
  auto roomForName = [&] { return room > fixed + cause.size() ? room - fixed - cause.size() : 0; };
  std::string shown = name;
  if (fixed + shown.size() + cause.size() > room) shown = ShortenedName(name, std::max(roomForName(), kNameField));
  if (causeMayBeCut && fixed + shown.size() + cause.size() > room) {
    const std::size_t causeRoom = std::max(room - std::min(room, fixed + shown.size()), kShortestCause);
    if (cause.size() > causeRoom) cause = cause.substr(0, causeRoom - 3) + "...";
  }
  if (fixed + shown.size() + cause.size() > room) shown = ShortenedName(name, std::max(roomForName(), kShortestName));
  return before + shown + after + ": " + cause;
}

// The line of an archiver's output that says what went wrong: one naming an
// error or a refusal, else its last line; its banner and totals are skipped.
std::string ArchiverMessage(std::string_view output) {
  std::string chosen;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = output.size();
    std::string line(TrimBlanks(output.substr(start, end - start)));
    start = end + 1;
    if (line.empty()) continue;
    const std::string capitals = AsciiCapitals(line);
    const bool banner = capitals.starts_with("ARJ32 ") || capitals.starts_with("PROCESSING ARCHIVE") ||
                        capitals.starts_with("ARCHIVE CREATED") || capitals.find("FILE(S)") != std::string::npos ||
                        capitals.starts_with("FOUND ");
    if (banner) continue;
    const bool complaint = capitals.find("ERROR") != std::string::npos || capitals.find("WARNING") != std::string::npos ||
                           capitals.find("CAN'T") != std::string::npos || capitals.find("CANNOT") != std::string::npos ||
                           capitals.find("SKIP") != std::string::npos || capitals.find("NOT ") != std::string::npos;
    if (complaint) return line;
    chosen = line;
  }
  return chosen;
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
  std::string message = ArchiverMessage(outcome.errorOutput);
  if (!message.empty()) return message;
  if (outcome.exitStatus >= 0) return program + " ended with status " + std::to_string(outcome.exitStatus);
  return program + " was stopped";
}

std::string FailureText(const ArchiverCommand& command, const CommandOutcome& outcome) {
  const std::string program = BaseName(outcome.program);
  const bool interpreter = platform::CommandInterpreter().has_value();
  switch (outcome.status) {
    case CommandStatus::NotInstalled:
      if (interpreter) return "COMSPEC interpreter " + program + " not found - nothing was run";
      return program + " not found on PATH - please install " + program;
    case CommandStatus::Refused:
      return "Cannot pass " + outcome.refusedName + " safely to " + program;
    case CommandStatus::Succeeded:
    case CommandStatus::Failed:
      break;
  }
  std::string cause = FailureCause(outcome);
  // The program's own findings are the box's words; an archiver's are not.
  const bool ownWords = !outcome.cause.empty() || SpeaksOfPassword(outcome.errorOutput);
  if (interpreter && outcome.cause.empty() && outcome.errorOutput.empty()) {
    cause = "COMSPEC failed with status " + std::to_string(outcome.exitStatus);
  }
  switch (command.operation) {
    case ArchiverOperation::Insert:
      return ReasonedText(command.fileName + " not inserted into ", command.archive, "", cause, !ownWords);
    case ArchiverOperation::Extract:
      return ReasonedText(command.fileName + " not extracted from ", command.archive, "", cause, !ownWords);
    case ArchiverOperation::Delete:
      return ReasonedText(command.fileName + " not deleted from ", command.archive, "", cause, !ownWords);
  }
  return {};
}

}  // namespace blurby
