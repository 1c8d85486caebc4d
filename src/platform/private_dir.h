#pragma once
// A private temporary directory of this run: where a member is extracted for
// viewing and a description is edited, so that the user's directory never
// sees half-made files. It is made under TMPDIR (or /tmp) with mode 0700 and
// named "blurby-<pid>-XXXXXX" (the process id says which run owns it), and
// holds the run's mark. It is written to the run's record before it is made
// (run_record.h), so that start-up removes the directories of runs that are
// no longer alive (after a SIGKILL or a power cut), and only those, without
// touching those of a run still going. The owner removes it, with all it
// holds, when it goes out of scope; a fatal signal removes it too
// (signal_cleanup.h, through tree_removal.h).
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_record.h"
#include "platform/tree_removal.h"

namespace blurby::platform {

class PrivateDir {
 public:
  // A new directory; nothing when none can be made (TMPDIR missing, full or
  // read-only). `error` then holds the DOS error code.
  static std::optional<PrivateDir> Make(int* error = nullptr);
  // A new directory inside `parent` (beside a file there, on its file
  // system), named ".blurby-<pid>-XXXXXX": hidden, and recorded like the
  // others, so that start-up finds it wherever it is.
  static std::optional<PrivateDir> MakeIn(const std::string& parent, int* error = nullptr);

  PrivateDir(PrivateDir&& other) noexcept;
  PrivateDir& operator=(PrivateDir&& other) noexcept;
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  ~PrivateDir();

  // The directory's absolute path, without a trailing slash.
  const std::string& Path() const { return path_; }
  // The path of `name` inside it.
  std::string PathOf(std::string_view name) const;
  // Removes the directory and everything in it now; later calls do nothing.
  void Remove();

 private:
  explicit PrivateDir(std::string path);
  static std::optional<PrivateDir> MakeNamed(std::string base, std::string_view lead, int* error, RecordFlush flush);
  std::string path_;
};

// Where private directories are made: TMPDIR when set and not empty, else /tmp.
std::string PrivateDirBase();

// The run that made a private directory, from its name ("blurby-<pid>-..."
// under TMPDIR, ".blurby-<pid>-XXXXXX" beside an archive); 0 when the name
// is not one of ours.
int PrivateDirOwner(std::string_view directoryName);

// Makes a new directory (mode 0700) named `pattern` with its trailing Xs
// made unique, written to the run's record first (flushed as `flush` says).
// Its path, or nothing with the errno value in `error`.
std::optional<std::string> MakeRecordedDirectory(const std::string& pattern, int& error,
                                                 RecordFlush flush = RecordFlush::ToDisk);

// The mark a run makes in each private directory it makes (an empty file),
// which start-up looks for before it removes one.
inline constexpr std::string_view kPrivateDirMark = kRunDirectoryMark;

// The names in a private directory (what an archiver left there), its mark
// left out; "" from OnlyEntryOfPrivateDir when there is none or more than one.
std::vector<std::string> PrivateDirEntries(const std::string& directory);
std::string OnlyEntryOfPrivateDir(const std::string& directory);

// Removes the private directory `path` that the ended run `run` named in its
// record (`recorded`: the directory as made, when the
// run got that far), with everything in it, only while it is that run's own:
// a directory (not a link) of exactly the name that run makes, the user's,
// mode 0700, the very one recorded, holding the mark that run made. It is
// renamed to a tombstone name first (".blurby-gone-<pid>-XXXXXX", recorded
// as this run's), then removed. An unmarked one is removed only when empty;
// anything else stays. True when it is gone.
bool RemoveEndedRunDirectory(const std::string& path, pid_t run, const RecordedFile& recorded);

}  // namespace blurby::platform
