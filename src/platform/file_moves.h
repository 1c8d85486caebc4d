#pragma once
// Renames within the current directory, for setting a file aside while an
// archiver writes a file of the same name. Errors are DOS codes.
#include <optional>
#include <string>

namespace blurby::platform {

// Moves `name` to a new, unique hidden name (a dot file without extension, so
// no archive or description pattern finds it). Nothing on failure.
std::optional<std::string> MoveToHiddenName(const std::string& name);
// Renames `from` to `to`, replacing a file `to`. 0 or the DOS error code.
int MoveFileTo(const std::string& from, const std::string& to);
// Removes a file even when it is read-only (a copy the program made itself).
int RemoveOwnFile(const std::string& name);

}  // namespace blurby::platform
