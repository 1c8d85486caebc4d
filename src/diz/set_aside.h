#pragma once
// Moving a file of the current directory out of the way under a unique hidden
// name, to put it back unchanged later or drop it.
#include <string>
#include <string_view>

namespace blurby {

struct SetAsideFile {
  std::string realName;   // the name it had (as the directory spells it)
  std::string asideName;  // where it is now; empty when nothing was set aside
  bool failed = false;    // a file was there but could not be moved
  bool holdsFile() const { return !asideName.empty(); }
};

// Sets aside the file matching `name` (case-insensitively) in the current
// directory. No such file: holdsFile() is false and failed is false.
SetAsideFile SetAside(std::string_view name);
// Removes whatever now matches the original name (case-insensitively) and
// renames the set-aside file back. True when it is back (or nothing was set
// aside).
bool PutBack(const SetAsideFile& aside);
// Deletes the set-aside file (the replacement is kept).
void DropSetAside(const SetAsideFile& aside);
// Records that the file now under the real name is this run's own copy, so
// that should the run be killed, the next start may put the user's file back
// over it (platform/file_moves.h).
void RecordOwnCopy(SetAsideFile& aside);

}  // namespace blurby
