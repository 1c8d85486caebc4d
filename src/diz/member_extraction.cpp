#include "diz/member_extraction.h"

#include <optional>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/archive_members.h"
#include "diz/failure_text.h"
#include "diz/run_command.h"
#include "diz/set_aside.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/tree_removal.h"
#include "services/ascii_text.h"
#include "services/binary_file.h"
#include "services/crc32.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

constexpr std::string_view kReadOnlyHere = " here is read-only";
constexpr std::string_view kNotRegular = " is not a regular file";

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

// The CRC-32 of a whole file; nothing when it cannot be read to its end.
std::optional<std::uint32_t> CrcOfFile(const std::string& path) {
  int in = 0;
  if (OpenFile(path, 0, 0, in) != 0) return std::nullopt;
  std::uint32_t crc = 0;
  std::string piece(65536, '\0');
  std::optional<std::uint32_t> result;
  for (;;) {
    const ReadOutcome read = ReadBytes(in, piece);
    if (read.bytesRead > 0) crc = Crc32(std::string_view(piece.data(), static_cast<std::size_t>(read.bytesRead)), crc);
    if (read.errorCode != 0 && read.errorCode != -1) break;
    if (read.bytesRead <= 0 || read.errorCode == -1) {
      result = crc;
      break;
    }
  }
  CloseHandle(in);
  return result;
}

// An extracted file is what the archive holds: a regular file of the
// member's size and CRC-32. Anything else is removed (never followed) and
// named as the cause.
CommandOutcome CheckExtracted(const ArchiverCommand& command, const std::string& path,
                              const std::optional<std::vector<ArchiveEntry>>& members) {
  const platform::FileLook look = platform::LookAt(path);
  if (!look.exists) return FoundWrong(command, "no file came out of the archive");
  if (!look.regular) {
    platform::RemoveOwnFile(path);
    platform::RemoveTreeNow(path.c_str());
    return FoundWrong(command, "not a regular file - removed");
  }
  if (!members) return FoundWrong(command, "the archive cannot be read whole");
  const ArchiveEntry* member = TopLevelMember(*members, command.fileName);
  if (member == nullptr) {
    // A member chosen with its folder (DOCS/READ.ME) is matched whole.
    for (const ArchiveEntry& entry : *members) {
      if (AsciiCapitals(TrimTrailingBlanks(entry.StoredName)) == AsciiCapitals(command.fileName)) member = &entry;
    }
  }
  if (member == nullptr || look.size != member->FileSize) {
    return FoundWrong(command, "size differs from the archive's");
  }
  if (CrcOfFile(path) != member->Crc) return FoundWrong(command, "its CRC-32 is not the archive's");
  CommandOutcome ok;
  ok.status = CommandStatus::Succeeded;
  ok.program = command.archiver == ArchiverKind::Arj ? "arj" : "unzip";
  return ok;
}

// The members an extraction is checked against: the whole directory, or,
// of an archive whose directory breaks off, the members before the break
// (a rescue of what can be read; the member must be among them).
struct CheckedMembers {
  std::optional<std::vector<ArchiveEntry>> members;
  bool damaged = false;
};
CheckedMembers MembersToCheck(const std::string& archive) {
  if (auto whole = ReadAllMembers(archive)) return {std::move(whole), false};
  ArchiveReader reader;
  ArchiveListing listing = ListArchiveEntries(reader, archive);
  if (listing.result.end == ListingEnd::Damaged) return {std::move(listing.entries), true};
  return {};
}

// An archiver that unpacked a member of a damaged archive and then failed
// on the damage (arj: "unexpected end of file"): its failure alone is no
// reason to throw away a file the check will find whole.
bool RescueAfterFailure(const CheckedMembers& checked, const CommandOutcome& outcome) {
  return checked.damaged && outcome.status == CommandStatus::Failed && outcome.cause.empty();
}

// The name a newly extracted file takes here: FILE_ID.DIZ in capitals, any
// other member as the archiver spelt it (`made`).
std::string NewFileName(const std::string& target, const std::string& made) {
  if (AsciiCapitals(target) == kDescriptionFile) return std::string(kDescriptionFile);
  return ExtractedFileName(made);
}

bool DirectoryHereReadOnly() {
  const platform::FileLook here = platform::LookAt(".");
  return here.exists && here.readOnly;
}

}  // namespace

std::string ExtractIntoDirectory(const std::string& archive, const std::string& member,
                                 const std::string& directory) {
  const ArchiverCommand command = ExtractCommand(ArchiverFor(DefaultExt()), archive, member);
  const std::string archivePath = platform::AbsoluteRealPath(archive);
  const CheckedMembers checked = MembersToCheck(archivePath);
  // However small the archive says it is, it may not fill the disk.
  RunPlace place{directory, archivePath, {}, {}, kMaxDescriptionBytes};
  CommandOutcome outcome = RunCommand(command, ArchiverWay::LocalTools, place);
  std::string produced;
  const std::string name = platform::OnlyEntryOfPrivateDir(directory);
  if (outcome.succeeded() || (RescueAfterFailure(checked, outcome) && !name.empty())) {
    produced = name.empty() ? std::string() : directory + "/" + name;
    const CommandOutcome check = produced.empty() ? FoundWrong(command, "no file came out of the archive")
                                                  : CheckExtracted(command, produced, checked.members);
    // A rescue that fails its check is the archiver's failure, in its words.
    if (outcome.succeeded() || check.succeeded()) outcome = check;
  }
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return {};
  }
  return produced;
}

bool ExtractFromArchive(const std::string& archive, const std::string& member, ArchiverWay way) {
  const ArchiverCommand command = ExtractCommand(ArchiverFor(DefaultExt()), archive, member);
  const std::string target = ExtractedFileName(member);
  // What is there now is replaced only when it is a writable regular file
  // in a writable directory.
  const UserFile older = FindUserFile(target);
  if (older.look.exists && !older.look.regular) {
    ShowFailure(command, FoundWrong(command, older.path + std::string(kNotRegular)));
    return false;
  }
  if (older.look.exists && older.look.readOnly) {
    ShowFailure(command, FoundWrong(command, older.path + std::string(kReadOnlyHere)));
    return false;
  }
  if (DirectoryHereReadOnly()) {
    ShowFailure(command, FoundWrong(command, "this directory is read-only"));
    return false;
  }

  if (way == ArchiverWay::LocalTools) {
    int error = 0;
    auto work = platform::PrivateDir::Make(&error);
    if (!work) {
      ShowFailure(command, FoundWrong(command, error == platform::dos::kDiskFull
                                                   ? "no room for a private copy in " + platform::PrivateDirBase()
                                                   : std::string("no private directory under TMPDIR")));
      return false;
    }
    const std::string produced = ExtractIntoDirectory(archive, member, work->Path());
    if (produced.empty()) return false;
    // Checked again just before the move: the name must hold what it held.
    const UserFile now = FindUserFile(target);
    const bool unchanged = older.look.exists ? now.look.sameFile(older.look) : !now.look.exists;
    // A file there keeps its spelling; a new one the archive's, but for
    // FILE_ID.DIZ, which comes out in capitals however the archive spells it.
    const std::string place = older.look.exists ? older.path : NewFileName(target, produced);
    const int moved = !unchanged          ? platform::dos::kAccessDenied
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
    AcknowledgeFailure(WithName("Cannot replace ", target, " in this directory"));
    return false;
  }
  const auto members = MembersToCheck(archive).members;
  CommandOutcome outcome = RunCommand(command, way);
  if (outcome.succeeded()) {
    const platform::ResolvedName made = platform::ResolveFileName(target);
    outcome = made.missingError != 0 ? FoundWrong(command, "no file came out of the archive")
                                     : CheckExtracted(command, made.path, members);
  }
  if (!outcome.succeeded()) {
    if (!aside.holdsFile()) {
      // Nothing of the user's had the name: what the archiver left there
      // failed the check and goes.
      const platform::ResolvedName made = platform::ResolveFileName(target);
      if (made.missingError == 0 && platform::LookAt(made.path).regular) platform::RemoveOwnFile(made.path);
    }
    PutBack(aside);
    ShowFailure(command, outcome);
    return false;
  }
  if (!aside.holdsFile()) {
    // Nothing of the user's had the name: spelt as with the local tools.
    const platform::ResolvedName made = platform::ResolveFileName(target);
    const std::string wanted = made.missingError == 0 ? NewFileName(target, made.path) : std::string();
    if (!wanted.empty() && wanted != made.path) platform::MoveIntoFreePlace(made.path, wanted);
  }
  DropSetAside(aside);
  return true;
}

}  // namespace blurby
