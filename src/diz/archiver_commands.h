#pragma once
// The three archiver operations and the command lines that do them: the
// command model, which every other part of running an archiver builds on.
//
// A command line is kept as data (the operation, the archiver, the names) so
// that names never become syntax. Its DOS text is what a COMSPEC interpreter
// gets after "/C"; without COMSPEC the built-in interpreter runs the archiver
// directly: PKZIP/PKUNZIP/ARJ found on PATH get the DOS arguments as they
// are, otherwise zip/unzip/arj do the same operation. Which of the two ways a
// workflow uses is decided once, when it starts (`ArchiverWay`).
//
// Running a command: diz/run_command.h. The failure boxes' texts:
// diz/failure_text.h. Changing an archive (insert, delete) in one step:
// diz/archive_change.h. Extracting a member: diz/member_extraction.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

inline constexpr std::string_view kDescriptionFile = "FILE_ID.DIZ";
// The most a FILE_ID.DIZ may hold for a workflow that unpacks it.
inline constexpr std::uint64_t kMaxDescriptionBytes = 1024 * 1024;

enum class ArchiverOperation { Insert, Extract, Delete };
enum class ArchiverKind { Zip, Arj };
// Where a workflow's commands run: with the local tools (zip, unzip, arj),
// which work in private directories; or as the DOS command lines (COMSPEC,
// or PKZIP, PKUNZIP or ARJ on PATH), on the user's names in the current
// directory.
enum class ArchiverWay { LocalTools, DosLine };

struct ArchiverCommand {
  ArchiverOperation operation = ArchiverOperation::Insert;
  ArchiverKind archiver = ArchiverKind::Zip;
  std::string archive;   // bare name in the current directory
  std::string fileName;  // FILE_ID.DIZ, or the member to extract
};

// ".ARJ" selects ARJ, anything else ZIP.
ArchiverKind ArchiverFor(std::string_view defaultExt);

ArchiverCommand InsertCommand(ArchiverKind archiver, std::string archive);
ArchiverCommand ExtractCommand(ArchiverKind archiver, std::string archive, std::string member);
ArchiverCommand DeleteCommand(ArchiverKind archiver, std::string archive);

// The DOS command line, e.g. "PKZIP -U FILES.ZIP FILE_ID.DIZ > NUL": the
// program, its arguments, each after one space, and the redirection.
std::string CommandLineText(const ArchiverCommand& command);
// Its parts: "PKZIP", "PKUNZIP" or "ARJ", and the arguments ("-U", archive,
// file) as a DOS archiver found on PATH receives them.
std::string DosProgram(const ArchiverCommand& command);
std::vector<std::string> DosArguments(const ArchiverCommand& command);

enum class CommandStatus {
  Succeeded,     // the archiver (or interpreter) ended with status 0
  Failed,        // it ran and reported failure
  NotInstalled,  // the program to run was not found (see `program`)
  Refused,       // a name cannot be passed safely to the COMSPEC interpreter
};

struct CommandOutcome {
  CommandStatus status = CommandStatus::Failed;
  std::string cause;        // Failed: what the program itself found wrong (else the output says)
  std::string program;      // what was (or would have been) run
  int exitStatus = -1;      // the child's exit status, -1 when none
  std::string errorOutput;  // the child's output and error output (kept short)
  std::string refusedName;  // Refused: the name that cannot be passed
  bool succeeded() const { return status == CommandStatus::Succeeded; }
};

// The file an extraction of `member` makes: its name without a directory part.
std::string ExtractedFileName(std::string_view member);

}  // namespace blurby
