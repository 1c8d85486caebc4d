#pragma once
// `blurby --insert FILE ARCHIVE...` and `blurby --delete ARCHIVE...`: FILE
// put into each archive as its top-level FILE_ID.DIZ (replacing one there in
// any letter case; FILE itself stays), or FILE_ID.DIZ taken out of each, with
// every guarantee of the screen's workflows. ZIP and ARJ archives change
// through zip and arj as the workflows change them (diz/archive_change.h), 7z
// archives through 7zz (batch/seven_zip_change.h): in one step, checked by
// our reader before the new archive takes the old one's place; a read-only
// archive, or one in a read-only directory, is left alone.
//
// One line per archive, in the order given: on standard output when it was
// done ("NAME: FILE_ID.DIZ inserted", "NAME: FILE_ID.DIZ deleted",
// "NAME: no FILE_ID.DIZ to delete"), on standard error when not
// ("blurby: NAME: not changed - WHY"); the rest go on after a failure.
// Ctrl+C stops the run once the archive in hand is done; a line on standard
// error says how many were left.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diz/archiver_commands.h"

namespace blurby {

struct BatchChange {
  ArchiverOperation operation = ArchiverOperation::Insert;  // Insert or Delete
  std::string file;                   // Insert: the description file to put in
  std::vector<std::string> archives;  // paths, as given
};

// Exit statuses.
inline constexpr int kBatchAllDone = 0;
inline constexpr int kBatchNotAllDone = 1;  // one or more were not changed, or the run was stopped
inline constexpr int kBatchUsage = 2;

int RunBatchChange(const BatchChange& change, std::FILE* out, std::FILE* err);

// The command line's arguments (without the program's name) when they ask
// for --insert or --delete: runs it and returns the exit status (2 and a
// line on `err` for a usage mistake). Nothing for any other command line.
std::optional<int> RunBatchChangeCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err);

}  // namespace blurby
