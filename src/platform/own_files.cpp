/*
 * Moves files aside under recorded hidden names, puts finished files into place, and opens, copies
 * and removes files by identity. Random names come from Unique, and the exclusive create or the
 * no-replace rename that follows settles whether a name was really free. Moves aside and copy
 * files are entered in the run's record before the disk changes, and the entry is withdrawn if the
 * step fails. MoveFinishedFile builds on these: a plain rename where possible, else a flushed copy
 * beside the target and a rename of that.
 */
#include "platform/own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/dos_error.h"
#include "platform/run_record.h"

namespace blurby::platform {

namespace {

constexpr std::string_view kAsidePrefix = ".blurby-";
// A copy being written beside its place: only ever the program's own bytes.
constexpr std::string_view kCopyPrefix = ".blurby-copy-";
constexpr std::string_view kUniqueTail = "~XXXXXX";
constexpr std::size_t kMaxNameLength = NAME_MAX;

// The reverse of ParseAsideName: pid 4321, copy 0 and A.TXT give ".blurby-4321-0-A.TXT~XXXXXX".
std::string AsidePattern(int pid, std::uint64_t copyInode, std::string_view realName) {
  return std::string(kAsidePrefix) + std::to_string(pid) + "-" + std::to_string(copyInode) + "-" +
         std::string(realName) + std::string(kUniqueTail);
}

// `pattern` with its trailing Xs made random.
std::string Unique(std::string pattern) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[16] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without kernel randomness the counter still varies the mix, so a retry within the same
    // second does not start from the same value.
    static unsigned counter = 0;
    const auto mix = static_cast<unsigned>(getpid()) * 2654435761u + ++counter * 40503u +
                     static_cast<unsigned>(time(nullptr));
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (i % 4 * 8)) ^ static_cast<unsigned char>(i * 37);
  }
  std::size_t i = 0;
  // Stops at the first character that is not an X. The "~" before the six therefore protects a
  // real name that itself ends in X, such as MAX.
  for (std::size_t at = pattern.size(); at > 0 && pattern[at - 1] == 'X'; --at) {
    // The array's size counts its closing zero byte, so one is taken off to choose among the 62
    // letters and digits.
    pattern[at - 1] = kLetters[random[i++ % sizeof random] % (sizeof kLetters - 1)];
  }
  return pattern;
}

constexpr int kTries = 100;

RecordEntry AsideEntry(const std::string& hidden, const std::string& realName, const RecordedFile& file) {
  RecordEntry entry;
  entry.kind = RecordKind::SetAside;
  entry.path = AbsolutePath(hidden);
  entry.other = AbsolutePath(realName);
  entry.file = file;
  return entry;
}

// Moves `from` to a new name made from `pattern`, recorded first as a set-aside
// file of this run that belongs at `realName`. The new name, or nothing.
std::optional<std::string> MoveAsRecorded(const std::string& from, const std::string& pattern,
                                          const std::string& realName) {
  // Unique keeps the length, so one check covers all tries. With pid 4321 and copy 0 the additions
  // take 22 bytes, which leaves 233 of 255 for the real name; a longer inode number leaves less.
  if (pattern.size() > kMaxNameLength) return std::nullopt;
  const RecordedFile file = RecordedFile::Of(from);
  for (int i = 0; i < kTries; ++i) {
    const std::string hidden = Unique(pattern);
    const RecordEntry entry = AsideEntry(hidden, realName, file);
    // In this order a run killed between the two steps leaves an entry without a file, not a
    // hidden file that nothing knows of.
    Record(entry);
    const int error = RenameWithoutReplacing(from, hidden);
    if (error == 0) return hidden;
    RecordGone(entry);
    // Only a taken name is worth another random one; other errors would come back the same.
    if (error != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Copies `from` into the open file `out`. 0 or an errno value.
int CopyInto(const std::string& from, int out) {
  const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  const int error = CopyDescriptor(in, out);
  close(in);
  return error;
}

}  // namespace

std::optional<std::string> MakeCopyFile(const std::string& directory, int& error) {
  std::string pattern = directory.empty() ? std::string() : directory + "/";
  pattern += std::string(kCopyPrefix) + std::to_string(getpid()) + "-" + std::string(kUniqueTail);
  // EEXIST lets the loop start. It ends on success or on another error, and after 100 taken names
  // the caller gets EEXIST.
  error = EEXIST;
  for (int i = 0; i < kTries && error == EEXIST; ++i) {
    const std::string path = Unique(pattern);
    RecordEntry entry;
    entry.kind = RecordKind::CopyFile;
    entry.path = AbsolutePath(path);
    Record(entry);
    const int fd = CreateOwnFile(path);
    if (fd >= 0) {
      close(fd);
      error = 0;
      return path;
    }
    // Saved before RecordGone, whose own calls may overwrite errno.
    error = errno;
    RecordGone(entry);
  }
  return std::nullopt;
}

std::optional<std::string> MoveToHiddenName(const std::string& name) {
  return MoveAsRecorded(name, AsidePattern(getpid(), 0, name), name);
}

// Turns ".blurby-4321-0-A.TXT~Ab3dE9" with inode 77 into ".blurby-4321-77-A.TXT~" and six new
// characters. The pid is kept from the old name, not taken from the running process.
std::optional<std::string> RecordOwnCopy(const std::string& asideName, ino_t copyInode) {
  const auto parsed = ParseAsideName(asideName);
  if (!parsed) return std::nullopt;
  RecordEntry own;
  own.kind = RecordKind::OwnCopy;
  own.path = AbsolutePath(parsed->realName);
  own.file = RecordedFile::Of(parsed->realName);
  // If another file now has the real name, its identity is cleared and no own copy is recorded for
  // it. The set-aside file is renamed all the same.
  if (own.file.inode != static_cast<std::uint64_t>(copyInode)) own.file = {};
  if (own.file.exists()) Record(own);
  auto renamed = MoveAsRecorded(asideName, AsidePattern(parsed->pid, copyInode, parsed->realName), parsed->realName);
  if (!renamed) return std::nullopt;
  // The old name's entry goes last: until the new name is recorded and in use, the old entry is
  // what leads to the file.
  RecordGone(AsideEntry(asideName, parsed->realName, {}));
  return renamed;
}

void SetAsideEnded(const std::string& asideName, const std::string& realName) {
  // Both entries are rebuilt from the names alone, with no file identity in them.
  RecordGone(AsideEntry(asideName, realName, {}));
  RecordEntry own;
  own.kind = RecordKind::OwnCopy;
  own.path = AbsolutePath(realName);
  RecordGone(own);
}

// Unlike MoveIntoPlace this does not fall back to copying, so a move to another file system fails.
int MoveFileTo(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return dos::kSuccess;
  return DosErrorFromErrno(errno, FileCall::Other);
}

namespace {

// Renames `from` to `to`; with `replace` false an existing `to` stays and the
// rename fails with EEXIST. 0 or an errno value.
int RenameTo(const std::string& from, const std::string& to, bool replace) {
  if (!replace) return RenameWithoutReplacing(from, to);
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int MoveFinishedFile(const std::string& from, const std::string& to, bool replace) {
  int error = RenameTo(from, to, replace);
  if (error == 0) return dos::kSuccess;
  if (error != EXDEV) return DosErrorFromErrno(error, FileCall::Other);
  // Another file system: a complete copy beside `to` first, then one rename.
  const std::size_t slash = to.find_last_of('/');
  int made = 0;
  auto beside = MakeCopyFile(slash == std::string::npos ? std::string() : to.substr(0, slash), made);
  if (!beside) return DosErrorFromErrno(made, FileCall::Open);
  const int out = open(beside->c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  error = out < 0 ? errno : CopyInto(from, out);
  // close can report a write error that came late. It counts only when nothing failed earlier, so
  // the first error is the one returned.
  if (out >= 0 && close(out) != 0 && error == 0) error = errno;
  if (error == 0) {
    struct stat source {};
    // The copy was created with mode 0600. It takes the source's permissions before the rename, so
    // `to` does not appear with the temporary ones; the mask drops the file type bits.
    if (stat(from.c_str(), &source) == 0) chmod(beside->c_str(), source.st_mode & 07777);
    error = RenameTo(*beside, to, replace);
  }
  // Reached also when `replace` is false and `to` was taken meanwhile: the copy goes, and `from`
  // is still whole.
  if (error != 0) {
    unlink(beside->c_str());
    return DosErrorFromErrno(error, FileCall::Write);
  }
  // The source is removed only now that `to` is complete. A failure here is not reported, since
  // the move itself has succeeded.
  unlink(from.c_str());
  return dos::kSuccess;
}

}  // namespace

int MoveIntoPlace(const std::string& from, const std::string& to) { return MoveFinishedFile(from, to, true); }

int MoveIntoFreePlace(const std::string& from, const std::string& to) { return MoveFinishedFile(from, to, false); }

int MakeDirectoryAt(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return dos::kSuccess;
  return DosErrorFromErrno(errno, FileCall::Other);
}

int RemoveOwnFile(const std::string& name) {
  if (unlink(name.c_str()) == 0) return dos::kSuccess;
  return DosErrorFromErrno(errno, FileCall::Other);
}

std::string AbsoluteRealPath(const std::string& name) {
  struct stat info {};
  // A link whose target is missing passes lstat but fails realpath, so it ends up with the
  // absolute path of the link itself.
  if (lstat(name.c_str(), &info) == 0) {
    if (char* real = realpath(name.c_str(), nullptr)) {
      std::string path = real;
      std::free(real);
      return path;
    }
  }
  return AbsolutePath(name);
}

std::string OnlyEntryIn(const std::string& directory) {
  const std::vector<std::string> names = NamesIn(directory);
  return names.size() == 1 ? names.front() : std::string();
}

FileLook LookAt(const std::string& path) {
  FileLook look;
  struct stat info {};
  // Any lstat failure, not just a missing name, returns the default look with `exists` false.
  if (lstat(path.c_str(), &info) != 0) return look;
  look.exists = true;
  look.regular = S_ISREG(info.st_mode);
  look.readOnly = (info.st_mode & S_IWUSR) == 0;
  look.device = info.st_dev;
  look.inode = info.st_ino;
  look.size = static_cast<std::uint64_t>(info.st_size);
  look.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  look.links = static_cast<std::uint64_t>(info.st_nlink);
  return look;
}

int RemoveIfSame(const std::string& path, const FileLook& expected) {
  // A missing `path` is refused here as well, because sameFile needs both looks to exist.
  if (!LookAt(path).unchangedFrom(expected)) return dos::kAccessDenied;
  return RemoveOwnFile(path);
}

std::optional<FileLook> IdentityOf(const std::string& path) {
  FileLook look = LookAt(path);
  if (!look.exists) return std::nullopt;
  return look;
}

bool RemoveIfSameFile(const std::string& path, const FileLook& made) {
  return LookAt(path).sameFile(made) && unlink(path.c_str()) == 0;
}

int CreateOwnFile(const std::string& path) {
  int fd;
  do {
    // With O_CREAT, O_EXCL refuses a name that is already there, even a dangling link.
    // MakeCopyFile relies on the EEXIST this leaves in errno to try another name.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenRegularFile(const std::string& path, const std::optional<FileLook>& expected) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  // Checked on the descriptor, so the answer holds for the file actually opened. An `expected`
  // look with `exists` false matches nothing.
  const bool wanted = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      (!expected || (expected->exists && st.st_dev == expected->device && st.st_ino == expected->inode));
  if (!wanted) {
    close(fd);
    return -1;
  }
  // F_SETFL leaves the access mode alone, so the descriptor stays read-only.
  fcntl(fd, F_SETFL, 0);  // opened without blocking only in case it was a pipe
  return fd;
}

int WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t wrote = write(fd, bytes, count);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Taking nothing without an error is treated as a full disk; going on would loop for ever.
    if (wrote == 0) return ENOSPC;
    // A write may take only part: 40000 of 65536 bytes leaves 25536 for the next round.
    bytes += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

int CopyDescriptor(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    const int error = WriteAll(out, buffer, static_cast<std::size_t>(got));
    if (error != 0) return error;
  }
  // Success means the bytes have been flushed, so MoveFinishedFile never renames a copy that is
  // still unwritten.
  return fsync(out) == 0 ? 0 : errno;
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  // The kernel tests and renames in one step, so no file can take `to` in between. A file system
  // without this flag gives EINVAL, which MoveAsRecorded does not retry.
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  char here[PATH_MAX];
  // When the current directory cannot be told, the name comes back still relative.
  if (getcwd(here, sizeof here) == nullptr) return name;
  return std::string(here) + "/" + name;
}

// ".blurby-4321-77-A-B.TXT~Ab3dE9" gives pid 4321, copy 77 and "A-B.TXT": only the two leading
// numbers are split at dashes, so the real name may contain some. A ".blurby-copy-" name shares
// the prefix but fails, as "copy" is no number.
std::optional<AsideName> ParseAsideName(std::string_view name) {
  if (!name.starts_with(kAsidePrefix) || name.size() < kAsidePrefix.size() + kUniqueTail.size()) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(kAsidePrefix.size());
  AsideName parsed;
  auto number = [&rest](auto& value) {
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The number must fit its type and be followed by a dash, which is then skipped too. A signed
    // pid can still parse as negative, hence the separate test below.
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-') {
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    return true;
  };
  if (!number(parsed.pid) || parsed.pid <= 0 || !number(parsed.copyInode)) return std::nullopt;
  // Seven characters or fewer would leave an empty real name. Of the tail only the place of the
  // "~" is checked, not the six characters after it.
  if (rest.size() <= kUniqueTail.size() || rest[rest.size() - kUniqueTail.size()] != '~') return std::nullopt;
  parsed.realName = std::string(rest.substr(0, rest.size() - kUniqueTail.size()));
  if (parsed.realName.find('/') != std::string::npos) return std::nullopt;
  return parsed;
}

}  // namespace blurby::platform
