/*
 * Keeps a text log for each process of things that may need undoing later, and replays such logs
 * to find what is still open. Record() adds a '+' line and RecordGone() a '-' line, both through
 * Append(), which gets the log from RecordFd(), opened on first use. OpenEntriesOf() returns the
 * entries that no later line closed, and RewriteRecord() replaces a log with a given list. The
 * shared RecordState has one non-recursive mutex: the public functions that use the state take it,
 * so Append() and RecordFd() must be called with it held, while reading and rewriting a log take
 * no lock.
 */
#include "platform/run_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace blurby::platform {

namespace {

constexpr std::size_t kMaxPath = 4096;

struct RecordState {
  std::mutex lock;  // children are started from several threads at once
  int fd = -1;
  std::string path;
  pid_t owner = 0;  // a forked child is another run: it never writes its parent's record
  bool nameOnDisk = false;  // the record file's directory entry has been flushed
  // Counts the flushes Append() asks for; those of RewriteRecord() are not included.
  std::uint64_t flushes = 0;
};

// A function-local static is built on first use, so the state is ready even when another static
// object's constructor records something.
RecordState& State() {
  static RecordState state;
  return state;
}

// Bytes a line could not carry as they are go as %XX.
std::string Encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // A lone "%" stands for the empty text. It cannot be confused with a real percent sign, which is
  // written as "%25".
  if (text.empty()) return "%";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Space and newline separate words and lines, so they must not appear raw, and '%' must be
    // escaped for decoding to be unambiguous: "a b%" becomes "a%20b%25". Bytes from 0x80 up pass
    // unchanged.
    if (byte <= 0x20 || byte == 0x7f || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  if (text == "%") return {};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two upper-case hex digits after it is kept as it stands: "%2" and "%2f" come
    // back unchanged.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Ten words separated by single spaces: sign and kind together, two encoded texts, then seven
// unsigned numbers. ParseLine() relies on this count and order, so the two must change together.
std::string Line(char sign, const RecordEntry& entry) {
  std::string line;
  line += sign;
  line += static_cast<char>(entry.kind);
  line += ' ' + Encode(entry.path) + ' ' + Encode(entry.other);
  for (std::uint64_t value : {entry.file.device, entry.file.inode, entry.file.size,
                              static_cast<std::uint64_t>(entry.file.modifiedNs), entry.file.links,
                              static_cast<std::uint64_t>(entry.number), entry.start}) {
    line += ' ' + std::to_string(value);
  }
  line += '\n';
  return line;
}

bool ParseLine(std::string_view line, char& sign, RecordEntry& entry) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (words.size() != 10 || words[0].size() != 2) return false;
  sign = words[0][0];
  if (sign != '+' && sign != '-') return false;
  const char kind = words[0][1];
  // A new RecordKind needs its letter in this list too, or its lines are written but dropped when
  // read back.
  if (std::string_view("daocgk").find(kind) == std::string_view::npos) return false;
  entry.kind = static_cast<RecordKind>(kind);
  entry.path = Decode(words[1]);
  entry.other = Decode(words[2]);
  std::uint64_t values[7] = {};
  for (int i = 0; i < 7; ++i) {
    const std::string_view word = words[static_cast<std::size_t>(3 + i)];
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), values[i]);
    // The whole word must be a number that fits: "12x", an empty word and an overflowing value
    // each reject the line.
    if (error != std::errc() || end != word.data() + word.size()) return false;
  }
  // Signed values were written as their unsigned 64-bit form, so a time of -1 is stored as
  // 18446744073709551615 and the cast brings back -1.
  entry.file = {values[0], values[1], values[2], static_cast<std::int64_t>(values[3]), values[4]};
  entry.number = static_cast<std::int64_t>(values[5]);
  entry.start = values[6];
  return true;
}

// Tries the full path first and climbs only when a parent is missing, then makes each level on the
// way back. EEXIST counts as success, also when another process made the directory in between; it
// does not prove that a directory is there, which RecordFd() checks with lstat.
bool MakeDirectoryChain(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return false;
  if (!MakeDirectoryChain(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Flushing a directory makes the names created or renamed in it durable; flushing a file alone
// need not do that. Failure is not reported.
void SyncDirectory(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// The record file, opened (and made) the first time.
int RecordFd() {
  RecordState& state = State();
  // After a fork the child inherits an open descriptor but has another pid, so it goes on to open
  // a log of its own.
  if (state.fd >= 0 && state.owner == getpid()) return state.fd;
  state.fd = -1;
  const std::string directory = StateDirectory();
  if (directory.empty() || !MakeDirectoryChain(directory)) return -1;
  struct stat info {};
  // Private: another user can neither read nor plant entries.
  if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return -1;
  if ((info.st_mode & 077) != 0) chmod(directory.c_str(), 0700);
  // The start time tells apart two processes that were given the same pid at different times, so a
  // later one does not append to the earlier one's log.
  const std::string path = directory + "/run-" + std::to_string(getpid()) + "-" +
                           std::to_string(ProcessStartTime(getpid())) + ".log";
  if (path.size() >= kMaxPath) return -1;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  state.fd = fd;
  state.path = path;
  state.owner = getpid();
  state.nameOnDisk = false;  // flushed with the first entry that must outlast a power cut
  return fd;
}

bool Append(char sign, const RecordEntry& entry, RecordFlush flush) {
  const int fd = RecordFd();
  if (fd < 0) return false;
  // One write per line: a line is there whole or not at all. Once written it
  // survives a SIGKILL of the program, which is all that an entry for the
  // run's own processes or bytes needs.
  if (!WriteWhole(fd, Line(sign, entry))) return false;
  // An entry that guards the user's data must be on the disk before its
  // thing is made, the record file's name included; a line saying it is gone
  // may be lost: the next start then finds nothing of it to undo.
  if (sign != '+' || flush == RecordFlush::Written) return true;
  RecordState& state = State();
  // Done once per opened log, so the first entry flushed to disk adds 2 to the count and each
  // later one adds 1.
  if (!state.nameOnDisk) {
    const std::size_t slash = state.path.find_last_of('/');
    if (slash != std::string::npos) SyncDirectory(state.path.substr(0, slash));
    state.nameOnDisk = true;
    ++state.flushes;
  }
  ++state.flushes;
  // On false here the line has been written, but its arrival on the disk is not confirmed.
  return fdatasync(fd) == 0;
}

}  // namespace

// lstat describes a symbolic link itself, not its target. When the path cannot be examined, the
// default-made value is returned.
RecordedFile RecordedFile::Of(const std::string& path) {
  RecordedFile file;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return file;
  file.device = static_cast<std::uint64_t>(info.st_dev);
  file.inode = static_cast<std::uint64_t>(info.st_ino);
  file.size = static_cast<std::uint64_t>(info.st_size);
  file.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  file.links = static_cast<std::uint64_t>(info.st_nlink);
  return file;
}

// Entries match by kind and path alone, or by kind and number for a child group. A '-' line
// therefore closes its '+' line even when the file details differ, as when PrivateDir::Remove()
// passes only the path.
std::string RecordEntry::key() const {
  std::string key(1, static_cast<char>(kind));
  key += kind == RecordKind::ChildGroup ? std::to_string(number) : path;
  return key;
}

// With neither variable holding an absolute path the result is empty; no log can then be opened
// and Record() returns false.
std::string StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute path counts, as for every XDG directory.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/blurby";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/blurby";
  return {};
}

bool Record(const RecordEntry& entry, RecordFlush flush) {
  const std::lock_guard<std::mutex> hold(State().lock);
  return Append('+', entry, flush);
}

void RecordGone(const RecordEntry& entry) {
  const std::lock_guard<std::mutex> hold(State().lock);
  // With no log open in this process there is nothing to close, so none is created just for a '-'
  // line.
  if (State().fd >= 0 && State().owner == getpid()) Append('-', entry, RecordFlush::Written);
}

std::uint64_t ProcessStartTime(pid_t pid) {
  if (pid <= 0) return 0;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[1024];
  const ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0) return 0;
  const std::string_view text(buffer, static_cast<std::size_t>(got));
  // The name (field 2) is in parentheses and may hold anything: count from
  // the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return 0;
  std::string_view rest = text.substr(close + 1);
  std::vector<std::string_view> fields;  // fields 3...
  for (std::size_t at = 0; at < rest.size();) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    const std::size_t end = std::min(rest.find(' ', at), rest.size());
    if (end > at) fields.push_back(rest.substr(at, end - at));
    at = end;
  }
  // The list starts at field 3, so index 19 is field 22, the start time; 20 fields are needed to
  // reach it.
  if (fields.size() < 20) return 0;
  // An ended process not yet waited for runs no more.
  if (fields[0] == "Z" || fields[0] == "X") return 0;
  std::uint64_t start = 0;
  const std::string_view word = fields[19];
  std::from_chars(word.data(), word.data() + word.size(), start);
  return start;
}

bool ProcessRunning(pid_t pid, std::uint64_t start) {
  // Zero means no live process was found, so it never matches. If a log names pid 4321 with start
  // 900 and that pid now belongs to a process started at 5000, the recorded one has ended.
  return start != 0 && ProcessStartTime(pid) == start;
}

std::string RunRecordPath() {
  const std::lock_guard<std::mutex> hold(State().lock);
  return State().path;
}

std::vector<RecordEntry> OpenEntriesOf(const std::string& recordPath) {
  std::vector<RecordEntry> entries;
  const int fd = open(recordPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return entries;
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  // Holds the newest open entry for each key. For the lines +A, +B, +A, -B the entries get indexes
  // 0, 1 and 2; the repeat marks 0 gone, the '-' marks 1 gone, and only the second A is returned.
  std::map<std::string, std::size_t> where;  // key -> index in `entries`
  std::vector<bool> gone;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line cut short: never written whole
    char sign = 0;
    RecordEntry entry;
    // A line that does not parse is skipped, and reading goes on with the next.
    if (ParseLine(std::string_view(text).substr(at, end - at), sign, entry)) {
      const std::string key = entry.key();
      auto found = where.find(key);
      if (sign == '+') {
        // A repeated '+' replaces the earlier entry: MakeRecordedDirectory() records a path before
        // the mkdir and again with the file's identity after it.
        if (found != where.end()) gone[found->second] = true;
        where[key] = entries.size();
        entries.push_back(entry);
        gone.push_back(false);
      } else if (found != where.end()) {
        gone[found->second] = true;
        where.erase(found);
      }
    }
    at = end + 1;
  }
  std::vector<RecordEntry> still;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!gone[i]) still.push_back(entries[i]);
  }
  return still;
}

bool RewriteRecord(const std::string& path, const std::vector<RecordEntry>& entries) {
  if (entries.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  // The new content is completed and flushed under another name, then renamed over the old log, so
  // a crash midway leaves the old log whole.
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = true;
  for (const RecordEntry& entry : entries) written = written && WriteWhole(fd, Line('+', entry));
  written = written && fsync(fd) == 0;
  close(fd);
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) SyncDirectory(path.substr(0, slash));
  return true;
}

std::uint64_t RecordFlushesSoFar() {
  const std::lock_guard<std::mutex> hold(State().lock);
  return State().flushes;
}

void EndRunRecord() {
  RecordState& state = State();
  const std::lock_guard<std::mutex> hold(state.lock);
  // A forked child that has opened no log of its own stops here, leaving its parent's file alone.
  if (state.fd < 0 || state.owner != getpid()) return;
  // Whatever is still open stays recorded for the next start.
  if (OpenEntriesOf(state.path).empty()) unlink(state.path.c_str());
  close(state.fd);
  state.fd = -1;
  state.path.clear();
}

void ResetRunRecord() {
  RecordState& state = State();
  const std::lock_guard<std::mutex> hold(state.lock);
  // Unlike EndRunRecord(), this deletes the log even with entries still open, but only if this
  // process owns it; a forked child just forgets the inherited state.
  if (state.fd >= 0 && state.owner == getpid()) {
    close(state.fd);
    unlink(state.path.c_str());
  }
  state.fd = -1;
  state.path.clear();
  state.flushes = 0;
}

}  // namespace blurby::platform
