#include "diz/archive_change.h"

#include <cerrno>
#include <vector>

#include "archives/archive_members.h"
#include "diz/failure_text.h"
#include "diz/run_command.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_swap.h"
#include "platform/file_write.h"
#include "platform/kept_archive.h"
#include "platform/looked_at_file.h"
#include "platform/path_parts.h"
#include "platform/private_dir.h"
#include "platform/signal_cleanup.h"
#include "services/binary_file.h"
#include "services/crc32.h"
#include "shell/archive_damage.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

constexpr std::string_view kNotConfirmed = "not confirmed in the archive";
constexpr std::string_view kNotConfirmedPutBack = "not confirmed - archive put back";
constexpr std::string_view kMoved = "the archive changed meanwhile - it is left as it is";
constexpr std::string_view kNotRegular = " is not a regular file";

using platform::BaseNameOf;
using platform::DirectoryOf;

// The archive's real file: a symbolic link is changed at its target.
std::string TargetOf(const std::string& archive) { return platform::AbsoluteRealPath(archive); }

// All of a file's bytes; false when it cannot be read to its end.
bool ReadWhole(const std::string& path, std::string& bytes) {
  int in = 0;
  if (OpenFile(path, 0, 0, in) != 0) return false;
  bytes.clear();
  std::string piece(16384, '\0');
  bool whole = false;
  for (;;) {
    const ReadOutcome read = ReadBytes(in, piece);
    if (read.bytesRead > 0) bytes.append(piece, 0, static_cast<std::size_t>(read.bytesRead));
    if (read.errorCode != 0 && read.errorCode != -1) break;
    if (read.bytesRead <= 0 || read.errorCode == -1) {
      whole = true;
      break;
    }
  }
  CloseHandle(in);
  return whole;
}

// What went into the archive: the size and CRC-32 its member must have.
struct PutIn {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// The new archive holds what was asked and every other member as it was.
bool Confirmed(const ArchiverCommand& command, const std::vector<ArchiveEntry>& before, const std::string& path,
               const PutIn& inserted) {
  const auto after = ReadAllMembers(path);
  if (!after) return false;
  int named = 0;
  for (const ArchiveEntry& entry : *after) {
    if (TopLevelMember({entry}, kDescriptionFile) != nullptr) ++named;
  }
  const ArchiveEntry* member = TopLevelMember(*after, kDescriptionFile);
  if (command.operation == ArchiverOperation::Insert) {
    if (member == nullptr || named != 1 || member->FileSize != inserted.size || member->Crc != inserted.crc) {
      return false;
    }
  } else if (member != nullptr) {
    return false;
  }
  return SameOtherMembers(before, *after, kDescriptionFile);
}

// The archive held FILE_ID.DIZ and nothing else.
bool OnlyTheDescription(const std::vector<ArchiveEntry>& before) {
  return !before.empty() && SameOtherMembers(before, {}, kDescriptionFile);
}

ChangeOutcome Failure(const ArchiverCommand& command, std::string cause, bool moved = false) {
  ChangeOutcome result;
  result.outcome = FoundWrong(command, std::move(cause));
  result.archiveMoved = moved;
  return result;
}

bool NoRoom(int dosError) { return dosError == platform::dos::kDiskFull; }

// As a DOS command line: run as written, on the user's names in the current
// directory. The one place that line runs for a change of an archive.
CommandOutcome RunDosLine(const ArchiverCommand& command) { return RunCommand(command, ArchiverWay::DosLine); }

// With the local tools, in a private directory beside the archive; the new
// archive comes in only checked, and only over the archive that was read.
ChangeOutcome ChangeWithLocalTools(const ArchiverCommand& command, const std::string& sourceDirectory,
                                   const std::string& target, const platform::FileLook& look,
                                   const std::vector<ArchiveEntry>& before, const PutIn& inserted) {
  const bool insert = command.operation == ArchiverOperation::Insert;
  const std::string directory = DirectoryOf(target);
  int error = 0;
  auto work = platform::PrivateDir::MakeIn(directory, &error);
  if (!work) {
    return Failure(command, NoRoom(error) ? "no room for a private directory beside the archive"
                                          : "no private directory beside the archive (error " +
                                                std::to_string(error) + ")");
  }
  const auto ownership = platform::OwnershipOf(target);
  const std::string fresh = work->PathOf(BaseNameOf(target));
  RunPlace place;
  place.workingDirectory = insert ? sourceDirectory : work->Path();
  if (command.archiver == ArchiverKind::Arj) {
    // arj changes an archive where it lies: give it a link of its own.
    if (look.exists) {
      const int linked = platform::LinkOrCopy(target, fresh);
      if (linked != 0) {
        return Failure(command, linked == ENOSPC || linked == EDQUOT
                                    ? "no room for a private copy in " + directory
                                    : "no private copy of the archive could be made");
      }
    }
    place.archivePath = fresh;
  } else {
    place.archivePath = target;
    place.outputPath = fresh;
    place.tempDirectory = work->Path();
  }
  ChangeOutcome result;
  result.outcome = RunCommand(command, ArchiverWay::LocalTools, place);
  if (!result.outcome.succeeded()) return result;

  if (!insert && command.archiver == ArchiverKind::Arj && !platform::LookAt(fresh).exists) {
    // arj removes an archive it has emptied; the user's goes only when that
    // was right, and only while it is still the one that was read.
    if (!OnlyTheDescription(before)) return Failure(command, std::string(kNotConfirmed));
    if (platform::RemoveIfSame(target, look) != 0) return Failure(command, std::string(kMoved), true);
    result.archiveGone = true;
    return result;
  }
  if (!Confirmed(command, before, fresh, inserted)) return Failure(command, std::string(kNotConfirmed));
  if (ownership) platform::GiveOwnership(fresh, *ownership);
  const platform::SwapResult swap = platform::SwapIntoPlace(fresh, target, look);
  switch (swap.end) {
    case platform::SwapEnd::Swapped: return result;
    case platform::SwapEnd::TargetMoved: return Failure(command, std::string(kMoved), true);
    case platform::SwapEnd::Failed: break;
  }
  return Failure(command, "the new archive could not be put in place (error " + std::to_string(swap.error) + ")");
}

}  // namespace

ArchiverWay WorkflowWay(std::initializer_list<ArchiverOperation> operations) {
  return WayFor(ArchiverFor(DefaultExt()), operations);
}

std::optional<std::string> WhyNotChangeable(const std::string& archive) {
  const std::string target = TargetOf(archive);
  const platform::FileLook look = platform::LookAt(target);
  if (look.exists && !look.regular) return "the archive" + std::string(kNotRegular);
  if (look.exists && look.readOnly) return std::string("the archive is read-only");
  const std::string directory = DirectoryOf(target);
  const platform::FileLook place = platform::LookAt(directory);
  if (place.exists && place.readOnly) {
    const bool here = platform::AbsoluteRealPath(".") == platform::AbsoluteRealPath(directory);
    return here ? std::string("this directory is read-only") : std::string("the archive's directory is read-only");
  }
  return std::nullopt;
}

platform::FileLook LookAtArchive(const std::string& archive) {
  return platform::LookAt(TargetOf(archive));
}

namespace {

// The change itself. `given`: for an insert, the size and CRC-32 of the bytes
// that go in, taken from the very file checked; nothing: read from the file
// to insert.
ChangeOutcome ChangeArchiveWith(const ArchiverCommand& command, ArchiverWay way, const std::string& sourceDirectory,
                                const std::optional<platform::FileLook>& expected,
                                const std::optional<PutIn>& given) {
  const std::string target = TargetOf(command.archive);
  const platform::FileLook look = platform::LookAt(target);
  if (expected && !(look.unchangedFrom(*expected) || (!look.exists && !expected->exists))) {
    return Failure(command, std::string(kMoved), true);
  }
  if (auto why = WhyNotChangeable(command.archive)) return Failure(command, *why);
  const bool insert = command.operation == ArchiverOperation::Insert;
  const std::optional<std::vector<ArchiveEntry>> before =
      look.exists ? ReadAllMembers(target) : std::optional<std::vector<ArchiveEntry>>(std::vector<ArchiveEntry>{});
  if (!before) return Failure(command, "the archive cannot be read whole - it is left as it is");

  PutIn inserted;
  if (given) {
    inserted = *given;
  } else if (insert) {
    const std::string file = sourceDirectory.empty() ? platform::ResolveFileName(kDescriptionFile).path
                                                     : sourceDirectory + "/" + std::string(kDescriptionFile);
    std::string bytes;
    if (!ReadWhole(file, bytes)) return Failure(command, std::string(kDescriptionFile) + " could not be read");
    inserted = {bytes.size(), Crc32(bytes)};
  }
  // A workflow working in this directory whose DOS archiver for this step
  // is missing still changes the archive in one step with the local tool.
  if (way == ArchiverWay::LocalTools || !RunsDosCommandLine(command)) {
    return ChangeWithLocalTools(command, sourceDirectory, target, look, *before, inserted);
  }

  // The line changes the archive under its own name: the archive as it was
  // is kept at hand beside it first (recorded, so that the next start puts
  // it back should the run be killed meanwhile), and comes back when the
  // line leaves it missing or changed without our reader's confirmation.
  std::optional<platform::PrivateDir> work;
  std::optional<platform::KeptArchive> kept;
  if (look.exists) {
    int error = 0;
    work = platform::PrivateDir::MakeIn(DirectoryOf(target), &error);
    if (!work) {
      return Failure(command, NoRoom(error) ? "no room for a private directory beside the archive"
                                            : "no private directory beside the archive (error " +
                                                  std::to_string(error) + ")");
    }
    int copyError = 0;
    kept = platform::KeepArchiveCopy(target, work->Path(), copyError);
    if (!kept) {
      return Failure(command, copyError == ENOSPC || copyError == EDQUOT
                                  ? "no room for a private copy in " + DirectoryOf(target)
                                  : "no private copy of the archive could be made");
    }
  }
  ChangeOutcome result;
  result.outcome = RunDosLine(command);
  bool confirmed = false;
  if (result.outcome.succeeded()) {
    result.archiveGone = !insert && !platform::LookAt(target).exists && OnlyTheDescription(*before);
    confirmed = result.archiveGone || Confirmed(command, *before, target, inserted);
  }
  // Settled before the workflow removes anything of the user's.
  const platform::KeptArchiveEnd end =
      kept ? platform::RestoreArchiveIfNeeded(*kept, confirmed) : platform::KeptArchiveEnd::Kept;
  if (end == platform::KeptArchiveEnd::Lost) {
    return Failure(command, "the archive changed and could not be put back as it was");
  }
  if (!result.outcome.succeeded() || confirmed) return result;
  result.archiveGone = false;
  return Failure(command, end == platform::KeptArchiveEnd::PutBack ? std::string(kNotConfirmedPutBack)
                                                                    : std::string(kNotConfirmed));
}

}  // namespace

ChangeOutcome ChangeArchive(const ArchiverCommand& command, ArchiverWay way, const std::string& sourceDirectory,
                            const std::optional<platform::FileLook>& expected) {
  return ChangeArchiveWith(command, way, sourceDirectory, expected, std::nullopt);
}

// ---- the workflows' uses -------------------------------------------------------

namespace {

bool FinishInsert(const ArchiverCommand& command, const CommandOutcome& outcome) {
  CloseMessage();
  if (!outcome.succeeded()) {
    ShowFailure(command, outcome);
    return false;
  }
  AcknowledgeMessage(WithName("FILE_ID.DIZ inserted into ", command.archive, " - Any Key To Continue"));
  return true;
}

// Where the private copy of the file to insert goes, and why it could not.
std::string PrivateCopyProblem(int dosError) {
  if (NoRoom(dosError)) return "no room for a private copy in " + platform::PrivateDirBase();
  return "no private copy in " + platform::PrivateDirBase() + " (error " + std::to_string(dosError) + ")";
}

}  // namespace

bool InsertIntoArchive(const std::string& archive, ArchiverWay way) {
  const std::string description(kDescriptionFile);
  const ArchiverCommand command = InsertCommand(ArchiverFor(DefaultExt()), archive);
  // Never through a link, never a directory or a device: refused before
  // anything runs.
  const platform::ResolvedName resolved = platform::ResolveFileName(description);
  const std::string userPath = resolved.missingError == 0 ? resolved.path : std::string();
  const platform::FileLook user = platform::LookAt(userPath);
  if (!user.regular) {
    ShowFailure(command, FoundWrong(command, description + std::string(kNotRegular)));
    return false;
  }
  if (auto why = WhyNotChangeable(archive)) {
    ShowFailure(command, FoundWrong(command, *why));
    return false;
  }
  // The archiver could drop the members past a break in the directory.
  if (const auto damage = FindDamage(archive)) {
    AcknowledgeFailure(DamagedText(archive, *damage));
    return false;
  }
  // The file is opened once, as the file just looked at, and read from that
  // descriptor: a name swapped for a link meanwhile (in a directory others
  // may write) gives nothing, and what goes in and is checked in the archive
  // are these bytes.
  const platform::LookedAtBytes taken = platform::ReadLookedAtFile(userPath, user);
  switch (taken.end) {
    case platform::LookedAtRead::Read: break;
    case platform::LookedAtRead::NotTheFile:
      ShowFailure(command, FoundWrong(command, description + std::string(kNotRegular)));
      return false;
    case platform::LookedAtRead::Changed:
      ShowFailure(command, FoundWrong(command, description + " changed while it was read"));
      return false;
    case platform::LookedAtRead::Unreadable:
      ShowFailure(command, FoundWrong(command, description + " could not be read"));
      return false;
  }
  const PutIn inserted{taken.bytes.size(), Crc32(taken.bytes)};
  OpenMessage(WithName("Inserting FILE_ID.DIZ into ", archive));
  ChangeOutcome change;
  if (way == ArchiverWay::LocalTools) {
    // From a copy in a private directory: stored as FILE_ID.DIZ whatever its
    // spelling here, and the user's file is never moved.
    int error = 0;
    auto work = platform::PrivateDir::Make(&error);
    if (!work) {
      change.outcome = FoundWrong(command, PrivateCopyProblem(error));
    } else if (const int written = platform::WriteFileAt(work->PathOf(description), taken.bytes); written != 0) {
      change.outcome = FoundWrong(command, PrivateCopyProblem(written));
    } else {
      change = ChangeArchiveWith(command, way, work->Path(), std::nullopt, inserted);
    }
  } else {
    // The member takes the file's own spelling; a file_id.diz goes in as FILE_ID.DIZ.
    const bool respelled = userPath != description && platform::MoveFileTo(userPath, description) == 0;
    if (respelled) platform::RememberMove(description, userPath);
    // Looked at again just before the archiver starts. The line reads the
    // name; the archive is confirmed to hold the bytes read above.
    const platform::FileLook now = platform::LookAt(respelled ? description : userPath);
    change = now.regular && now.unchangedFrom(user)
                 ? ChangeArchiveWith(command, way, "", std::nullopt, inserted)
                 : ChangeOutcome{FoundWrong(command, description + std::string(kNotRegular)), false, false};
    if (respelled) {
      platform::MoveFileTo(description, userPath);
      platform::ForgetMove(description);
    }
  }
  // The inserted file leaves the directory once the archive holds it,
  // unless it is read-only (DOS would not delete it either) or no longer the
  // file that went in.
  if (change.outcome.succeeded() && !user.readOnly) platform::RemoveIfSame(userPath, user);
  return FinishInsert(command, change.outcome);
}

ChangeOutcome InsertFromDirectory(const std::string& archive, const std::string& directory, ArchiverWay way,
                                  const std::optional<platform::FileLook>& expected) {
  const std::string description(kDescriptionFile);
  const ArchiverCommand command = InsertCommand(ArchiverFor(DefaultExt()), archive);
  OpenMessage(WithName("Inserting FILE_ID.DIZ into ", archive));
  const platform::FileLook file = platform::LookAt(directory + "/" + description);
  // Only the local tools can be pointed at another directory.
  ChangeOutcome change;
  if (way != ArchiverWay::LocalTools) {
    change.outcome = FoundWrong(command, "no local archiver for it");
  } else if (!file.regular) {
    change.outcome = FoundWrong(command, description + std::string(kNotRegular));
  } else {
    change = ChangeArchive(command, way, directory, expected);
  }
  if (change.archiveMoved) {
    CloseMessage();  // the caller says what became of the text
    return change;
  }
  FinishInsert(command, change.outcome);
  return change;
}

DeleteOutcome DeleteFromArchive(const std::string& archive, ArchiverWay way) {
  const ArchiverCommand command = DeleteCommand(ArchiverFor(DefaultExt()), archive);
  if (auto why = WhyNotChangeable(archive)) {
    ShowFailure(command, FoundWrong(command, *why));
    return {};
  }
  OpenMessage(WithName("Deleteing FILE_ID.DIZ from ", archive, "."));
  const ChangeOutcome change = ChangeArchive(command, way, "");
  CloseMessage();
  if (!change.outcome.succeeded()) {
    ShowFailure(command, change.outcome);
    return {};
  }
  return {true, change.archiveGone};
}

}  // namespace blurby
