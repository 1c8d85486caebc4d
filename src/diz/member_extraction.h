#pragma once
// Extracting one member of an archive. With the local tools it comes out in
// a private directory and is moved into place only once it is complete and
// checked: a regular file with the member's size and CRC-32. Under COMSPEC
// or a DOS archiver the command line writes into the current directory as it
// stands; the older file is set aside until the new one is checked.
//
// Who shows what: nothing on success, an error box that waits for a key on
// failure.
#include <string>

#include "diz/archiver_commands.h"

namespace blurby {

// Extracts `member` into the current directory (path part dropped), replacing
// a writable file of that name in any spelling, at its spelling, once the new
// copy is complete; a new file is spelt as the archive spells the member,
// but for FILE_ID.DIZ, always in capitals; a read-only
// file, anything but a regular file there, or a read-only directory is
// refused before anything runs. On failure the older file is unchanged and
// nothing is left behind. True when the extracted file is confirmed.
bool ExtractFromArchive(const std::string& archive, const std::string& member, ArchiverWay way);
// Extracts `member` into `directory` (a private directory; local tools
// only). The path of the confirmed file, or "" after the failure box.
std::string ExtractIntoDirectory(const std::string& archive, const std::string& member,
                                 const std::string& directory);

}  // namespace blurby
