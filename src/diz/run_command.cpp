#include "diz/run_command.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "diz/archiver_commands.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/own_files.h"
#include "platform/video.h"
#include "services/ascii_text.h"
#include "shell/entry_table.h"

namespace blurby {

namespace {

// ---- safety of names -----------------------------------------------------

// What a command interpreter's line may carry: nothing it could read as
// syntax (separators, quotes, redirection, expansion, switches).
bool SafeForInterpreter(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.front() == '~') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || byte >= 0x80 || c == '.' || c == '_' || c == '-' ||
           c == '+' || c == '@' || c == '~';
  });
}

// A DOS archiver reads a leading - or / as a switch and @ or ! as a list file.
bool SafeForDosArchiver(std::string_view name) {
  return !name.empty() && std::string_view("-/@!").find(name.front()) == std::string_view::npos;
}

// ---- the local tools -----------------------------------------------------

struct ToolRun {
  std::string tool;
  std::vector<std::string> args;
  std::vector<int> goodStatuses{0};
};

struct ToolPlan {
  std::vector<ToolRun> runs;
  std::string unsafeName;   // set when a name cannot be passed at all
  bool nothingToDo = false;  // the archive lacks the member: fails without a run
};

// A name the tool must not read as an option.
std::string NotAnOption(const std::string& name) {
  return !name.empty() && name.front() == '-' ? "./" + name : name;
}

// unzip takes members as wildcard patterns; a backslash makes a character
// literal (a leading - too, which would otherwise be an option).
std::string UnzipMemberPattern(std::string_view name) {
  std::string pattern;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || (i == 0 && c == '-')) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// unzip also expands wildcards in the archive's name (there a bracket, not a
// backslash, makes a character literal). Empty when it cannot be written.
std::string UnzipArchiveName(const std::string& name) {
  const bool wild = name.find_first_of("*?[") != std::string::npos;
  if (!wild) return NotAnOption(name);
  if (name.find('\\') != std::string::npos) return {};
  std::string escaped;
  for (char c : name) {
    if (c == '*' || c == '?' || c == '[') {
      escaped += '[';
      escaped += c;
      escaped += ']';
    } else {
      escaped += c;
    }
  }
  return NotAnOption(escaped);
}

// The stored names of the members whose name equals `name` but for letter
// case (the original archivers matched names that way; zip and arj here do
// not). Quiet: an unreadable archive gives none and the archiver reports it.
std::vector<std::string> StoredSpellings(const std::string& archive, std::string_view name) {
  std::vector<std::string> spellings;
  const std::string wanted = AsciiCapitals(name);
  // A name without a folder means the member at the top, never SUB/name.
  const bool topLevel = name.find_first_of("/\\") == std::string_view::npos;
  for (const ArchiveEntry& entry : ReadArchiveEntries(archive, kMaxArchiveEntries, nullptr)) {
    const std::string stored(TrimTrailingBlanks(entry.StoredName));
    if (AsciiCapitals(stored) == wanted && (!topLevel || stored.find_first_of("/\\") == std::string::npos) &&
        std::find(spellings.begin(), spellings.end(), stored) == spellings.end()) {
      spellings.push_back(stored);
    }
  }
  return spellings;
}

std::vector<std::string> OtherSpellings(const std::string& archive, std::string_view name) {
  std::vector<std::string> others = StoredSpellings(archive, name);
  std::erase(others, std::string(name));
  return others;
}

// arj expands * and ? in member names and has no way to make them literal.
bool SafeForArj(std::string_view name) { return name.find_first_of("*?") == std::string_view::npos; }

// The switches every arj run gets: no questions (its input is the null
// device), a list-file character no name starts with, and names matched by
// their whole path (without it FILE_ID.DIZ also means SUB/FILE_ID.DIZ).
std::vector<std::string> ArjArguments(std::string_view command) {
  return {std::string(command), "-y", "-!\x01", "-p"};
}

// zip's quiet, no-wildcard options, and where its temporary file goes.
std::vector<std::string> ZipOptions(const RunPlace& place) {
  std::vector<std::string> options{"-q", "-nw"};
  if (!place.tempDirectory.empty()) options.insert(options.end(), {"-b", place.tempDirectory});
  return options;
}

void AddOutput(ToolRun& run, const RunPlace& place) {
  if (!place.outputPath.empty()) run.args.insert(run.args.end(), {"--out", NotAnOption(place.outputPath)});
}

ToolPlan ZipPlan(const ArchiverCommand& command, const RunPlace& place = {}) {
  ToolPlan plan;
  const std::string archive = NotAnOption(command.archive);
  const std::string output = NotAnOption(place.outputPath);
  switch (command.operation) {
    case ArchiverOperation::Insert: {
      // Adds or replaces; a member spelled in other letters goes afterwards
      // so that one FILE_ID.DIZ remains. With an output, the archive read
      // is never written: the new one is made there (from nothing when the
      // archive does not exist yet), and the second run changes that.
      const bool fresh = !place.outputPath.empty() && !platform::LookAt(command.archive).exists;
      ToolRun add{"zip", ZipOptions(place)};
      if (fresh) {
        add.args.push_back(output);
      } else {
        add.args.push_back(archive);
        AddOutput(add, place);
      }
      add.args.insert(add.args.end(), {"--", command.fileName});
      plan.runs.push_back(add);
      const std::vector<std::string> others = OtherSpellings(command.archive, command.fileName);
      if (!others.empty()) {
        ToolRun remove{"zip", ZipOptions(place)};
        remove.args.insert(remove.args.end(), {"-d", place.outputPath.empty() ? archive : output, "--"});
        remove.args.insert(remove.args.end(), others.begin(), others.end());
        plan.runs.push_back(remove);
      }
      break;
    }
    case ArchiverOperation::Extract: {
      const std::string unzipArchive = UnzipArchiveName(command.archive);
      if (unzipArchive.empty()) {
        plan.unsafeName = command.archive;
        break;
      }
      // unzip says 1 when it extracted but warned (a time stamp it could not set).
      plan.runs.push_back({"unzip",
                           {"-qq", "-o", "-j", "-C", unzipArchive, UnzipMemberPattern(command.fileName)},
                           {0, 1}});
      break;
    }
    case ArchiverOperation::Delete: {
      std::vector<std::string> stored = StoredSpellings(command.archive, command.fileName);
      if (stored.empty()) stored.push_back(command.fileName);  // zip then says there is nothing to do
      ToolRun remove{"zip", ZipOptions(place)};
      remove.args.insert(remove.args.end(), {"-d", archive});
      AddOutput(remove, place);
      remove.args.push_back("--");
      remove.args.insert(remove.args.end(), stored.begin(), stored.end());
      plan.runs.push_back(remove);
      break;
    }
  }
  return plan;
}

ToolPlan ArjPlan(const ArchiverCommand& command) {
  ToolPlan plan;
  // arj expands * and ? in the archive's name too, and would act on every
  // archive they match.
  if (!SafeForArj(command.archive)) {
    plan.unsafeName = command.archive;
    return plan;
  }
  auto run = [&](std::string_view arjCommand, std::vector<std::string> names) {
    ToolRun step{"arj", ArjArguments(arjCommand)};
    if (arjCommand == "a") step.args.push_back("-2d");  // DOS-compatible headers
    step.args.push_back("--");
    step.args.push_back(command.archive);
    step.args.insert(step.args.end(), names.begin(), names.end());
    plan.runs.push_back(step);
  };
  switch (command.operation) {
    case ArchiverOperation::Insert: {
      run("a", {command.fileName});
      const std::vector<std::string> others = OtherSpellings(command.archive, command.fileName);
      if (!others.empty()) run("d", others);
      break;
    }
    case ArchiverOperation::Extract: {
      const std::vector<std::string> stored = StoredSpellings(command.archive, command.fileName);
      const std::string member = stored.empty() ? command.fileName : stored.front();
      if (!SafeForArj(member)) {
        plan.unsafeName = member;
        break;
      }
      run("e", {member});
      break;
    }
    case ArchiverOperation::Delete: {
      std::vector<std::string> stored = StoredSpellings(command.archive, command.fileName);
      // arj reports success for a name it does not hold; say so ourselves.
      if (stored.empty()) {
        plan.nothingToDo = true;
        break;
      }
      run("d", stored);
      break;
    }
  }
  return plan;
}

std::string_view LocalTool(const ArchiverCommand& command) {
  if (command.archiver == ArchiverKind::Arj) return "arj";
  return command.operation == ArchiverOperation::Extract ? "unzip" : "zip";
}

constexpr std::string_view kCancelledCause = "cancelled with Ctrl+C";

// Ctrl+C typed while the child runs stops it; other keys wait as type-ahead.
platform::ChildOptions OptionsIn(const std::string& workingDirectory, std::uint64_t maxFileBytes = 0) {
  return {workingDirectory, [] { return platform::ActiveConsole().InterruptTyped(); }, maxFileBytes};
}

// A member that unpacks past the size it was let write.
constexpr std::string_view kPastLimitCause = "larger than the archive says";

CommandOutcome FromChild(const platform::ChildResult& child, const std::string& program,
                         const std::vector<int>& goodStatuses) {
  CommandOutcome outcome;
  outcome.program = program;
  outcome.exitStatus = child.exitStatus;
  outcome.errorOutput = child.errorOutput;
  if (child.cancelled) {
    outcome.status = CommandStatus::Failed;
    outcome.cause = std::string(kCancelledCause);
  } else if (child.hitFileLimit) {
    outcome.status = CommandStatus::Failed;
    outcome.cause = std::string(kPastLimitCause);
  } else if (!child.started) {
    outcome.status = CommandStatus::NotInstalled;
  } else if (std::find(goodStatuses.begin(), goodStatuses.end(), child.exitStatus) != goodStatuses.end()) {
    outcome.status = CommandStatus::Succeeded;
  } else {
    outcome.status = CommandStatus::Failed;
  }
  return outcome;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

CommandOutcome Refusal(std::string program, std::string name) {
  CommandOutcome outcome;
  outcome.status = CommandStatus::Refused;
  outcome.program = std::move(program);
  outcome.refusedName = std::move(name);
  return outcome;
}

CommandOutcome RunThroughInterpreter(const ArchiverCommand& command, const std::string& interpreter) {
  for (const std::string& name : {command.archive, command.fileName}) {
    if (!SafeForInterpreter(name)) return Refusal(interpreter, name);
  }
  return FromChild(platform::RunChild(interpreter, {"/C", CommandLineText(command)}, OptionsIn("")), interpreter,
                   {0});
}

CommandOutcome RunLocalTool(const ArchiverCommand& given, const RunPlace& place);

// The DOS archiver itself, with the DOS arguments, on the user's names.
CommandOutcome RunDosArchiver(const ArchiverCommand& command) {
  const std::string dosProgram(DosProgram(command));
  const auto dosArchiver = platform::FindOnPath(dosProgram);
  // Without it the local tool does the same on the same names.
  if (!dosArchiver) return RunLocalTool(command, {});
  for (const std::string& name : {command.archive, command.fileName}) {
    if (!SafeForDosArchiver(name)) return Refusal(dosProgram, name);
  }
  return FromChild(platform::RunChild(*dosArchiver, DosArguments(command), OptionsIn("")), dosProgram, {0});
}

CommandOutcome RunLocalTool(const ArchiverCommand& given, const RunPlace& place) {
  ArchiverCommand command = given;
  const std::string tool(LocalTool(command));
  const auto toolPath = platform::FindOnPath(tool);
  if (!toolPath) {
    CommandOutcome missing;
    missing.status = CommandStatus::NotInstalled;
    missing.program = tool;
    return missing;
  }
  if (!place.archivePath.empty()) command.archive = place.archivePath;
  const ToolPlan plan = command.archiver == ArchiverKind::Arj ? ArjPlan(command) : ZipPlan(command, place);
  if (!plan.unsafeName.empty()) {
    return Refusal(tool, plan.unsafeName == command.archive ? given.archive : plan.unsafeName);
  }
  CommandOutcome outcome;
  outcome.program = tool;
  if (plan.nothingToDo) return outcome;  // Failed
  for (const ToolRun& run : plan.runs) {
    outcome = FromChild(platform::RunChild(*toolPath, run.args, OptionsIn(place.workingDirectory, place.maxFileBytes)), tool,
                        run.goodStatuses);
    // Its words name the archive as the user knows it.
    for (const std::string& path : {place.outputPath, place.archivePath}) {
      if (!path.empty()) ReplaceAll(outcome.errorOutput, path, given.archive);
    }
    if (!outcome.succeeded()) return outcome;
  }
  return outcome;
}

}  // namespace

ArchiverWay WayFor(ArchiverKind archiver, std::initializer_list<ArchiverOperation> operations) {
  if (platform::CommandInterpreter()) return ArchiverWay::DosLine;
  for (ArchiverOperation operation : operations) {
    if (platform::FindOnPath(DosProgram({operation, archiver, {}, {}}))) return ArchiverWay::DosLine;
  }
  return ArchiverWay::LocalTools;
}

CommandOutcome RunCommand(const ArchiverCommand& command) {
  return RunCommand(command, WayFor(command.archiver, {command.operation}));
}

CommandOutcome RunCommand(const ArchiverCommand& command, ArchiverWay way, const RunPlace& place) {
  platform::Console& console = platform::ActiveConsole();
  console.Present(platform::Video());  // the progress box is on the screen while it runs
  console.BeginChildProgram();
  const auto interpreter = way == ArchiverWay::DosLine ? platform::CommandInterpreter() : std::nullopt;
  CommandOutcome outcome = interpreter                      ? RunThroughInterpreter(command, *interpreter)
                           : way == ArchiverWay::DosLine ? RunDosArchiver(command)
                                                          : RunLocalTool(command, place);
  // Keys typed before a Ctrl+C that stopped the run are not meant for
  // whatever comes next.
  if (outcome.cause == kCancelledCause) console.DiscardTypeAhead();
  console.EndChildProgram();
  return outcome;
}

// ---- writing a member out for viewing -------------------------------------

bool RunsDosCommandLine(const ArchiverCommand& command) {
  return WayFor(command.archiver, {command.operation}) == ArchiverWay::DosLine;
}

ViewingRun LocalViewingRun(const ArchiverCommand& command) {
  ViewingRun run;
  const std::string tool(LocalTool(command));
  run.problem.program = tool;
  const auto toolPath = platform::FindOnPath(tool);
  if (!toolPath) {
    run.problem.status = CommandStatus::NotInstalled;
    return run;
  }
  run.program = *toolPath;
  if (command.archiver == ArchiverKind::Arj) {
    ToolPlan plan = ArjPlan(command);
    if (!plan.unsafeName.empty()) {
      run.problem = Refusal(tool, plan.unsafeName);
      return run;
    }
    run.args = std::move(plan.runs.front().args);
  } else {
    const std::string archive = UnzipArchiveName(command.archive);
    if (archive.empty()) {
      run.problem = Refusal(tool, command.archive);
      return run;
    }
    // One member exactly as stored: with -C, letter-case twins would come
    // out one after the other.
    const std::vector<std::string> stored = StoredSpellings(command.archive, command.fileName);
    const bool exact = std::find(stored.begin(), stored.end(), command.fileName) != stored.end();
    const std::string member = exact || stored.empty() ? command.fileName : stored.front();
    run.args = {"-p", "-qq", archive, UnzipMemberPattern(member)};
    run.goodStatuses = {0, 1};
    run.toStandardOutput = true;
  }
  run.problem.status = CommandStatus::Succeeded;
  return run;
}

}  // namespace blurby
