#include "platform/spawn_setup.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/run_record.h"
#include "platform/signal_cleanup.h"

extern char** environ;

namespace blurby::platform {

namespace {

constexpr char kDismiss = 'x';
constexpr char kGo = 'g';

// Everything from `from` up is closed when the child execs.
void CloseOnExecFrom(int from, int keep) {
  if (syscall(SYS_close_range, from, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = from; fd < 1024; ++fd) {
    if (fd != keep) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

// Closes every descriptor from 3 up but `keep`.
void CloseAllBut(int keep) {
  const bool closed = keep < 3 ? syscall(SYS_close_range, 3, ~0U, 0) == 0
                               : (keep == 3 || syscall(SYS_close_range, 3, keep - 1, 0) == 0) &&
                                     syscall(SYS_close_range, keep + 1, ~0U, 0) == 0;
  if (closed) return;
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep) close(fd);
  }
}

void EndGroupNow(pid_t leader) {
  kill(-leader, SIGKILL);
  kill(leader, SIGKILL);
}

void IgnoreSignal(int) {}

// The guard, in the forked copy of the program: only async-signal-safe calls.
[[noreturn]] void GuardGroup(pid_t program, pid_t leader, int pipeFd) {
  setsid();
  struct sigaction wake {};
  wake.sa_handler = IgnoreSignal;
  sigaction(SIGTERM, &wake, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The program may have died before the death signal was set.
  if (getppid() != program) {
    EndGroupNow(leader);
    _exit(0);
  }
  // It holds nothing of the program's: no terminal, no file.
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
  }
  CloseAllBut(pipeFd);
  sigset_t waiting;
  sigemptyset(&waiting);
  for (;;) {
    pollfd watched{pipeFd, POLLIN, 0};
    const int ready = ppoll(&watched, 1, nullptr, &waiting);
    if (ready < 0) {
      if (errno == EINTR && getppid() == program) continue;  // a stray SIGTERM
      if (errno != EINTR) continue;
      EndGroupNow(leader);
      _exit(0);
    }
    char got = 0;
    const ssize_t n = read(pipeFd, &got, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n == 1 && got == kDismiss) _exit(0);
    if (n == 1) continue;
    // The pipe's other end closed without a word: the program is gone.
    EndGroupNow(leader);
    _exit(0);
  }
}

// The child, in the forked copy of the program: only async-signal-safe calls
// up to the exec. Reports an errno value on `reportFd` when it cannot run.
[[noreturn]] void StartChild(pid_t program, const SpawnRequest& request, char* const* argv, int gateFd,
                             int reportFd, const sigset_t& mask) {
  auto fail = [reportFd](int error) {
    while (write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
  };
  if (setsid() < 0) fail(errno);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != program) _exit(127);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &standard, nullptr);
  }
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0) fail(errno);
  if (dup2(null, 0) < 0) fail(errno);
  if (request.outputFd >= 0 && dup2(request.outputFd, 1) < 0) fail(errno);
  if (request.errorFd >= 0 && dup2(request.errorFd, 2) < 0) fail(errno);
  if (!request.workingDirectory.empty() && chdir(request.workingDirectory.c_str()) != 0) fail(errno);
  if (request.maxFileBytes > 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
      if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > request.maxFileBytes) {
        limit.rlim_cur = static_cast<rlim_t>(request.maxFileBytes);
      }
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
  }
  // Held until the guard watches and the record names the group.
  char go = 0;
  ssize_t got;
  do {
    got = read(gateFd, &go, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1 || go != kGo) _exit(127);
  CloseOnExecFrom(3, reportFd);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  execve(request.path.c_str(), argv, environ);
  fail(errno);
  _exit(127);
}

RecordEntry GroupEntry(const SpawnedChild& child) {
  RecordEntry entry;
  entry.kind = RecordKind::ChildGroup;
  entry.number = child.pid;
  entry.start = child.start;
  return entry;
}

void CloseBoth(int fds[2]) {
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
  fds[0] = fds[1] = -1;
}

}  // namespace

std::optional<SpawnedChild> SpawnGuarded(const SpawnRequest& request, int& error) {
  std::vector<char*> argv;
  for (const std::string& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int gate[2] = {-1, -1};
  int report[2] = {-1, -1};
  int guardPipe[2] = {-1, -1};
  if (pipe2(gate, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0 || pipe2(guardPipe, O_CLOEXEC) != 0) {
    error = errno;
    CloseBoth(gate);
    CloseBoth(report);
    CloseBoth(guardPipe);
    return std::nullopt;
  }
  // Nothing runs a handler in either copy until the child is known to the
  // signal clean-up; the child gets the mask the caller had.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  const pid_t program = getpid();

  SpawnedChild child;
  child.pid = fork();
  if (child.pid == 0) {
    close(gate[1]);
    close(report[0]);
    StartChild(program, request, argv.data(), gate[0], report[1], previous);
  }
  close(gate[0]);
  close(report[1]);
  gate[0] = report[1] = -1;
  if (child.pid < 0) {
    error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    CloseBoth(gate);
    CloseBoth(report);
    CloseBoth(guardPipe);
    return std::nullopt;
  }
  child.start = ProcessStartTime(child.pid);
  child.guard = fork();
  if (child.guard == 0) {
    close(guardPipe[1]);
    GuardGroup(program, child.pid, guardPipe[0]);
  }
  close(guardPipe[0]);
  child.guardFd = guardPipe[1];
  if (child.guard < 0) {
    error = errno;
    EndGroupNow(child.pid);  // never let run unguarded
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    CloseBoth(gate);
    CloseBoth(report);
    close(child.guardFd);
    return std::nullopt;
  }
  // Written before the gate opens, but not flushed to the disk: the entry
  // matters only when the program and the guard are both gone while the
  // group runs, which a SIGKILL can do and which leaves written lines in the
  // record; a power cut ends the group with them.
  Record(GroupEntry(child), RecordFlush::Written);
  WatchChild(child.pid, child.guardFd);
  const char go = kGo;
  while (write(gate[1], &go, 1) < 0 && errno == EINTR) {
  }
  close(gate[1]);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // The exec closes the report pipe; a number on it says why it failed.
  int childError = 0;
  ssize_t got;
  do {
    got = read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof childError)) {
    error = childError;
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(child.pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    EndGuard(child);
    ForgetChild();
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ForgetGroup(child);
    return std::nullopt;
  }
  error = 0;
  return child;
}

void EndGuard(SpawnedChild& child) {
  if (child.guard <= 0) return;
  // What the child left running in its group ends with it.
  kill(-child.pid, SIGKILL);
  const char dismiss = kDismiss;
  while (write(child.guardFd, &dismiss, 1) < 0 && errno == EINTR) {
  }
  close(child.guardFd);
  child.guardFd = -1;
  while (waitpid(child.guard, nullptr, 0) < 0 && errno == EINTR) {
  }
  child.guard = 0;
}

void ForgetGroup(const SpawnedChild& child) { RecordGone(GroupEntry(child)); }

}  // namespace blurby::platform
