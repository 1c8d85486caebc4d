#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/signal_cleanup.h"
#include "platform/spawn_setup.h"

extern char** environ;

namespace blurby::platform {

namespace {

constexpr std::size_t kMaxErrorOutput = 4096;

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  return "/usr/local/bin:/usr/bin:/bin";
}

constexpr int kPollMs = 50;
constexpr int kGracePolls = 40;  // two seconds for a stopped child to end
// What an ended child's output pipe is still read for.
constexpr std::int64_t kDrainMs = 500;

void Keep(std::string& kept, const char* bytes, std::size_t count) {
  const std::size_t room = kMaxErrorOutput - kept.size();
  kept.append(bytes, std::min(room, count));
}

// Sends `sig` to the child's process group (it leads one) and to the child.
void SignalChild(pid_t child, int sig) {
  kill(-child, sig);
  kill(child, sig);
}

// The child has ended (it is left unreaped) or is not ours to wait for.
bool Ended(pid_t child) {
  siginfo_t ended{};
  ended.si_pid = 0;
  if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT | WNOHANG) == 0) {
    return ended.si_pid == child;
  }
  return errno == ECHILD;
}

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Reads the child's output until the child has ended, keeping the first part;
// asks `stopRequested` meanwhile and stops the child when it says so. The
// child's end is what counts, not the pipe's: a process it left behind in a
// session of its own may hold the pipe open for ever, so once the child has
// ended what is still there is read for at most kDrainMs and the rest is
// left. The child is left ended but not reaped.
void WatchUntilEnded(pid_t child, int fd, const ChildOptions& options, ChildResult& result) {
  bool open = true;
  int stopPolls = -1;         // polls since the stop; -1 before it
  std::int64_t endedAt = -1;  // when the child was seen ended
  for (;;) {
    if (endedAt < 0 && Ended(child)) endedAt = MonotonicMs();
    if (endedAt >= 0 && (!open || MonotonicMs() - endedAt >= kDrainMs)) return;
    if (endedAt < 0) {
      if (stopPolls < 0 && options.stopRequested && options.stopRequested()) {
        result.cancelled = true;
        SignalChild(child, SIGTERM);
        stopPolls = 0;
      } else if (stopPolls >= 0 && ++stopPolls == kGracePolls) {
        SignalChild(child, SIGKILL);
      }
    }
    if (!open) {
      timespec pause{0, kPollMs * 1'000'000L};
      nanosleep(&pause, nullptr);
      continue;
    }
    pollfd ready{fd, POLLIN, 0};
    const int got = poll(&ready, 1, kPollMs);
    if (got < 0 && errno != EINTR) open = false;
    if (got <= 0) continue;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      open = false;
      continue;
    }
    Keep(result.errorOutput, buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<std::string> FindOnPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const std::string path = SearchPath();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    const std::string directory = path.substr(start, end == std::string::npos ? end : end - start);
    if (directory.starts_with('/')) {
      std::string candidate = directory + "/" + std::string(name);
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

std::optional<std::string> CommandInterpreter() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("COMSPEC=")) return std::string(text.substr(8));
  }
  return std::nullopt;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args) {
  return RunChild(program, args, ChildOptions{});
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
  ChildResult result;
  std::string path = program;
  if (program.find('/') == std::string::npos) {
    auto found = FindOnPath(program);
    if (!found) return result;
    path = *found;
  }
  if (!IsExecutableFile(path)) return result;

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return result;

  SpawnRequest request;
  request.path = path;
  request.argv.push_back(program);
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.workingDirectory = options.workingDirectory;
  request.outputFd = errorPipe[1];
  request.errorFd = errorPipe[1];
  // Its own cap, set in the child: this program's limit stays as it is.
  request.maxFileBytes = options.maxFileBytes;
  int spawnError = 0;
  auto spawned = SpawnGuarded(request, spawnError);
  close(errorPipe[1]);
  if (!spawned) {
    close(errorPipe[0]);
    return result;
  }
  const pid_t child = spawned->pid;
  result.started = true;
  // Ended but not yet reaped, its number cannot go to another process while
  // the signal handler may still send to it.
  WatchUntilEnded(child, errorPipe[0], options, result);
  close(errorPipe[0]);
  EndGuard(*spawned);
  ForgetChild();
  int status = 0;
  pid_t done;
  do {
    done = waitpid(child, &status, 0);
  } while (done < 0 && errno == EINTR);
  ForgetGroup(*spawned);
  if (done == child && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.hitFileLimit = done == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
  return result;
}

}  // namespace blurby::platform
