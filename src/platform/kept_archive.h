#pragma once
// The copy of an archive kept while a DOS command line (COMSPEC, or an
// upper-case PKZIP or ARJ on PATH) changes it under its own name, as that
// line is written: a whole copy of it in a private directory of the run
// beside it (never a hard link: an archiver that finds its archive linked may
// rewrite it in place, and the link would change with it), written to the
// run's record before it is made (run_record.h). When the archive is missing
// afterwards, or changed and the change not confirmed, it is put back from
// the copy; the next start does the same for a run killed meanwhile
// (run_recovery.h). Not covered: another program changing the archive while
// the line runs.
// Uses run_record.h and own_files.h.
#include <optional>
#include <string>

#include "platform/run_record.h"

namespace blurby::platform {

struct KeptArchive {
  std::string archive;  // absolute path of the archive (a link followed)
  std::string copy;     // absolute path of the copy
  RecordedFile before;  // the archive as it was when the copy was made
  std::uint64_t copyInode = 0;
};

// Keeps a copy of `archive` in `directory` (a private directory of the run on
// the same file system). Nothing when there is no archive or no copy could be
// made; `error` then holds the errno value (0: no archive).
std::optional<KeptArchive> KeepArchiveCopy(const std::string& archive, const std::string& directory, int& error);

enum class KeptArchiveEnd {
  Kept,     // the archive is as it was, or its change was confirmed
  PutBack,  // missing or changed without confirmation: the old one is back
  Lost,     // it needed putting back and could not be (the copy is spoiled or the rename failed)
};
// After the DOS line: `confirmed` says the change was checked. The copy is
// dropped in every case but Lost.
KeptArchiveEnd RestoreArchiveIfNeeded(const KeptArchive& kept, bool confirmed);
// Drops the copy (the change was confirmed): the record forgets it.
void DropArchiveCopy(const KeptArchive& kept);

}  // namespace blurby::platform
