#include "platform/run_recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/private_dir.h"
#include "platform/run_record.h"

namespace blurby::platform {

namespace {

constexpr std::string_view kRecordPrefix = "run-";
constexpr std::string_view kRecordSuffix = ".log";

// The run a record file belongs to, from its name "run-<pid>-<start>.log".
bool RunOfRecord(std::string_view name, pid_t& pid, std::uint64_t& start) {
  if (!name.starts_with(kRecordPrefix) || !name.ends_with(kRecordSuffix)) return false;
  std::string_view rest = name.substr(kRecordPrefix.size(), name.size() - kRecordPrefix.size() - kRecordSuffix.size());
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end == rest.data() + rest.size() || *end != '-' || pid <= 0) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  const auto [end2, error2] = std::from_chars(rest.data(), rest.data() + rest.size(), start);
  return error2 == std::errc() && end2 == rest.data() + rest.size();
}

bool Mine(const std::string& path, bool directory) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || info.st_uid != geteuid()) return false;
  return directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

void Pause(long milliseconds) {
  const timespec step{0, milliseconds * 1'000'000L};
  nanosleep(&step, nullptr);
}

// True while a process of the group `group` runs (one that has ended and
// waits to be reaped runs no more).
bool GroupRunning(pid_t group) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return kill(-group, 0) == 0;
  bool running = false;
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0) continue;
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos || close + 2 >= text.size()) continue;
    // After the name: state, parent, group.
    const char state = text[close + 2];
    std::string_view rest = text.substr(close + 3);
    pid_t fields[2] = {};
    for (pid_t& field : fields) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), field);
      if (error != std::errc()) break;
      rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    }
    if (fields[1] == group && state != 'Z' && state != 'X') {
      running = true;
      break;
    }
  }
  closedir(proc);
  return running;
}

// A child group of the dead run that is still alive: the leader with its
// recorded start time, or, the leader gone, a group of its number (which no
// new process can take while members of the old one live).
bool EndGroup(const RecordEntry& entry) {
  const auto leader = static_cast<pid_t>(entry.number);
  if (leader <= 1) return false;
  const std::uint64_t start = ProcessStartTime(leader);
  const bool leaderOurs = start != 0 && start == entry.start;
  const bool leaderOther = start != 0 && start != entry.start;
  if (leaderOther) return false;
  if (!leaderOurs && !GroupRunning(leader)) return false;
  kill(-leader, SIGKILL);
  if (leaderOurs) kill(leader, SIGKILL);
  // Gone before anything is put back: a dying archiver writes nothing more.
  for (int i = 0; i < 100 && (GroupRunning(leader) || ProcessRunning(leader, entry.start)); ++i) Pause(10);
  return true;
}

// The kept copy of an archive a DOS line was changing: the archive as it was
// comes back unless it is still unchanged.
bool RestoreArchive(const RecordEntry& entry) {
  const RecordedFile now = RecordedFile::Of(entry.other);
  const RecordedFile copy = RecordedFile::Of(entry.path);
  const bool copyWhole = copy.exists() && Mine(entry.path, false) &&
                         copy.inode == static_cast<std::uint64_t>(entry.number) && copy.size == entry.file.size &&
                         copy.modifiedNs == entry.file.modifiedNs;
  if (now.unchangedFrom(entry.file)) {
    if (copyWhole) unlink(entry.path.c_str());  // a copy, or a second link of it
    return false;
  }
  if (!copyWhole) return false;
  return std::rename(entry.path.c_str(), entry.other.c_str()) == 0;
}

// The name to show for a file left set aside: as the user finds it.
std::string ShownName(const std::string& path) {
  const std::string here = AbsolutePath("");
  if (path.starts_with(here) && path.find('/', here.size()) == std::string::npos) return path.substr(here.size());
  return path;
}

// The set-aside file is still, byte for byte as far as size and time tell,
// the user's file the record names, and the only name it has: a file with a
// second link (made by anyone who could link it) is not put back.
bool AsMade(const RecordedFile& now, const RecordEntry& entry) {
  return now.unchangedFrom(entry.file) && entry.file.links == 1 && now.links == 1;
}

bool PutBackAside(const RecordEntry& entry, const std::vector<RecordEntry>& entries) {
  const RecordedFile aside = RecordedFile::Of(entry.path);
  // Not there: never moved, or back already.
  if (!aside.exists()) return true;
  // Anything but the very file recorded, as it was, stays where it is (and is
  // named to the user).
  if (!AsMade(aside, entry) || !Mine(entry.path, false)) return false;
  if (RenameWithoutReplacing(entry.path, entry.other) == 0) return true;
  // Its real name holds the run's own copy, unchanged since it was recorded.
  const RecordedFile real = RecordedFile::Of(entry.other);
  for (const RecordEntry& own : entries) {
    if (own.kind == RecordKind::OwnCopy && own.path == entry.other && real.unchangedFrom(own.file) &&
        Mine(entry.other, false)) {
      return std::rename(entry.path.c_str(), entry.other.c_str()) == 0;
    }
  }
  return false;
}

void RecoverRecord(const std::string& recordPath, pid_t run, Recovery& recovery) {
  const int lock = open(recordPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (lock < 0) return;
  // Another start at the same time deals with it.
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    return;
  }
  const std::vector<RecordEntry> entries = OpenEntriesOf(recordPath);
  std::vector<RecordEntry> kept;
  for (const RecordEntry& entry : entries) {
    if (entry.kind == RecordKind::ChildGroup && EndGroup(entry)) ++recovery.groupsEnded;
  }
  for (const RecordEntry& entry : entries) {
    if (entry.kind == RecordKind::ArchiveCopy && RestoreArchive(entry)) {
      recovery.archivesRestored.push_back(entry.other);
    }
  }
  for (const RecordEntry& entry : entries) {
    if (entry.kind != RecordKind::SetAside || PutBackAside(entry, entries)) continue;
    recovery.leftovers.push_back({ShownName(entry.path), ShownName(entry.other)});
    kept.push_back(entry);
    for (const RecordEntry& own : entries) {
      if (own.kind == RecordKind::OwnCopy && own.path == entry.other) kept.push_back(own);
    }
  }
  for (const RecordEntry& entry : entries) {
    if (entry.kind == RecordKind::CopyFile && Mine(entry.path, false)) unlink(entry.path.c_str());
  }
  for (const RecordEntry& entry : entries) {
    // Only the run's very own directory, holding its mark (private_dir.h).
    if (entry.kind == RecordKind::PrivateDir) RemoveEndedRunDirectory(entry.path, run, entry.file);
  }
  RewriteRecord(recordPath, kept);
  close(lock);
}

}  // namespace

Recovery RecoverEndedRuns() {
  Recovery recovery;
  const std::string directory = StateDirectory();
  if (directory.empty()) return recovery;
  struct EndedRun {
    std::string record;
    pid_t pid = 0;
    std::uint64_t start = 0;
  };
  std::vector<EndedRun> records;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      pid_t pid = 0;
      std::uint64_t start = 0;
      if (!RunOfRecord(entry->d_name, pid, start)) continue;
      if (pid == getpid() || ProcessRunning(pid, start)) continue;
      records.push_back({directory + "/" + entry->d_name, pid, start});
    }
    closedir(listing);
  }
  for (const EndedRun& ended : records) {
    if (Mine(ended.record, false)) RecoverRecord(ended.record, ended.pid, recovery);
  }
  return recovery;
}

}  // namespace blurby::platform
