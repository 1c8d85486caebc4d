#include "diz/archiver_commands.h"

#include "diz/set_aside.h"
#include "platform/dos_files.h"
#include "platform/file_moves.h"
#include "platform/signal_cleanup.h"
#include "services/delete_file.h"
#include "services/keyboard.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

std::vector<std::string> DosOptions(const ArchiverCommand& command) {
  const bool arj = command.archiver == ArchiverKind::Arj;
  switch (command.operation) {
    case ArchiverOperation::Insert: return arj ? std::vector<std::string>{"a"} : std::vector<std::string>{"-U"};
    case ArchiverOperation::Extract: return arj ? std::vector<std::string>{"e", "-i"} : std::vector<std::string>{"-e"};
    case ArchiverOperation::Delete: return arj ? std::vector<std::string>{"d", "-i"} : std::vector<std::string>{"-d"};
  }
  return {};
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void ShowFailure(const ArchiverCommand& command, const CommandOutcome& outcome) {
  ShowTimedMessage(FailureText(command, outcome));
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

BoxText FailureText(const ArchiverCommand& command, const CommandOutcome& outcome) {
  const std::string program = BaseName(outcome.program);
  switch (outcome.status) {
    case CommandStatus::NotInstalled:
      return BoxText().Name(program).Words(" not found - please install ").Name(program);
    case CommandStatus::Refused:
      return BoxText().Words("Cannot pass ").Name(outcome.refusedName).Words(" safely to ").Name(program);
    case CommandStatus::Succeeded:
    case CommandStatus::Failed:
      break;
  }
  const BoxText member = BoxText().Name(command.fileName);
  switch (command.operation) {
    case ArchiverOperation::Insert:
      return BoxText(member).Words(" not inserted into ").Name(command.archive).Words(" - file kept");
    case ArchiverOperation::Extract:
      return BoxText(member).Words(" could not be extracted from ").Name(command.archive);
    case ArchiverOperation::Delete:
      return BoxText(member).Words(" could not be deleted from ").Name(command.archive);
  }
  return {};
}

bool InsertIntoArchive(const std::string& archive) {
  const std::string description(kDescriptionFile);
  OpenMessage(WithName("Inserting FILE_ID.DIZ into ", archive));
  // The member takes the file's own spelling; a file_id.diz goes in as FILE_ID.DIZ.
  const platform::ResolvedName onDisk = platform::ResolveFileName(description);
  const bool respelled = onDisk.missingError == 0 && onDisk.path != description &&
                         platform::MoveFileTo(onDisk.path, description) == 0;
  if (respelled) platform::RememberMove(description, onDisk.path);
  const ArchiverCommand command = InsertCommand(ArchiverFor(DefaultExt()), archive);
  const CommandOutcome outcome = RunCommand(command);
  if (outcome.succeeded()) {
    DeleteFile(description);
  } else if (respelled) {
    platform::MoveFileTo(description, onDisk.path);
  }
  if (respelled) platform::ForgetMove(description);
  CloseMessage();
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return false;
  }
  AcknowledgeMessage(WithName("FILE_ID.DIZ inserted into ", archive, " - Any Key To Continue"));
  return true;
}

bool ExtractFromArchive(const std::string& archive, const std::string& member) {
  const ArchiverCommand command = ExtractCommand(ArchiverFor(DefaultExt()), archive, member);
  const std::string target = ExtractedFileName(member);
  const SetAsideFile older = SetAside(target);
  if (older.failed) {
    ShowTimedMessage(WithName("Cannot replace ", target, " in this directory"));
    return false;
  }
  CommandOutcome outcome = RunCommand(command);
  // An archiver that says yes but wrote nothing has not extracted it.
  if (outcome.succeeded() && platform::ResolveFileName(target).missingError != 0) {
    outcome.status = CommandStatus::Failed;
  }
  if (!outcome.succeeded()) {
    PutBack(older);
    ShowFailure(command, outcome);
    return false;
  }
  DropSetAside(older);
  return true;
}

bool DeleteFromArchive(const std::string& archive) {
  OpenMessage(WithName("Deleteing FILE_ID.DIZ from ", archive, "."));
  const ArchiverCommand command = DeleteCommand(ArchiverFor(DefaultExt()), archive);
  const CommandOutcome outcome = RunCommand(command);
  CloseMessage();
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return false;
  }
  return true;
}

}  // namespace blurby
