#pragma once
// The three archiver operations and the command lines that do them.
//
// A command line is kept as data (the operation, the archiver, the names) so
// that names never become syntax. Its DOS text is what a COMSPEC interpreter
// gets after "/C"; without COMSPEC the built-in interpreter runs the archiver
// directly: PKZIP/PKUNZIP/ARJ found on PATH get the DOS arguments as they
// are, otherwise zip/unzip/arj do the same operation.
//
// Who shows what: InsertIntoArchive shows its progress box and its result box
// (or, on failure, a 3-second error box); DeleteFromArchive shows its progress
// box (and a 3-second error box on failure; the caller shows the success
// box); ExtractFromArchive shows nothing on success and a 3-second error box on
// failure. So a caller only tests the returned flag and skips its own success
// box when it is false.
#include <string>
#include <string_view>
#include <vector>

#include "services/box_text.h"

namespace blurby {

inline constexpr std::string_view kDescriptionFile = "FILE_ID.DIZ";

enum class ArchiverOperation { Insert, Extract, Delete };
enum class ArchiverKind { Zip, Arj };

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
  std::string program;      // what was (or would have been) run
  int exitStatus = -1;      // the child's exit status, -1 when none
  std::string errorOutput;  // the child's error output (kept short)
  std::string refusedName;  // Refused: the name that cannot be passed
  bool succeeded() const { return status == CommandStatus::Succeeded; }
};

// The file an extraction of `member` makes: its name without a directory part.
std::string ExtractedFileName(std::string_view member);

// Runs one command and waits for it. Shows nothing.
CommandOutcome RunCommand(const ArchiverCommand& command);

// Whether the command runs as a DOS command line (COMSPEC, or PKZIP, PKUNZIP
// or ARJ on PATH) rather than with the local tools.
bool RunsDosCommandLine(const ArchiverCommand& command);

// How the local tool writes an Extract command's member out for viewing:
// unzip to its standard output, arj into the directory it runs in (the
// command's archive must then be an absolute path). `problem` is Succeeded
// when `program` can be run; otherwise NotInstalled, Refused or Failed.
struct ViewingRun {
  CommandOutcome problem;
  std::string program;  // the tool's path
  std::vector<std::string> args;
  std::vector<int> goodStatuses{0};
  bool toStandardOutput = false;
};
ViewingRun LocalViewingRun(const ArchiverCommand& command);

// The error box text for a command that did not succeed (not for Succeeded);
// its names give way when it is too long for the box.
BoxText FailureText(const ArchiverCommand& command, const CommandOutcome& outcome);

// Adds FILE_ID.DIZ of the current directory to the archive (replacing a
// member of that name in any case) and deletes the file; on failure the file
// stays. True when the archiver succeeded.
bool InsertIntoArchive(const std::string& archive);
// Extracts `member` into the current directory (path part dropped), replacing
// a file of that name; on failure an older file of that name is put back
// unchanged. True when the archiver succeeded.
bool ExtractFromArchive(const std::string& archive, const std::string& member);
// Removes FILE_ID.DIZ (in any case) from the archive. True when it succeeded.
bool DeleteFromArchive(const std::string& archive);

}  // namespace blurby
