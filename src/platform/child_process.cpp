#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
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

// Only what is safe between fork and exec: the child's own session (no
// controlling terminal, so a program that opens /dev/tty to ask a question
// fails at once instead of waiting unseen under the progress box; and its own
// process group, which the signal cleanup ends as a whole), its three
// standard files and no other file of ours, its own file size cap, SIGPIPE
// and SIGXFSZ at their defaults whatever this program does with them, and
// the signal mask the program had.
[[noreturn]] void BecomeChild(const char* path, char* const* argv, const ChildOptions& options, int outputFd,
                              const sigset_t& mask, int reportFd) {
  int error = 0;
  if (setsid() < 0) error = errno;
  if (error == 0 && !options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) error = errno;
  const int input = error == 0 ? open("/dev/null", O_RDONLY) : -1;
  if (error == 0 && input < 0) error = errno;
  if (error == 0 && (dup2(input, 0) < 0 || dup2(outputFd, 1) < 0 || dup2(outputFd, 2) < 0)) error = errno;
  if (error == 0 && options.maxFileBytes > 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > options.maxFileBytes)) {
      limit.rlim_cur = static_cast<rlim_t>(options.maxFileBytes);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) error = errno;
    }
  }
  if (error == 0) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGPIPE, &defaults, nullptr);
    sigaction(SIGXFSZ, &defaults, nullptr);
    // The archiver gets no file of ours beyond its three; the report pipe
    // closes itself on exec.
    if (reportFd > 3) close_range(3, static_cast<unsigned>(reportFd) - 1, 0);
    close_range(static_cast<unsigned>(reportFd) + 1, ~0U, 0);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    execv(path, argv);
    error = errno;
  }
  const ssize_t written = write(reportFd, &error, sizeof error);
  (void)written;
  _exit(127);
}

// Starts the child; its pid, or 0 with `error` set when it could not be run.
pid_t StartChild(const std::string& path, char* const* argv, const ChildOptions& options, int outputFd,
                 const sigset_t& mask, int& error) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    return 0;
  }
  const pid_t child = fork();
  if (child == 0) BecomeChild(path.c_str(), argv, options, outputFd, mask, report[1]);
  error = child < 0 ? errno : 0;
  close(report[1]);
  if (child > 0) {
    // Nothing comes through the pipe when the exec worked: it closed there.
    ssize_t got;
    do {
      got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
      close(report[0]);
      return 0;
    }
    error = 0;
  }
  close(report[0]);
  return child > 0 ? child : 0;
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

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // A signal that ends the program while the child runs ends the child too:
  // it must not go on changing files after the program has put them back.
  const sigset_t ending = EndingSignals();
  sigset_t previousMask;
  pthread_sigmask(SIG_BLOCK, &ending, &previousMask);
  int spawnError = 0;
  const pid_t child = StartChild(path, argv.data(), options, errorPipe[1], previousMask, spawnError);
  if (child > 0) WatchChild(child);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  close(errorPipe[1]);
  if (child <= 0) {
    close(errorPipe[0]);
    return result;
  }
  result.started = true;
  // Ended but not yet reaped, its number cannot go to another process while
  // the signal handler may still send to it.
  WatchUntilEnded(child, errorPipe[0], options, result);
  close(errorPipe[0]);
  ForgetChild();
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.hitFileLimit = WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
  return result;
}

}  // namespace blurby::platform
