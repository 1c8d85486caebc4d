#pragma once
// Putting FILE_ID.DIZ into a 7z archive or taking it out, in one step, as
// the ZIP and ARJ workflows change theirs (diz/archive_change.h): 7zz works
// on a hard link of the archive (a copy where links cannot be made) in a
// private directory of the run beside it, and writes its new archive there
// (7zz never writes over the archive it reads: it makes a new one and
// renames it over its own name, which is the link). libarchive then reads the
// new archive whole: the inserted member with the file's size and CRC-32, the
// deleted one gone, every other member with the name, size, time and CRC-32
// of its data that it had. Only then is it exchanged into place
// (platform/file_swap.h), and only over the archive that was read, keeping
// its mode, owner and group. Stopped anywhere, the archive at its name is the
// old one or the checked new one. Shows nothing.
#include <optional>
#include <string>

#include "diz/archiver_commands.h"
#include "platform/own_files.h"

namespace blurby {

struct SevenZipChange {
  bool done = false;
  bool nothingToDo = false;  // done: a delete from an archive without FILE_ID.DIZ
  std::string why;  // not done: why, in the user's words
  bool archiveMoved = false;  // the archive was not the one expected: nothing was changed
};

// Runs `operation` (Insert or Delete) on the 7z archive `archive`. For an
// insert, `sourceDirectory` holds the FILE_ID.DIZ to put in. `expected`: the
// archive as the caller looked at it (nothing: as it is now). Deleting from
// an archive without FILE_ID.DIZ changes nothing and is done.
SevenZipChange ChangeSevenZip(ArchiverOperation operation, const std::string& archive,
                              const std::string& sourceDirectory,
                              const std::optional<platform::FileLook>& expected = std::nullopt);

}  // namespace blurby
