#pragma once
// The record of this run: one file in the user's private state directory
// ($XDG_STATE_HOME/blurby, else ~/.local/state/blurby, mode 0700) that names
// everything the run sets aside or makes before it is made: its private
// directories, the user's files moved to set-aside names, half-written copies,
// the kept copy of an archive a DOS line changes, and the process group of a
// child it runs. Each entry is one line, appended before the thing it
// records happens, so that a run killed at any moment leaves a record the
// next start can undo it from (run_recovery.h): a SIGKILL loses no written
// line, and the entries that guard the user's data (set-aside files, own
// copies, the kept copy of an archive, directories beside an archive) are
// flushed to the disk first, so that they outlast a power cut too. An entry
// is closed again once its thing is gone. Files are named by absolute path
// with their device, inode, size, time of change and link count. Safe to call from several threads. Uses only the kernel.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace blurby::platform {

// What the record says of a file.
struct RecordedFile {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::uint64_t links = 0;
  // The file at `path` now, not following a link; all zero when missing.
  static RecordedFile Of(const std::string& path);
  bool exists() const { return inode != 0 || device != 0; }
  bool sameFile(const RecordedFile& other) const {
    return exists() && device == other.device && inode == other.inode;
  }
  // The same file with, as far as size and time tell, the same bytes.
  bool unchangedFrom(const RecordedFile& other) const {
    return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
  }
};

enum class RecordKind : char {
  PrivateDir = 'd',  // path: a directory of the run, with all it holds
  SetAside = 'a',    // path: the set-aside name, other: the real name, file: the user's file
  OwnCopy = 'o',     // path: a real name now holding the run's own copy (file)
  CopyFile = 'c',    // path: a half-written copy of the program's own bytes
  ChildGroup = 'g',  // number: the group's leader, start: its start time
  ArchiveCopy = 'k', // path: the kept copy, other: the archive, file: the archive as it was
};

struct RecordEntry {
  RecordKind kind = RecordKind::PrivateDir;
  std::string path;
  std::string other;
  RecordedFile file;
  std::int64_t number = 0;
  std::uint64_t start = 0;
  // The key an entry is closed by: kind and path (or number).
  std::string key() const;
};

// The state directory (not made here).
std::string StateDirectory();

// How far a new entry must have gone before Record returns. Written: into
// the record file, which a SIGKILL of the program does not undo (the kernel
// keeps what was written), for what only this run's own processes or bytes
// hang on. ToDisk: flushed to the disk as well, so that it outlasts a power
// cut, for what guards the user's data.
enum class RecordFlush { Written, ToDisk };

// Adds `entry` to this run's record, flushed as `flush` says; the record file
// (and the state directory) are made the first time, and the record file's
// name is flushed with the first entry that goes to the disk. False when it
// cannot be written (no home, a full disk): the run goes on unrecorded.
bool Record(const RecordEntry& entry, RecordFlush flush = RecordFlush::ToDisk);
// Says that the thing `entry` recorded is gone (or back where it belongs).
void RecordGone(const RecordEntry& entry);

// A process's start time in clock ticks since boot (field 22 of
// /proc/PID/stat); 0 when it is not running (or cannot be read).
std::uint64_t ProcessStartTime(pid_t pid);
// True while the process `pid` that started at `start` is running.
bool ProcessRunning(pid_t pid, std::uint64_t start);

// The record file of this run ("" before the first entry).
std::string RunRecordPath();
// The entries of a record file still open (recorded and not gone), in the
// order recorded.
std::vector<RecordEntry> OpenEntriesOf(const std::string& recordPath);
// Writes `entries` as the whole record file `path`, through a temporary file
// flushed and renamed; removes the file when there are none.
bool RewriteRecord(const std::string& path, const std::vector<RecordEntry>& entries);

// How often the record has been flushed to the disk (its file or its
// directory) since the program started or the record was reset: tests hold
// entries to what they should cost.
std::uint64_t RecordFlushesSoFar();

// The run ends with everything undone: its record goes.
void EndRunRecord();

void ResetRunRecord();

}  // namespace blurby::platform
