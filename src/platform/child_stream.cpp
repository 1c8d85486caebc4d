#include "platform/child_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/signal_cleanup.h"
#include "platform/spawn_setup.h"

extern char** environ;

namespace blurby::platform {

namespace {

constexpr std::size_t kMaxMessages = 4096;

struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile; the copies made by
    // dup2 in the child do not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void Close() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
    read = write = -1;
  }
};

// Leaves -1 behind, so a second call does nothing and poll skips the entry.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// How often a wait looks at the child and asks its StopCheck.
constexpr int kSliceMs = 100;
// What an ended child's output pipes are still read for.
constexpr std::int64_t kDrainMs = 500;

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Ended (left unreaped), or not ours to wait for.
bool Ended(pid_t child) {
  siginfo_t ended{};
  ended.si_pid = 0;
  if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT | WNOHANG) == 0) {
    return ended.si_pid == child;
  }
  return errno == ECHILD;
}

}  // namespace

std::optional<StreamingChild> StreamingChild::Start(const StreamChildSettings& settings) {
  if (access(settings.program.c_str(), X_OK) != 0) return std::nullopt;
  Pipe output, errors;
  if (!output.Open()) return std::nullopt;
  if (!errors.Open()) {
    output.Close();
    return std::nullopt;
  }

  SpawnRequest request;
  request.path = settings.program;
  request.argv = {settings.program};
  request.argv.insert(request.argv.end(), settings.args.begin(), settings.args.end());
  request.workingDirectory = settings.workingDirectory;
  request.outputFd = output.write;
  request.errorFd = errors.write;
  // Its own cap, set in the child: this program's limit stays as it is.
  request.maxFileBytes = settings.maxFileBytes;
  int spawnError = 0;
  auto spawned = SpawnGuarded(request, spawnError);
  close(output.write);
  close(errors.write);
  if (!spawned) {
    close(output.read);
    close(errors.read);
    return std::nullopt;
  }
  fcntl(errors.read, F_SETFL, O_NONBLOCK);
  return StreamingChild(*spawned, output.read, errors.read);
}

StreamingChild::StreamingChild(const SpawnedChild& spawned, int outputFd, int errorFd)
    : pid_(spawned.pid), spawned_(spawned), outputFd_(outputFd), errorFd_(errorFd) {}

StreamingChild::StreamingChild(StreamingChild&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      spawned_(std::exchange(other.spawned_, SpawnedChild{})),
      outputFd_(std::exchange(other.outputFd_, -1)),
      errorFd_(std::exchange(other.errorFd_, -1)),
      messages_(std::move(other.messages_)),
      hitFileLimit_(other.hitFileLimit_),
      cancelled_(other.cancelled_),
      endedAt_(other.endedAt_),
      nextCheck_(other.nextCheck_) {}

StreamingChild& StreamingChild::operator=(StreamingChild&& other) noexcept {
  if (this != &other) {
    Stop();
    pid_ = std::exchange(other.pid_, 0);
    spawned_ = std::exchange(other.spawned_, SpawnedChild{});
    outputFd_ = std::exchange(other.outputFd_, -1);
    errorFd_ = std::exchange(other.errorFd_, -1);
    messages_ = std::move(other.messages_);
    hitFileLimit_ = other.hitFileLimit_;
    cancelled_ = other.cancelled_;
    endedAt_ = other.endedAt_;
    nextCheck_ = other.nextCheck_;
  }
  return *this;
}

StreamingChild::~StreamingChild() { Stop(); }

// Reads what is there on `fd` (non-blocking for the error pipe), keeping the
// first part; closes it at its end.
void StreamingChild::KeepMessages(int fd, std::size_t limit) {
  char buffer[1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;  // nothing more just now
    if (got == 0) {
      if (fd == errorFd_) CloseFd(errorFd_);
      if (fd == outputFd_) CloseFd(outputFd_);
      return;
    }
    // Text past the limit is still read, just dropped, so the child can go on writing. With 4000
    // bytes kept, a limit of 4096 and 500 read, 96 are added and 404 dropped.
    const std::size_t room = limit - std::min(limit, messages_.size());
    messages_.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    if (fd == outputFd_) return;  // blocking: one read per wake-up
  }
}

// One wait of at most kSliceMs on the pipes in `watched`; between waits it
// notes the child's end and asks `stopRequested`, stopping the child when it
// says so. The pipes of a child that ended kDrainMs ago are closed: whatever
// still holds them open is not waited for. poll's count (0: nothing yet), or
// -1 when the wait is over.
int StreamingChild::PollPipes(pollfd* watched, nfds_t count, const StopCheck& stopRequested) {
  if (pid_ > 0 && MonotonicMs() >= nextCheck_) {
    nextCheck_ = MonotonicMs() + kSliceMs;
    if (endedAt_ < 0 && Ended(pid_)) endedAt_ = MonotonicMs();
    if (endedAt_ < 0 && stopRequested && stopRequested()) {
      cancelled_ = true;
      Stop();
      return -1;
    }
  }
  if (endedAt_ >= 0 && MonotonicMs() - endedAt_ >= kDrainMs) {
    CloseFds();
    return -1;
  }
  const int ready = poll(watched, count, kSliceMs);
  if (ready < 0 && errno == EINTR) return 0;
  return ready;
}

std::size_t StreamingChild::ReadOutput(char* destination, std::size_t count, const StopCheck& stopRequested) {
  while (outputFd_ >= 0) {
    pollfd watched[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    const int ready = PollPipes(watched, errorFd_ >= 0 ? 2 : 1, stopRequested);
    if (ready < 0) return 0;
    if (ready == 0) continue;
    if (errorFd_ >= 0 && watched[1].revents != 0) KeepMessages(errorFd_, kMaxMessages);
    if (watched[0].revents == 0) continue;
    const ssize_t got = read(outputFd_, destination, count);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) return static_cast<std::size_t>(got);
    CloseFd(outputFd_);
  }
  return 0;
}

int StreamingChild::Wait(bool keepOutput, const StopCheck& stopRequested) {
  if (pid_ <= 0) return -1;
  while (outputFd_ >= 0 || errorFd_ >= 0) {
    pollfd watched[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    const int ready = PollPipes(watched, 2, stopRequested);
    if (ready < 0) break;
    if (ready == 0) continue;
    if (errorFd_ >= 0 && watched[1].revents != 0) KeepMessages(errorFd_, kMaxMessages);
    if (outputFd_ >= 0 && watched[0].revents != 0) {
      if (keepOutput) {
        KeepMessages(outputFd_, kMaxMessages);
      } else {
        char buffer[4096];
        const ssize_t got = read(outputFd_, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR)) CloseFd(outputFd_);
      }
    }
  }
  return pid_ > 0 ? Reap() : -1;
}

int StreamingChild::Reap() {
  // Ended but not yet reaped, its number cannot go to another process while
  // the signal handler may still send to it.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  EndGuard(spawned_);
  ForgetChild();
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  pid_ = 0;
  ForgetGroup(spawned_);
  spawned_ = SpawnedChild{};
  CloseFds();
  if (done > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) hitFileLimit_ = true;
  return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StreamingChild::Stop() {
  if (pid_ > 0) {
    // POSIX_SPAWN_SETSID made the child a group leader, so its group number equals pid_. Being
    // unreaped, that number cannot belong to a stranger.
    kill(-pid_, SIGKILL);  // its session's process group, helpers included
    kill(pid_, SIGKILL);
    Reap();
  }
  CloseFds();
}

void StreamingChild::CloseFds() {
  CloseFd(outputFd_);
  CloseFd(errorFd_);
}

}  // namespace blurby::platform
