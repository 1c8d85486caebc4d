#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/dos_error.h"
#include "platform/own_files.h"
#include "platform/run_record.h"
#include "platform/signal_cleanup.h"
#include "platform/tree_removal.h"

namespace blurby::platform {

namespace {

constexpr std::string_view kPrefix = "blurby-";

RecordEntry DirEntry(const std::string& path) {
  RecordEntry entry;
  entry.kind = RecordKind::PrivateDir;
  entry.path = path;
  return entry;
}

// `pattern` with its trailing Xs made random.
std::string Unique(std::string pattern) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[16] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    static unsigned counter = 0;
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(++counter * 131u + i * 37u);
  }
  std::size_t i = 0;
  for (std::size_t at = pattern.size(); at > 0 && pattern[at - 1] == 'X'; --at) {
    pattern[at - 1] = kLetters[random[i++ % sizeof random] % (sizeof kLetters - 1)];
  }
  return pattern;
}

constexpr std::string_view kTombPrefix = ".blurby-gone-";
constexpr std::size_t kUniqueLength = 6;

// The mark of this run in the new directory `path`: an empty file of its
// own, made there before anything else. 0 or an errno value.
int WriteMark(const std::string& path) {
  const int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return errno;
  // Exactly these modes, whatever the umask: start-up looks for them.
  fchmod(dirFd, 0700);
  const int fd = openat(dirFd, std::string(kPrivateDirMark).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    fchmod(fd, 0600);
    close(fd);
  }
  close(dirFd);
  return error;
}

bool Unique6(std::string_view text) {
  return text.size() == kUniqueLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

// `name` is exactly what a run `run` makes: "blurby-<run>-XXXXXX" under
// TMPDIR, ".blurby-<run>-XXXXXX" beside an archive, or the tombstone
// ".blurby-gone-<run>-XXXXXX" a start gives one before removing it.
bool MadeByRun(std::string_view name, pid_t run, bool& tomb) {
  tomb = name.starts_with(kTombPrefix);
  if (tomb) {
    name.remove_prefix(kTombPrefix.size());
  } else {
    if (name.starts_with('.')) name.remove_prefix(1);
    if (!name.starts_with(kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
  }
  const std::string number = std::to_string(run);
  if (!name.starts_with(number) || name.size() != number.size() + 1 + kUniqueLength) return false;
  return name[number.size()] == '-' && Unique6(name.substr(number.size() + 1));
}

// The directory open as `dirFd` holds the mark its run made: that very
// empty file of the user's, with no other link.
bool HoldsMark(int dirFd) {
  struct stat info {};
  return fstatat(dirFd, std::string(kPrivateDirMark).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1 && info.st_size == 0 &&
         (info.st_mode & 07777) == 0600;
}

// Nothing at all in the directory open as `dirFd`.
bool IsEmpty(int dirFd) {
  const int copy = dup(dirFd);
  if (copy < 0) return false;
  DIR* listing = fdopendir(copy);
  if (listing == nullptr) {
    close(copy);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") empty = false;
  }
  closedir(listing);
  return empty;
}

bool OwnDirectory(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 07777) == 0700;
}

}  // namespace

std::vector<std::string> PrivateDirEntries(const std::string& directory) {
  std::vector<std::string> names;
  for (std::string& name : NamesIn(directory)) {
    if (name != kPrivateDirMark) names.push_back(std::move(name));
  }
  return names;
}

std::string OnlyEntryOfPrivateDir(const std::string& directory) {
  const std::vector<std::string> names = PrivateDirEntries(directory);
  return names.size() == 1 ? names.front() : std::string();
}

bool RemoveEndedRunDirectory(const std::string& path, pid_t run, const RecordedFile& recorded) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return false;
  const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  bool tomb = false;
  if (!MadeByRun(name, run, tomb)) return false;
  const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return errno == ENOENT;
  struct stat info {};
  if (fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    const bool gone = errno == ENOENT;
    close(parentFd);
    return gone;
  }
  const int dirFd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened {};
  const bool own = dirFd >= 0 && fstat(dirFd, &opened) == 0 && OwnDirectory(opened) &&
                   opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
                   (!recorded.exists() || (static_cast<std::uint64_t>(opened.st_dev) == recorded.device &&
                                           static_cast<std::uint64_t>(opened.st_ino) == recorded.inode));
  const bool marked = own && HoldsMark(dirFd);
  const bool empty = own && !marked && IsEmpty(dirFd);
  if (dirFd >= 0) close(dirFd);
  if (!marked) {
    // Unmarked (made just before the run ended): only ever removed empty.
    const bool removed = empty && unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    close(parentFd);
    return removed;
  }
  // Out of the way under a tombstone name first, recorded as this run's own,
  // so that the removal is never done at a name anyone may reuse meanwhile
  // and is finished by a later start should this one end midway.
  std::string grave = name;
  RecordEntry graveEntry;
  if (!tomb) {
    grave = Unique(std::string(kTombPrefix) + std::to_string(getpid()) + "-XXXXXX");
    graveEntry = DirEntry(parent + "/" + grave);
    graveEntry.file.device = static_cast<std::uint64_t>(opened.st_dev);
    graveEntry.file.inode = static_cast<std::uint64_t>(opened.st_ino);
    Record(graveEntry);
    if (renameat2(parentFd, name.c_str(), parentFd, grave.c_str(), RENAME_NOREPLACE) != 0) {
      RecordGone(graveEntry);
      close(parentFd);
      return false;
    }
  }
  const int error = RemoveTreeAt(parentFd, grave.c_str(), opened.st_dev, opened.st_ino);
  if (error == ESTALE && !tomb) {
    // Something else took the name between the checks and the rename: it
    // goes back as it was.
    renameat2(parentFd, grave.c_str(), parentFd, name.c_str(), RENAME_NOREPLACE);
  }
  if (!tomb && error != ENOTEMPTY) RecordGone(graveEntry);
  close(parentFd);
  return error == 0;
}

std::optional<std::string> MakeRecordedDirectory(const std::string& pattern, int& error, RecordFlush flush) {
  error = EEXIST;
  for (int i = 0; i < 100 && error == EEXIST; ++i) {
    const std::string path = Unique(pattern);
    RecordEntry entry = DirEntry(path);
    // Recorded before it is there: a run killed right after the mkdir still
    // has it named.
    Record(entry, flush);
    if (mkdir(path.c_str(), 0700) == 0) {
      entry.file = RecordedFile::Of(path);
      Record(entry, flush);
      const int marked = WriteMark(path);
      if (marked != 0) {
        rmdir(path.c_str());
        RecordGone(entry);
        error = marked;
        return std::nullopt;
      }
      error = 0;
      return path;
    }
    error = errno;
    RecordGone(entry);
  }
  return std::nullopt;
}

std::string PrivateDirBase() {
  const char* base = std::getenv("TMPDIR");
  if (base != nullptr && *base != '\0') return base;
  return "/tmp";
}

int PrivateDirOwner(std::string_view directoryName) {
  // Beside an archive the name is hidden, and then exactly what mkdtemp
  // made: a set-aside name (".blurby-<pid>-<copy>-<name>~XXXXXX") is never
  // taken for one.
  const bool hidden = directoryName.starts_with('.');
  if (hidden) directoryName.remove_prefix(1);
  if (!directoryName.starts_with(kPrefix)) return 0;
  const std::string_view rest = directoryName.substr(kPrefix.size());
  int pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-') return 0;
  if (hidden) {
    const std::string_view unique(end + 1, static_cast<std::size_t>(rest.data() + rest.size() - (end + 1)));
    const bool made = unique.size() == 6 && std::all_of(unique.begin(), unique.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (!made) return 0;
  }
  return pid > 0 ? pid : 0;
}

// Under TMPDIR a directory holds only this run's own bytes (a member
// extracted for viewing, a description being edited), and nothing of the
// user's hangs on it: its entry needs only to survive a SIGKILL, which a
// written line does, and is not flushed to the disk (a power cut may leave
// such a directory behind in TMPDIR, never anything lost). Beside an archive
// it stands in the user's own directory, so its entry is flushed to the disk
// as well, and the next start removes it even after a power cut.
std::optional<PrivateDir> PrivateDir::Make(int* error) {
  return MakeNamed(PrivateDirBase(), "", error, RecordFlush::Written);
}

std::optional<PrivateDir> PrivateDir::MakeIn(const std::string& parent, int* error) {
  return MakeNamed(parent.empty() ? std::string(".") : parent, ".", error, RecordFlush::ToDisk);
}

std::optional<PrivateDir> PrivateDir::MakeNamed(std::string base, std::string_view lead, int* error,
                                                RecordFlush flush) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.front() != '/') {
    if (char* absolute = realpath(base.c_str(), nullptr)) {
      base = absolute;
      std::free(absolute);
    }
  }
  int made = 0;
  auto path = MakeRecordedDirectory(
      base + "/" + std::string(lead) + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX", made, flush);
  if (!path) {
    if (error != nullptr) *error = DosErrorFromErrno(made, FileCall::Other);
    return std::nullopt;
  }
  std::string pattern = *path;
  if (pattern.front() != '/') {
    if (char* absolute = realpath(pattern.c_str(), nullptr)) {
      pattern = absolute;
      std::free(absolute);
    }
  }
  if (!RememberPrivateDir(pattern)) {
    // The signal cleanup has no room for it; start-up removes it later.
  }
  if (error != nullptr) *error = 0;
  return PrivateDir(std::move(pattern));
}

PrivateDir::PrivateDir(std::string path) : path_(std::move(path)) {}

// An empty path means nothing is owned; a moved-from string isn't guaranteed to be empty.
PrivateDir::PrivateDir(PrivateDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

PrivateDir& PrivateDir::operator=(PrivateDir&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

PrivateDir::~PrivateDir() { Remove(); }

std::string PrivateDir::PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

void PrivateDir::Remove() {
  if (path_.empty()) return;
  const int error = RemoveTreeNow(path_.c_str());
  ForgetPrivateDir(path_);
  if (error == 0 || error == ENOENT) RecordGone(DirEntry(path_));
  path_.clear();
}

}  // namespace blurby::platform
