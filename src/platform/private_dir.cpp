#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/dos_error.h"
#include "platform/run_record.h"
#include "platform/signal_cleanup.h"

namespace blurby::platform {

namespace {

constexpr std::string_view kPrefix = "blurby-";

struct LinuxDirent64 {
  ino64_t inode;
  off64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the directory open as `dirFd`; `depth` more levels of
// subdirectories are emptied and removed too.
void EmptyDirectory(int dirFd, int depth) {
  alignas(8) char buffer[4096];
  // A name is unlinked while the listing goes on: read again from the start
  // until a pass removes nothing, so that no entry is skipped.
  for (int pass = 0; pass < 64; ++pass) {
    lseek(dirFd, 0, SEEK_SET);
    bool removedAny = false;
    for (;;) {
      const long got = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->length;
        if (IsDotOrDotDot(entry->name)) continue;
        if (unlinkat(dirFd, entry->name, 0) == 0) {
          removedAny = true;
          continue;
        }
        if (errno != EISDIR || depth <= 0) continue;
        const int sub = openat(dirFd, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        EmptyDirectory(sub, depth - 1);
        close(sub);
        if (unlinkat(dirFd, entry->name, AT_REMOVEDIR) == 0) removedAny = true;
      }
    }
    if (!removedAny) return;
  }
}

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

}  // namespace

std::optional<std::string> MakeRecordedDirectory(const std::string& pattern, int& error) {
  error = EEXIST;
  for (int i = 0; i < 100 && error == EEXIST; ++i) {
    const std::string path = Unique(pattern);
    RecordEntry entry = DirEntry(path);
    // Recorded before it is there: a run killed right after the mkdir still
    // has it named.
    Record(entry);
    if (mkdir(path.c_str(), 0700) == 0) {
      entry.file = RecordedFile::Of(path);
      Record(entry);
      error = 0;
      return path;
    }
    error = errno;
    RecordGone(entry);
  }
  return std::nullopt;
}

int RemoveTreeNow(const char* path) {
  const int dirFd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return errno;
  EmptyDirectory(dirFd, 2);
  close(dirFd);
  return rmdir(path) == 0 ? 0 : errno;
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

std::optional<PrivateDir> PrivateDir::Make(int* error) { return MakeNamed(PrivateDirBase(), "", error); }

std::optional<PrivateDir> PrivateDir::MakeIn(const std::string& parent, int* error) {
  return MakeNamed(parent.empty() ? std::string(".") : parent, ".", error);
}

std::optional<PrivateDir> PrivateDir::MakeNamed(std::string base, std::string_view lead, int* error) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.front() != '/') {
    if (char* absolute = realpath(base.c_str(), nullptr)) {
      base = absolute;
      std::free(absolute);
    }
  }
  int made = 0;
  auto path = MakeRecordedDirectory(
      base + "/" + std::string(lead) + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX", made);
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
