#pragma once
// Changing an archive: the one operation every workflow that inserts or
// deletes FILE_ID.DIZ uses (Insert, Create's insert, Edit, Delete).
//
// With the local tools the archiver never writes the user's archive. It
// works in a private directory of the run beside the archive (the same file
// system): zip reads the archive and writes a new one there (`--out`, its
// temporary file there too); arj changes a hard link of the archive made
// there (a copy where links cannot be made), so whatever it leaves stays
// there. Our reader then checks the new archive's bytes: the inserted member
// with the size and CRC-32 of the file put in, the deleted one gone, every
// other member with the name, size, CRC-32 and date it had; an archive it
// cannot read whole is no success. Only then is the new archive put at the
// archive's name in one step (platform/file_swap.h), and only when the
// archive there is still the one that was read; it keeps the old mode, owner
// and group. Stopped anywhere, the archive at its name is the old one or the
// checked new one; what is left is inside the run's directory, which the
// next start removes. A symbolic link is changed at its target; other hard
// links of the archive keep the old content.
//
// As DOS command lines (COMSPEC, PKZIP or ARJ on PATH) the command runs on
// the user's names in the current directory, as written, and is checked the
// same way afterwards.
//
// An archive without the owner's write permission, or in a directory
// without it, is refused before anything runs, also for root.
//
// An archive whose directory breaks off is refused by InsertIntoArchive
// before anything runs (Edit and Delete refuse it when they pick it).
//
// Who shows what: InsertIntoArchive and InsertFromDirectory show their
// progress box and their result box (or, on failure, an error box that
// waits for a key); DeleteFromArchive shows its progress box (and the error
// box on failure; the caller shows the success box).
#include <initializer_list>
#include <optional>
#include <string>

#include "diz/archiver_commands.h"
#include "platform/own_files.h"

namespace blurby {

// The way the workflow now starting runs its commands, with the archiver of
// the default extension, for the operations it will do.
ArchiverWay WorkflowWay(std::initializer_list<ArchiverOperation> operations);

// Why `archive` cannot be changed here (read-only, in a read-only
// directory, not a regular file), in the user's words; nothing when it can.
std::optional<std::string> WhyNotChangeable(const std::string& archive);

// What the archive is now, as a workflow that will change it later takes
// note of it (its real file, a link followed).
platform::FileLook LookAtArchive(const std::string& archive);

struct ChangeOutcome {
  CommandOutcome outcome;
  bool archiveGone = false;     // a delete emptied the archive, which was then removed
  bool archiveMoved = false;    // the archive was not the one expected: nothing was changed
};

// Runs `command` (Insert or Delete) as one change of the archive, the way
// given. For an insert with the local tools `sourceDirectory` holds the
// FILE_ID.DIZ to put in; as a DOS line it is the current directory's.
// `expected`: the archive as the workflow read it (nothing: as it is now).
// Shows nothing.
ChangeOutcome ChangeArchive(const ArchiverCommand& command, ArchiverWay way, const std::string& sourceDirectory,
                            const std::optional<platform::FileLook>& expected = std::nullopt);

// Adds FILE_ID.DIZ of the current directory to the archive (replacing a
// member of that name in any case) and deletes the file, unless it is
// read-only; on failure the file stays. Anything but a regular file is
// refused before anything runs. True when the insert is confirmed.
bool InsertIntoArchive(const std::string& archive, ArchiverWay way);
// The same for the FILE_ID.DIZ in `directory` (a private directory), which
// stays; the current directory is not touched. Local tools only.
ChangeOutcome InsertFromDirectory(const std::string& archive, const std::string& directory, ArchiverWay way,
                                  const std::optional<platform::FileLook>& expected = std::nullopt);

struct DeleteOutcome {
  bool deleted = false;
  bool archiveGone = false;  // the archive held nothing else and was removed
};
// Removes FILE_ID.DIZ (in any case) from the archive.
DeleteOutcome DeleteFromArchive(const std::string& archive, ArchiverWay way);

}  // namespace blurby
