#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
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

int RemoveStalePrivateDirsIn(const std::string& base, bool hiddenOnly);

bool ProcessAlive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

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
  std::string pattern = base + "/" + std::string(lead) + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {  // mkdtemp makes it 0700
    if (error != nullptr) *error = DosErrorFromErrno(errno, FileCall::Other);
    return std::nullopt;
  }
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
  RemoveTreeNow(path_.c_str());
  ForgetPrivateDir(path_);
  path_.clear();
}

int RemoveStalePrivateDirs() {
  int removed = RemoveStalePrivateDirsIn(PrivateDirBase(), false);
  // Beside the archives of the directory the program works in.
  char here[PATH_MAX];
  char* base = realpath(PrivateDirBase().c_str(), nullptr);
  const bool same = base != nullptr && getcwd(here, sizeof here) != nullptr && std::strcmp(base, here) == 0;
  std::free(base);
  // There only the hidden ones: a user's own "blurby-..." stays.
  if (!same) removed += RemoveStalePrivateDirsIn(".", true);
  return removed;
}

namespace {

int RemoveStalePrivateDirsIn(const std::string& base, bool hiddenOnly) {
  DIR* listing = opendir(base.c_str());
  if (listing == nullptr) return 0;
  std::vector<std::string> stale;
  const uid_t me = geteuid();
  while (const dirent* entry = readdir(listing)) {
    const int owner = PrivateDirOwner(entry->d_name);
    if (owner == 0 || owner == getpid() || ProcessAlive(owner)) continue;
    if (hiddenOnly && entry->d_name[0] != '.') continue;
    struct stat info {};
    const std::string path = base + "/" + entry->d_name;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != me) continue;
    stale.push_back(path);
  }
  closedir(listing);
  int removed = 0;
  for (const std::string& path : stale) {
    if (RemoveTreeNow(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

}  // namespace blurby::platform
