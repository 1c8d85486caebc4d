#pragma once
// The three archiver operations and the command lines that do them.
//
// A command line is kept as data (the operation, the archiver, the names) so
// that names never become syntax. Its DOS text is what a COMSPEC interpreter
// gets after "/C"; without COMSPEC the built-in interpreter runs the archiver
// directly: PKZIP/PKUNZIP/ARJ found on PATH get the DOS arguments as they
// are, otherwise zip/unzip/arj do the same operation.
//
// With the local tools an archiver works in a private temporary directory:
// a member is extracted there and moved into place only once it is complete
// and checked, and a file is inserted from a copy there, so the user's
// directory never holds half-made files. Under COMSPEC or a DOS archiver the
// command lines run in the current directory as they stand.
//
// A success counts only when the directory reader confirms it afterwards: the
// inserted member there with the file's size, the deleted member gone, the
// extracted file a regular file of the member's size; and no other member
// changed. A failure box says why, in the user's words.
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
  std::string cause;        // Failed: what the program itself found wrong (else the output says)
  std::string program;      // what was (or would have been) run
  int exitStatus = -1;      // the child's exit status, -1 when none
  std::string errorOutput;  // the child's output and error output (kept short)
  std::string refusedName;  // Refused: the name that cannot be passed
  bool succeeded() const { return status == CommandStatus::Succeeded; }
};

// The file an extraction of `member` makes: its name without a directory part.
std::string ExtractedFileName(std::string_view member);

// Running a command, and how a member is written out for viewing:
// diz/run_command.h.

// The failure boxes' texts: diz/failure_text.h.

// Adds FILE_ID.DIZ of the current directory to the archive (replacing a
// member of that name in any case) and deletes the file, unless it is
// read-only; on failure the file stays. Anything but a regular file is
// refused before anything runs. True when the insert is confirmed.
bool InsertIntoArchive(const std::string& archive);
// The same for the FILE_ID.DIZ in `directory` (a private directory), which
// stays; the current directory is not touched. Local tools only.
bool InsertFromDirectory(const std::string& archive, const std::string& directory);
// Extracts `member` into the current directory (path part dropped), replacing
// a writable file of that name once the new copy is complete; a read-only
// file or anything but a regular file there is refused before anything runs.
// On failure the older file is unchanged and nothing is left behind. True
// when the extracted file is confirmed.
bool ExtractFromArchive(const std::string& archive, const std::string& member);
// Extracts `member` into `directory` (a private directory; local tools
// only). The path of the confirmed file, or "" after the failure box.
std::string ExtractIntoDirectory(const std::string& archive, const std::string& member,
                                 const std::string& directory);

struct DeleteOutcome {
  bool deleted = false;
  bool archiveGone = false;  // the archive held nothing else and arj removed it
};
// Removes FILE_ID.DIZ (in any case) from the archive.
DeleteOutcome DeleteFromArchive(const std::string& archive);

}  // namespace blurby
