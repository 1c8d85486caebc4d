#pragma once
// Moving a file of the current directory out of the way under a unique hidden
// name, to put it back unchanged later or drop it: the one way every workflow
// (Edit, Extract, Insert, View) sets the user's files aside. Each one set
// aside is remembered for the signal clean-up until it is back or dropped.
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
// Sets aside the entry named exactly `name` (whatever it is: viewing clears
// every spelling of a member's name out of an archiver's way).
SetAsideFile SetAsideExactly(const std::string& name);
// Renames the set-aside file back only while its name is free; it stays
// where it is otherwise. True when it is back (or nothing was set aside).
bool PutBackIfFree(const SetAsideFile& aside);
// Deletes the set-aside file (the replacement is kept).
void DropSetAside(const SetAsideFile& aside);
// Records that the file now under the real name is this run's own copy, so
// that should the run be killed, the next start may put the user's file back
// over it (platform/own_files.h).
void RecordOwnCopy(SetAsideFile& aside);

}  // namespace blurby
