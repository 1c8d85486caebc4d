#pragma once
// Moving a file of the current directory out of the way under a unique hidden
// name, to put it back unchanged later or drop it: the one way every workflow
// (Edit, Extract, Insert, View) sets the user's files aside. Each one set
// aside is remembered for the signal clean-up until it is back or dropped.
#include <string>
#include <string_view>
#include <vector>

#include "platform/own_files.h"

namespace blurby {

// A name of the current directory and the file it led to.
struct Spelling {
  std::string name;
  platform::FileLook look;
};

struct SetAsideFile {
  std::string realName;   // the name it had (as the directory spells it)
  std::string asideName;  // where it is now; empty when nothing was set aside
  bool failed = false;    // a file was there but could not be moved
  // The other spellings of the name there when it was set aside (a case
  // twin: file_id.diz beside FILE_ID.DIZ), each with its file. They are the
  // user's: putting back never removes them.
  std::vector<Spelling> untouched;
  bool holdsFile() const { return !asideName.empty(); }
};

// Sets aside the file matching `name` (case-insensitively) in the current
// directory. No such file: holdsFile() is false and failed is false.
SetAsideFile SetAside(std::string_view name);
// Removes what the archiver or the program made under the name meanwhile, in
// whichever letter case (a file matching the name that was not there, that
// name with that file, when it was set aside), and renames the set-aside file
// back. True when it is back (or nothing was set aside).
bool PutBack(const SetAsideFile& aside);
// Sets aside every file matching `name` in any letter case, each exactly as
// it is spelled, so that an archiver working in this directory can neither
// write into one nor replace one. `failed`: one could not be moved (those
// already moved are back then and nothing is returned).
std::vector<SetAsideFile> SetAsideEverySpelling(std::string_view name, bool& failed);
// Puts back what SetAsideEverySpelling set aside (the last one first).
void PutBackAll(const std::vector<SetAsideFile>& files);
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
