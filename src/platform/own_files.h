#pragma once
// The files this run makes or moves out of the way, and how it knows them:
// renames within the current directory, for setting a file aside while an
// archiver writes a file of the same name, and for putting a finished copy in
// place; files it made itself, known by their device and inode, opened
// without following a link and removed only while the name still leads to
// that very file. Names are passed to the kernel as they are (no letter-case
// matching here). Errors are DOS codes unless said otherwise.
//
// A set-aside name records whose it is and where it belongs:
// ".blurby-<pid>-<copy>-<real name>~XXXXXX", a dot file whose
// extension no pattern of the program matches. <pid> is the run that made
// it, <copy> the inode of the copy that run extracted under the real name (0
// while there is none; recorded by renaming the set-aside file, so a copy
// changed after that rename is not the run's own any more). Each move is
// written to the run's record first (run_record.h), so that a run killed
// outright (SIGKILL, a power cut) can be undone by the next start
// (run_recovery.h); a run still alive is never touched.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blurby::platform {

// Moves `name` to a new, unique set-aside name of this run. Nothing on
// failure (also when the name is too long to be recorded).
std::optional<std::string> MoveToHiddenName(const std::string& name);
// Renames the set-aside file `asideName` so that it records `copyInode` as
// the run's own copy under the real name. The new name, or nothing (the old
// name then stays).
std::optional<std::string> RecordOwnCopy(const std::string& asideName, ino_t copyInode);
// The set-aside file `asideName` of `realName` is back or dropped: the record
// forgets it (and the run's own copy at the real name).
void SetAsideEnded(const std::string& asideName, const std::string& realName);
// Renames `from` to `to`, replacing a file `to`. 0 or the DOS error code.
int MoveFileTo(const std::string& from, const std::string& to);
// Puts the finished file `from` (in a private directory, perhaps on another
// file system) at `to` in the current directory, replacing a file there only
// once the whole copy is written beside it. 0 or the DOS error code; on
// failure `to` is as it was and nothing new is left beside it.
int MoveIntoPlace(const std::string& from, const std::string& to);
// The same where `to` was free: a file that took the name meanwhile is never
// replaced (the move then fails with 5, the finished file stays at `from`).
int MoveIntoFreePlace(const std::string& from, const std::string& to);
// A new empty file in `directory` ("" for the current one) for a copy being
// written there before it is renamed into place; named so that start-up
// removes it should the run die first. Nothing on failure, the errno value
// then in `error`.
std::optional<std::string> MakeCopyFile(const std::string& directory, int& error);
// Makes the directory `path` (mode 0700). 0 or the DOS error code.
int MakeDirectoryAt(const std::string& path);
// Removes a file even when it is read-only (a copy the program made itself).
int RemoveOwnFile(const std::string& name);

// The absolute path of `name`: for a symbolic link the real path of its
// target; for a name that does not exist, the current directory's path and
// the name.
std::string AbsoluteRealPath(const std::string& name);
// The one entry of `directory` (what a tool left there); "" when there is
// none or more than one.
std::string OnlyEntryIn(const std::string& directory);

// What a name is, looked at without following a link.
struct FileLook {
  bool exists = false;
  bool regular = false;   // a plain file (not a link, directory, fifo, ...)
  bool readOnly = false;  // the owner's write bit is clear
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // last change of its bytes
  std::uint64_t links = 0;
  bool sameFile(const FileLook& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  // The same file with the same bytes as far as size and time tell.
  bool unchangedFrom(const FileLook& other) const {
    return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
  }
};
FileLook LookAt(const std::string& path);
// The same where something is there; nothing when `path` is missing.
std::optional<FileLook> IdentityOf(const std::string& path);
// Removes `path` only when it is still the file `expected` (same inode,
// size and time of change), so that a file someone else put there or wrote
// meanwhile is never lost. 0, or 5 when it is another file, or the DOS error
// code.
int RemoveIfSame(const std::string& path, const FileLook& expected);
// Removes `path` only while it is still the file `made` (same device and
// inode, whatever its bytes now): a file this run made. True when removed.
bool RemoveIfSameFile(const std::string& path, const FileLook& made);

// A new file at `path` for writing, mode 0600; never an existing name or a
// link. A file descriptor, or -1.
int CreateOwnFile(const std::string& path);
// `path` opened for reading when it is a regular file, not through a link
// (and, when `expected` is given, that very file). A file descriptor, or -1.
int OpenRegularFile(const std::string& path, const std::optional<FileLook>& expected = std::nullopt);
// Writes all of it. 0, or the errno value of the failure (ENOSPC when the
// file takes no more).
int WriteAll(int fd, const char* bytes, std::size_t count);
// Copies what is left to read of `in` to `out` and flushes `out` to the disk.
// 0, or the errno value of the failure.
int CopyDescriptor(int in, int out);
void CloseDescriptor(int fd);
// The names in a directory, "." and ".." left out; empty when unreadable.
std::vector<std::string> NamesIn(const std::string& directory);
// Renames `from` to `to` unless `to` exists. 0 or the errno value.
int RenameWithoutReplacing(const std::string& from, const std::string& to);
// `name` of the current directory as an absolute path.
std::string AbsolutePath(const std::string& name);

// The parts of a set-aside name; nothing when the name is not one.
struct AsideName {
  int pid = 0;
  std::uint64_t copyInode = 0;
  std::string realName;
};
std::optional<AsideName> ParseAsideName(std::string_view name);

// A set-aside file of an ended run that could not be put back.
struct Leftover {
  std::string asideName;
  std::string realName;
};

}  // namespace blurby::platform
