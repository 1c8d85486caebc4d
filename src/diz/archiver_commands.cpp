#include "diz/archiver_commands.h"

#include <optional>

#include "archives/archive_members.h"
#include "diz/failure_text.h"
#include "diz/run_command.h"
#include "diz/set_aside.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/file_write.h"
#include "platform/signal_cleanup.h"
#include "services/ascii_text.h"
#include "services/binary_file.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

constexpr std::string_view kReadOnlyHere = " here is read-only";
constexpr std::string_view kNotRegular = " is not a regular file";
constexpr std::string_view kNotConfirmed = "not confirmed in the archive";

std::vector<std::string> DosOptions(const ArchiverCommand& command) {
  const bool arj = command.archiver == ArchiverKind::Arj;
  switch (command.operation) {
    case ArchiverOperation::Insert: return arj ? std::vector<std::string>{"a"} : std::vector<std::string>{"-U"};
    case ArchiverOperation::Extract: return arj ? std::vector<std::string>{"e", "-i"} : std::vector<std::string>{"-e"};
    case ArchiverOperation::Delete: return arj ? std::vector<std::string>{"d", "-i"} : std::vector<std::string>{"-d"};
  }
  return {};
}

void ShowFailure(const ArchiverCommand& command, const CommandOutcome& outcome) {
  ShowTimedMessage(FailureText(command, outcome));
}

CommandOutcome FoundWrong(const ArchiverCommand& command, std::string cause) {
  CommandOutcome outcome;
  outcome.status = CommandStatus::Failed;
  outcome.program = std::string(DosProgram(command));
  outcome.cause = std::move(cause);
  return outcome;
}

// ---- where the archive and the files are --------------------------------------

// The archive as a tool working elsewhere reaches it: its absolute path, and
// for a symbolic link the link's target, so that the real archive changes and
// the link stays.
std::string ArchivePathFor(const std::string& archive) { return platform::AbsoluteRealPath(archive); }

// The spelling a name has in the current directory ("" when nothing has it),
// looked at without following a link.
struct UserFile {
  std::string path;
  platform::FileLook look;
};
UserFile FindUserFile(std::string_view name) {
  const platform::ResolvedName resolved = platform::ResolveFileName(name);
  if (resolved.missingError != 0) return {};
  return {resolved.path, platform::LookAt(resolved.path)};
}

std::optional<std::vector<ArchiveEntry>> MembersOf(const std::string& path) { return ReadAllMembers(path); }

// An extracted file is what the archive holds: a regular file of the member's
// size. Anything else is removed (never followed) and named as the cause.
CommandOutcome CheckExtracted(const ArchiverCommand& command, const std::string& path,
                              const std::optional<std::vector<ArchiveEntry>>& members) {
  const platform::FileLook look = platform::LookAt(path);
  if (!look.exists) return FoundWrong(command, "no file came out of the archive");
  if (!look.regular) {
    platform::RemoveOwnFile(path);
    platform::RemoveTreeNow(path.c_str());
    return FoundWrong(command, "not a regular file - removed");
  }
  const ArchiveEntry* member = members ? TopLevelMember(*members, command.fileName) : nullptr;
  if (member == nullptr && members) {
    // A member chosen with its folder (DOCS/READ.ME) is matched whole.
    for (const ArchiveEntry& entry : *members) {
      if (AsciiCapitals(TrimTrailingBlanks(entry.StoredName)) == AsciiCapitals(command.fileName)) member = &entry;
    }
  }
  if (member == nullptr || look.size != member->FileSize) {
    return FoundWrong(command, "size differs from the archive's");
  }
  CommandOutcome ok;
  ok.status = CommandStatus::Succeeded;
  ok.program = command.archiver == ArchiverKind::Arj ? "arj" : "unzip";
  return ok;
}

// The insert is done when the archive holds FILE_ID.DIZ at its top with the
// file's size and every other member as it was.
bool InsertConfirmed(const std::string& archivePath, const std::optional<std::vector<ArchiveEntry>>& before,
                     std::uint64_t size) {
  const auto after = MembersOf(archivePath);
  if (!after) return false;
  const ArchiveEntry* member = TopLevelMember(*after, kDescriptionFile);
  if (member == nullptr || member->FileSize != size) return false;
  return !before || SameOtherMembers(*before, *after, kDescriptionFile);
}

// Copies `from` into the private directory as exactly FILE_ID.DIZ, so that it
// goes into the archive under that name whatever its spelling here.
bool CopyIntoDirectory(const std::string& from, const std::string& to) {
  int in = 0;
  if (OpenFile(from, 0, 0, in) != 0) return false;
  std::string bytes;
  std::string piece(16384, '\0');
  for (;;) {
    const ReadOutcome read = ReadBytes(in, piece);
    if (read.bytesRead > 0) bytes.append(piece, 0, static_cast<std::size_t>(read.bytesRead));
    if (read.errorCode != 0 || read.bytesRead <= 0) break;
  }
  CloseHandle(in);
  return platform::WriteFileAt(to, bytes) == 0;
}

// ---- the three operations ------------------------------------------------------

// Runs an insert of the FILE_ID.DIZ in `directory` (local tools) or of the
// current directory, and checks it.
CommandOutcome RunInsert(const ArchiverCommand& command, const std::string& directory, std::uint64_t size) {
  const bool elsewhere = !directory.empty();
  const std::string archivePath = elsewhere ? ArchivePathFor(command.archive) : command.archive;
  const auto before = MembersOf(archivePath);
  CommandOutcome outcome =
      elsewhere ? RunCommand(command, {directory, archivePath}) : RunCommand(command);
  if (outcome.succeeded() && !InsertConfirmed(archivePath, before, size)) {
    outcome.status = CommandStatus::Failed;
    outcome.cause = std::string(kNotConfirmed);
  }
  return outcome;
}

bool FinishInsert(const ArchiverCommand& command, const CommandOutcome& outcome) {
  CloseMessage();
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return false;
  }
  AcknowledgeMessage(WithName("FILE_ID.DIZ inserted into ", command.archive, " - Any Key To Continue"));
  return true;
}

}  // namespace

std::string DosProgram(const ArchiverCommand& command) {
  if (command.archiver == ArchiverKind::Arj) return "ARJ";
  return command.operation == ArchiverOperation::Extract ? "PKUNZIP" : "PKZIP";
}

std::vector<std::string> DosArguments(const ArchiverCommand& command) {
  std::vector<std::string> args = DosOptions(command);
  args.push_back(command.archive);
  args.push_back(command.fileName);
  return args;
}

ArchiverKind ArchiverFor(std::string_view defaultExt) {
  return defaultExt == ".ARJ" ? ArchiverKind::Arj : ArchiverKind::Zip;
}

ArchiverCommand InsertCommand(ArchiverKind archiver, std::string archive) {
  return {ArchiverOperation::Insert, archiver, std::move(archive), std::string(kDescriptionFile)};
}

ArchiverCommand ExtractCommand(ArchiverKind archiver, std::string archive, std::string member) {
  return {ArchiverOperation::Extract, archiver, std::move(archive), std::move(member)};
}

ArchiverCommand DeleteCommand(ArchiverKind archiver, std::string archive) {
  return {ArchiverOperation::Delete, archiver, std::move(archive), std::string(kDescriptionFile)};
}

std::string CommandLineText(const ArchiverCommand& command) {
  std::string line = DosProgram(command);
  for (const std::string& argument : DosArguments(command)) line += " " + argument;
  return line + " > NUL";
}

std::string ExtractedFileName(std::string_view member) {
  const std::size_t cut = member.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? member : member.substr(cut + 1));
}

bool InsertIntoArchive(const std::string& archive) {
  const std::string description(kDescriptionFile);
  const ArchiverCommand command = InsertCommand(ArchiverFor(DefaultExt()), archive);
  // Never through a link, never a directory or a device: refused before
  // anything runs.
  const UserFile user = FindUserFile(description);
  if (!user.look.regular) {
    ShowFailure(command, FoundWrong(command, description + std::string(kNotRegular)));
    return false;
  }
  OpenMessage(WithName("Inserting FILE_ID.DIZ into ", archive));
  CommandOutcome outcome;
  if (RunsLocalTools(command)) {
    // From a copy in a private directory: stored as FILE_ID.DIZ whatever its
    // spelling here, and the user's file is never moved.
    int error = 0;
    auto work = platform::PrivateDir::Make(&error);
    if (!work) {
      outcome = FoundWrong(command, "no private directory under TMPDIR (error " + std::to_string(error) + ")");
    } else if (!CopyIntoDirectory(user.path, work->PathOf(description))) {
      outcome = FoundWrong(command, description + " could not be read");
    } else {
      const std::uint64_t size = platform::LookAt(work->PathOf(description)).size;
      if (size != user.look.size) {
        outcome = FoundWrong(command, description + " changed while it was read");
      } else {
        outcome = RunInsert(command, work->Path(), size);
      }
    }
  } else {
    // The member takes the file's own spelling; a file_id.diz goes in as FILE_ID.DIZ.
    const bool respelled = user.path != description && platform::MoveFileTo(user.path, description) == 0;
    if (respelled) platform::RememberMove(description, user.path);
    // Looked at again just before the archiver starts.
    const platform::FileLook now = platform::LookAt(respelled ? description : user.path);
    outcome = now.regular && now.unchangedFrom(user.look)
                  ? RunInsert(command, "", user.look.size)
                  : FoundWrong(command, description + std::string(kNotRegular));
    if (respelled) {
      platform::MoveFileTo(description, user.path);
      platform::ForgetMove(description);
    }
  }
  // The inserted file leaves the directory, unless it is read-only (DOS would
  // not delete it either) or no longer the file that went in.
  if (outcome.succeeded() && !user.look.readOnly) platform::RemoveIfSame(user.path, user.look);
  return FinishInsert(command, outcome);
}

bool InsertFromDirectory(const std::string& archive, const std::string& directory) {
  const std::string description(kDescriptionFile);
  const ArchiverCommand command = InsertCommand(ArchiverFor(DefaultExt()), archive);
  OpenMessage(WithName("Inserting FILE_ID.DIZ into ", archive));
  const platform::FileLook file = platform::LookAt(directory + "/" + description);
  // Only the local tools can be pointed at another directory.
  const CommandOutcome outcome = !RunsLocalTools(command) ? FoundWrong(command, "no local archiver for it")
                                 : file.regular           ? RunInsert(command, directory, file.size)
                                                          : FoundWrong(command, description + std::string(kNotRegular));
  return FinishInsert(command, outcome);
}

std::string ExtractIntoDirectory(const std::string& archive, const std::string& member,
                                 const std::string& directory) {
  const ArchiverCommand command = ExtractCommand(ArchiverFor(DefaultExt()), archive, member);
  const std::string archivePath = ArchivePathFor(archive);
  const auto members = MembersOf(archivePath);
  CommandOutcome outcome = RunCommand(command, {directory, archivePath});
  std::string produced;
  if (outcome.succeeded()) {
    const std::string name = platform::OnlyEntryIn(directory);
    produced = name.empty() ? std::string() : directory + "/" + name;
    outcome = produced.empty() ? FoundWrong(command, "no file came out of the archive")
                               : CheckExtracted(command, produced, members);
  }
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return {};
  }
  return produced;
}

bool ExtractFromArchive(const std::string& archive, const std::string& member) {
  const ArchiverCommand command = ExtractCommand(ArchiverFor(DefaultExt()), archive, member);
  const std::string target = ExtractedFileName(member);
  // What is there now is replaced only when it is a writable regular file.
  const UserFile older = FindUserFile(target);
  if (older.look.exists && !older.look.regular) {
    ShowFailure(command, FoundWrong(command, older.path + std::string(kNotRegular)));
    return false;
  }
  if (older.look.exists && older.look.readOnly) {
    ShowFailure(command, FoundWrong(command, older.path + std::string(kReadOnlyHere)));
    return false;
  }

  if (RunsLocalTools(command)) {
    int error = 0;
    auto work = platform::PrivateDir::Make(&error);
    if (!work) {
      ShowFailure(command, FoundWrong(command, "no private directory under TMPDIR"));
      return false;
    }
    const std::string produced = ExtractIntoDirectory(archive, member, work->Path());
    if (produced.empty()) return false;
    // Checked again just before the move: the name must hold what it held.
    const UserFile now = FindUserFile(target);
    const bool unchanged = older.look.exists ? now.look.sameFile(older.look) : !now.look.exists;
    const std::string place = older.look.exists ? older.path : ExtractedFileName(produced);
    const int moved = !unchanged               ? platform::dos::kAccessDenied
                      : older.look.exists ? platform::MoveIntoPlace(produced, place)
                                          : platform::MoveIntoFreePlace(produced, place);
    if (moved != 0) {
      ShowFailure(command, FoundWrong(command, target + " could not be replaced"));
      return false;
    }
    return true;
  }

  // Under COMSPEC or a DOS archiver the extraction writes into this
  // directory: the older file is set aside until the new one is confirmed.
  const SetAsideFile aside = SetAside(target);
  if (aside.failed) {
    ShowTimedMessage(WithName("Cannot replace ", target, " in this directory"));
    return false;
  }
  const auto members = MembersOf(archive);
  CommandOutcome outcome = RunCommand(command);
  if (outcome.succeeded()) {
    const platform::ResolvedName made = platform::ResolveFileName(target);
    outcome = made.missingError != 0 ? FoundWrong(command, "no file came out of the archive")
                                     : CheckExtracted(command, made.path, members);
  }
  if (!outcome.succeeded()) {
    PutBack(aside);
    ShowFailure(command, outcome);
    return false;
  }
  DropSetAside(aside);
  return true;
}

DeleteOutcome DeleteFromArchive(const std::string& archive) {
  OpenMessage(WithName("Deleteing FILE_ID.DIZ from ", archive, "."));
  const ArchiverCommand command = DeleteCommand(ArchiverFor(DefaultExt()), archive);
  const bool local = RunsLocalTools(command);
  const std::string archivePath = local ? ArchivePathFor(archive) : archive;
  const auto before = MembersOf(archivePath);
  CommandOutcome outcome = local ? RunCommand(command, {"", archivePath}) : RunCommand(command);
  DeleteOutcome result;
  if (outcome.succeeded()) {
    const auto after = MembersOf(archivePath);
    const bool onlyMember = before && !before->empty() && SameOtherMembers(*before, {}, kDescriptionFile);
    if (!after && onlyMember && !platform::LookAt(archivePath).exists) {
      result.archiveGone = true;
    } else if (!after || TopLevelMember(*after, kDescriptionFile) != nullptr ||
               (before && !SameOtherMembers(*before, *after, kDescriptionFile))) {
      outcome.status = CommandStatus::Failed;
      outcome.cause = std::string(kNotConfirmed);
    }
  }
  CloseMessage();
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return result;
  }
  result.deleted = true;
  return result;
}

}  // namespace blurby
