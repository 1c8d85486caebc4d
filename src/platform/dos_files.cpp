/*
 * Opens, reads, deletes and searches for Linux files, reporting failures as DOS codes. A name
 * first goes through ResolveFileName, and the spelling it returns goes to the system calls; an
 * open then fills a slot of a fixed table, and later handle calls reach the descriptor through
 * EntryFor. Reading ends in ReadFileAt, which passes pread an explicit offset, so the position
 * lives in the table entry and windowed and direct reads can be mixed on one handle. FileSearch
 * does not use the table: it keeps its own directory stream between First and Next. The table has
 * no lock; only the read counters are atomic.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/dos_error.h"
#include "platform/wildcard.h"

namespace blurby::platform {
namespace {

std::string_view UpToNul(std::string_view name) {
  const std::size_t nul = name.find('\0');
  return nul == std::string_view::npos ? name : name.substr(0, nul);
}

// Folds only a-z, whatever the locale: bytes of 0x80 and up, such as UTF-8 accented letters, must
// match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The entry of `directory` that equals `component` but for letter case; the
// smallest in byte order when there are several, so the choice is stable.
std::optional<std::string> FindCaseVariant(const std::string& directory, std::string_view component) {
  // The caller's path so far is empty or ends in '/'; empty means a relative name, hence the
  // current directory.
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (!EqualIgnoringCase(entryName, component)) continue;
    // The view points into the dirent, which the next readdir may overwrite, so the best name is
    // kept as a copy.
    if (!best || entryName < *best) best = std::string(entryName);
  }
  closedir(dir);
  return best;
}

// Looks at the mode bits, not at what the process may do: 0444 is read-only even for root, while
// another user's 0644 file passes here and is left for the system call to refuse.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// --- Handle table -----------------------------------------------------------

// Reads are served from a per-handle window of the file so that line-sized
// reads cost no system call each. Positions are kept here, not in the kernel;
// what callers see is exactly what unbuffered reads would give.
constexpr std::size_t kReadWindow = 64 * 1024;

// One open file. Device and inode identify it for the sharing check, so two names of the same file
// count as one. The window holds windowLength valid bytes starting at file offset windowStart; a
// length of 0 means nothing is cached, and the buffer is allocated only by the first small read.
struct OpenFileEntry {
  int fd = -1;
  int access = 0;
  int share = 0;
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t position = 0;
  std::vector<char> window;
  std::uint64_t windowStart = 0;
  std::size_t windowLength = 0;
};

// The program's open files, by handle - kFirstFileHandle.
std::array<std::optional<OpenFileEntry>, kMaxOpenFiles> handleTable;

std::array<std::optional<OpenFileEntry>, kMaxOpenFiles>& HandleTable() { return handleTable; }

// Turns a handle into its entry, or null when it is out of range or its slot is free. With 64
// slots the valid handles are 5 to 68. The pointer stays good until the slot is reset, as the
// table never moves.
OpenFileEntry* EntryFor(int handle) {
  if (handle < kFirstFileHandle || handle >= kFirstFileHandle + kMaxOpenFiles) return nullptr;
  auto& slot = HandleTable()[static_cast<std::size_t>(handle - kFirstFileHandle)];
  return slot ? &*slot : nullptr;
}

// Tells whether a handle holding `share` tolerates another one with `access`. Read/write access
// (2) fails under both deny write and deny read, since it does both.
bool ShareAllows(int share, int access) {
  switch (share) {
    case 1:
      return false;         // deny all
    case 2:
      return access == 0;   // deny write
    case 3:
      return access == 1;   // deny read
    default:
      return true;          // compatibility, deny none
  }
}

// Tests both directions against each handle open on the same file: the old share mode against the
// new access, and the new share mode against the old access. Example: a handle open with access 0,
// share 2 meets an open with access 1, share 0; ShareAllows(2, 1) is false, so they conflict.
bool SharingConflict(const struct stat& st, int access, int share) {
  for (const auto& slot : HandleTable()) {
    if (!slot || slot->device != st.st_dev || slot->inode != st.st_ino) continue;
    if (!ShareAllows(slot->share, access) || !ShareAllows(share, slot->access)) return true;
  }
  return false;
}

std::optional<std::size_t> FreeSlot() {
  auto& table = HandleTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i]) return i;
  }
  return std::nullopt;
}

// Readers in several threads count their reads here at once.
struct AtomicReadCount {
  std::atomic<std::uint64_t> reads{0};
  std::atomic<std::uint64_t> bytes{0};
};
AtomicReadCount readCount;

AtomicReadCount& ReadCount() { return readCount; }

}  // namespace

// Loops because pread may deliver less than asked. If a failure follows some delivered bytes, they
// are returned with error 0; a caller that goes on from the new position meets the failure there
// if it persists.
ReadResult ReadFileAt(int fd, std::uint64_t offset, char* destination, std::size_t count) {
  ReadResult result;
  // A position no file can reach lies beyond every end: nothing comes.
  constexpr std::uint64_t kLastOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  if (offset >= kLastOffset) return result;
  // Keeps offset + bytes within off_t, so the cast in the pread call cannot turn negative.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, kLastOffset - offset));
  while (result.bytes < count) {
    const ssize_t got = pread(fd, destination + result.bytes, count - result.bytes,
                              static_cast<off_t>(offset + result.bytes));
    if (got < 0) {
      if (errno == EINTR) continue;
      if (result.bytes == 0) result.error = DosErrorFromErrno(errno, FileCall::Read);
      return result;
    }
    // Counts calls that succeeded, including the one that finds the end of the file; interrupted
    // and failed calls are left out.
    ReadCount().reads.fetch_add(1, std::memory_order_relaxed);
    if (got == 0) break;
    ReadCount().bytes.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    result.bytes += static_cast<std::size_t>(got);
  }
  return result;
}

// Builds the path from left to right, looking up each component under the part already resolved.
// If "docs/new.txt" is asked for and only "Docs" exists, the path becomes "Docs/new.txt" with
// missingError 2; had no spelling of "docs" existed, it would stay as typed with error 3.
ResolvedName ResolveFileName(std::string_view rawName) {
  const std::string_view name = UpToNul(rawName);
  ResolvedName result;
  if (name.empty()) {
    result.missingError = dos::kFileNotFound;
    return result;
  }
  std::string& path = result.path;
  std::size_t pos = 0;
  // The <= lets a name ending in '/' run once more with an empty last component, which ends the
  // loop with the slash kept.
  while (pos <= name.size()) {
    const std::size_t slash = name.find('/', pos);
    const std::size_t end = slash == std::string_view::npos ? name.size() : slash;
    const std::string_view component = name.substr(pos, end - pos);
    const bool last = slash == std::string_view::npos;
    // Empty, "." and ".." components are copied unchecked, so a leading '/' and doubled slashes
    // survive as written.
    if (!component.empty() && component != "." && component != "..") {
      const std::string directory = path;
      std::string candidate = path + std::string(component);
      struct stat st;
      // lstat makes a dangling link count as existing; the later call that follows it reports the
      // failure.
      if (lstat(candidate.c_str(), &st) != 0) {
        if (errno != ENOENT) {
          // Let the real call report what is wrong (not a directory, ...).
          result.path = path + std::string(name.substr(pos));
          return result;
        }
        if (auto variant = FindCaseVariant(directory, component)) {
          candidate = path + *variant;
        } else {
          result.path = path + std::string(name.substr(pos));
          result.missingError = last ? dos::kFileNotFound : dos::kPathNotFound;
          return result;
        }
      }
      path = std::move(candidate);
    } else {
      path += component;
    }
    if (last) break;
    path += '/';
    pos = slash + 1;
  }
  return result;
}

namespace {

// Puts an open regular file into the table at `slot`; the program's handle for it.
int RecordHandle(std::size_t slot, int fd, const struct stat& st, int access, int share) {
  // The window and position keep their defaults, so reading starts at offset 0 with nothing
  // cached.
  OpenFileEntry entry;
  entry.fd = fd;
  entry.access = access;
  entry.share = share;
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
  HandleTable()[slot] = std::move(entry);
  return kFirstFileHandle + static_cast<int>(slot);
}

}  // namespace


// The checks run in a fixed order that decides which error wins: bad arguments, missing name, full
// table, file type and read-only bit, then sharing. Nothing is recorded until all have passed, so
// a failed open leaves the table unchanged.
OpenResult OpenFileHandle(std::string_view name, int access, int share) {
  OpenResult result;
  if (access < 0 || access > 2 || share < 0 || share > 4) {
    result.error = dos::kInvalidAccess;
    return result;
  }
  const ResolvedName resolved = ResolveFileName(name);
  if (resolved.missingError != 0) {
    result.error = resolved.missingError;
    return result;
  }
  const std::optional<std::size_t> slot = FreeSlot();
  if (!slot) {
    result.error = dos::kTooManyOpenFiles;
    return result;
  }
  // Only regular files open: a directory is refused as DOS refuses it, and a
  // pipe or device would block or never end.
  struct stat st;
  // stat follows links, so a link to a regular file opens like the file itself.
  if (stat(resolved.path.c_str(), &st) != 0) {
    result.error = DosErrorFromErrno(errno, FileCall::Open);
    return result;
  }
  if (!S_ISREG(st.st_mode) || (access != 0 && IsReadOnly(st))) {
    result.error = dos::kAccessDenied;
    return result;
  }
  // O_NONBLOCK keeps the open from hanging if a pipe has taken the name since the stat, and
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC |
                    O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = open(resolved.path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.error = DosErrorFromErrno(errno, FileCall::Open);
    return result;
  }
  // Check again on what was really opened (the name may have changed meanwhile).
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (access != 0 && IsReadOnly(st))) {
    close(fd);
    result.error = dos::kAccessDenied;
    return result;
  }
  // Uses the fstat result, so the comparison is with the file really opened, not with whatever the
  // name meant earlier.
  if (SharingConflict(st, access, share)) {
    close(fd);
    result.error = dos::kSharingViolation;
    return result;
  }
  result.handle = RecordHandle(*slot, fd, st, access, share);
  return result;
}

// Every path either records `fd` or closes it, so the caller must not close it itself. No sharing
// check is made against handles already open.
OpenResult AdoptFileHandle(int fd) {
  OpenResult result;
  struct stat st;
  const std::optional<std::size_t> slot = FreeSlot();
  if (!slot || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    result.error = slot ? dos::kAccessDenied : dos::kTooManyOpenFiles;
    return result;
  }
  result.handle = RecordHandle(*slot, fd, st, 0, 0);
  return result;
}

// Serves what the window holds and refills it at the current position when that runs out. Example:
// with the window over 0-65535 and the position at 65500, a read of 100 takes 36 bytes, refills at
// 65536 and takes the other 64.
ReadResult ReadFileHandle(int handle, char* destination, std::size_t count) {
  OpenFileEntry* entry = EntryFor(handle);
  if (entry == nullptr) return {0, dos::kInvalidHandle};
  if (entry->access == 1) return {0, dos::kAccessDenied};
  ReadResult result;
  while (result.bytes < count) {
    const std::uint64_t pos = entry->position;
    if (pos >= entry->windowStart && pos < entry->windowStart + entry->windowLength) {
      const std::size_t offsetInWindow = static_cast<std::size_t>(pos - entry->windowStart);
      const std::size_t take = std::min(entry->windowLength - offsetInWindow, count - result.bytes);
      std::memcpy(destination + result.bytes, entry->window.data() + offsetInWindow, take);
      result.bytes += take;
      entry->position += take;
      continue;
    }
    const std::size_t remaining = count - result.bytes;
    // A request of a full window or more goes straight to the destination, saving a copy; the
    // window keeps its old content, which still matches its own offsets.
    if (remaining >= kReadWindow) {
      const ReadResult direct = ReadFileAt(entry->fd, pos, destination + result.bytes, remaining);
      entry->position += direct.bytes;
      result.bytes += direct.bytes;
      if (result.bytes == 0) result.error = direct.error;
      return result;
    }
    if (entry->window.empty()) entry->window.resize(kReadWindow);
    const ReadResult refill = ReadFileAt(entry->fd, pos, entry->window.data(), kReadWindow);
    // Set even when nothing came: the zero length then marks the overwritten buffer as empty.
    entry->windowStart = pos;
    entry->windowLength = refill.bytes;
    if (refill.bytes == 0) {
      // End of file, or a failure; bytes already delivered still count.
      if (result.bytes == 0) result.error = refill.error;
      return result;
    }
  }
  return result;
}

// Makes one ReadFileAt call and leaves the window alone. A later windowed read stays correct
// because it compares the shared position with the window's range.
ReadResult ReadFileHandleDirect(int handle, char* destination, std::size_t count) {
  OpenFileEntry* entry = EntryFor(handle);
  if (entry == nullptr) return {0, dos::kInvalidHandle};
  if (entry->access == 1) return {0, dos::kAccessDenied};
  const ReadResult read = ReadFileAt(entry->fd, entry->position, destination, count);
  entry->position += read.bytes;
  return read;
}

// The two counters are loaded separately, so the pair is consistent only while no thread is
// reading.
FileReadCount FileReadsSoFar() {
  return FileReadCount{ReadCount().reads.load(std::memory_order_relaxed),
                       ReadCount().bytes.load(std::memory_order_relaxed)};
}

void ResetFileReadCount() {
  ReadCount().reads.store(0, std::memory_order_relaxed);
  ReadCount().bytes.store(0, std::memory_order_relaxed);
}

int SeekFileHandle(int handle, std::uint64_t offset) {
  OpenFileEntry* entry = EntryFor(handle);
  if (entry == nullptr) return dos::kInvalidHandle;
  // The window is kept, so a seek that lands inside it costs no system call on the next read.
  entry->position = offset;
  return dos::kSuccess;
}

PositionResult FileHandlePosition(int handle) {
  const OpenFileEntry* entry = EntryFor(handle);
  if (entry == nullptr) return {0, dos::kInvalidHandle};
  return {entry->position, dos::kSuccess};
}

LengthResult FileHandleLength(int handle) {
  const OpenFileEntry* entry = EntryFor(handle);
  if (entry == nullptr) return {0, dos::kInvalidHandle};
  struct stat st;
  if (fstat(entry->fd, &st) != 0) return {0, DosErrorFromErrno(errno, FileCall::Other)};
  return {static_cast<std::uint64_t>(st.st_size), dos::kSuccess};
}

int CloseFileHandle(int handle) {
  OpenFileEntry* entry = EntryFor(handle);
  if (entry == nullptr) return dos::kInvalidHandle;
  // The descriptor is copied first because reset() destroys the entry. The slot is free again even
  // when an error is returned, so the close must not be retried.
  const int fd = entry->fd;
  HandleTable()[static_cast<std::size_t>(handle - kFirstFileHandle)].reset();
  // The descriptor is gone after close() even when it reports an error.
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno, FileCall::Other);
  return dos::kSuccess;
}

bool IsOpenFileHandle(int handle) { return EntryFor(handle) != nullptr; }

void CloseAllFileHandles() {
  for (auto& slot : HandleTable()) {
    if (slot) {
      close(slot->fd);
      slot.reset();
    }
  }
}

// lstat makes this act on a link itself, never on its target. The read-only test is needed because
// unlink depends on the directory's permissions, not the file's; it is skipped for links.
int RemoveFile(std::string_view name) {
  const ResolvedName resolved = ResolveFileName(name);
  if (resolved.missingError != 0) return resolved.missingError;
  struct stat st;
  if (lstat(resolved.path.c_str(), &st) != 0) return DosErrorFromErrno(errno, FileCall::Other);
  const bool regular = S_ISREG(st.st_mode);
  if (!(regular || S_ISLNK(st.st_mode)) || (regular && IsReadOnly(st))) return dos::kAccessDenied;
  if (unlink(resolved.path.c_str()) != 0) return DosErrorFromErrno(errno, FileCall::Write);
  return dos::kSuccess;
}

FileAttributes GetFileAttributes(std::string_view name) {
  const ResolvedName resolved = ResolveFileName(name);
  if (resolved.missingError != 0) return {0, resolved.missingError};
  struct stat st;
  if (stat(resolved.path.c_str(), &st) != 0) return {0, DosErrorFromErrno(errno, FileCall::Other)};
  // A directory never carries the archive bit. Example: a regular file ".notes" with mode 0444
  // gives 0x20 + 0x01 + 0x02 = 0x23.
  std::uint8_t attributes = S_ISDIR(st.st_mode) ? attr::kDirectory : attr::kArchive;
  if (IsReadOnly(st)) attributes |= attr::kReadOnly;
  const std::size_t slash = resolved.path.rfind('/');
  const std::string_view base = slash == std::string::npos
                                    ? std::string_view(resolved.path)
                                    : std::string_view(resolved.path).substr(slash + 1);
  if (!base.empty() && base.front() == '.' && base != "." && base != "..") attributes |= attr::kHidden;
  return {attributes, dos::kSuccess};
}

// --- Find-first / find-next -------------------------------------------------

FileSearch::~FileSearch() { Close(); }

void FileSearch::Close() {
  if (directory_ != nullptr) {
    closedir(static_cast<DIR*>(directory_));
    directory_ = nullptr;
  }
}

int FileSearch::First(std::string_view rawPattern, std::uint8_t attributeMask) {
  Close();
  found_ = FoundFile{};
  const std::string_view pattern = UpToNul(rawPattern);
  const std::size_t slash = pattern.rfind('/');
  std::string directory = ".";
  if (slash != std::string_view::npos) {
    const std::string_view dirPart = pattern.substr(0, slash);
    if (dirPart.empty()) {
      directory = "/";
    } else {
      const ResolvedName resolved = ResolveFileName(dirPart);
      if (resolved.missingError != 0) return dos::kPathNotFound;
      directory = resolved.path;
    }
  }
  namePattern_ = std::string(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
  if (namePattern_.empty()) return dos::kFileNotFound;
  mask_ = attributeMask;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    const int code = DosErrorFromErrno(errno, FileCall::Other);
    // A directory that cannot be found is a missing path to the caller, not a missing file.
    return code == dos::kFileNotFound ? dos::kPathNotFound : code;
  }
  directory_ = dir;
  return Next();
}

// Reads on until an entry passes every filter. At the end or on a read failure it closes the
// stream, so further calls return 18; Found() keeps the last match until First clears it.
int FileSearch::Next() {
  DIR* dir = static_cast<DIR*>(directory_);
  if (dir == nullptr) return dos::kNoMoreFiles;
  const std::uint8_t restricted = attr::kHidden | attr::kSystem | attr::kDirectory;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      const int code = errno == 0 ? dos::kNoMoreFiles : DosErrorFromErrno(errno, FileCall::Read);
      Close();
      return code;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchFileName(namePattern_, name)) continue;
    struct stat st;
    // Looks the name up relative to the open directory, so no path has to be joined, and follows
    // links, so a link shows its target's type and size.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) continue;  // vanished or a dangling link
    std::uint8_t attributes;
    if (S_ISDIR(st.st_mode)) {
      attributes = attr::kDirectory;
    } else if (S_ISREG(st.st_mode)) {
      attributes = attr::kArchive;
    } else {
      continue;
    }
    if (IsReadOnly(st)) attributes |= attr::kReadOnly;
    if (name.front() == '.') attributes |= attr::kHidden;
    // Skips an entry that has a restricted bit the mask lacks. A hidden file (0x22) under mask
    // 0x20 leaves 0x02 and is skipped; under kAllFiles (0x27) nothing is left and it is found,
    // while a directory still leaves 0x10.
    if ((attributes & restricted & ~mask_) != 0) continue;
    found_.name = std::string(name);
    found_.attributes = attributes;
    found_.size = static_cast<std::uint64_t>(st.st_size);
    return dos::kSuccess;
  }
}

}  // namespace blurby::platform
