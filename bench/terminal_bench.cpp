// The program on a pseudo-terminal of 80 x 25, as a terminal sees it: how
// long until the first frame is complete, and how many bytes one Down key in
// the main menu sends (only the two rows of the highlight should change).
//
// The program is the blurby next to this benchmark's directory, or the one
// named by BLURBY_BINARY.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The terminal has been quiet this long: the program is waiting for a key.
constexpr int kQuietMs = 250;

std::string ProgramPath() {
  if (const char* path = std::getenv("BLURBY_BINARY")) return path;
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../blurby";
}

class PtyProgram {
 public:
  bool Start(const std::string& program) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    const char* slaveName = ptsname(master_);
    if (!slaveName) return false;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = slaveName;
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(127);
      ioctl(fd, TIOCSCTTY, 0);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) close(fd);
      close(master_);
      char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
      char term[] = "TERM=xterm-256color";
      char locale[] = "LC_ALL=C.UTF-8";
      char* const envp[] = {term, locale, nullptr};
      execve(program.c_str(), argv, envp);
      _exit(127);
    }
    return true;
  }

  // Reads until the terminal has been quiet for kQuietMs; returns the bytes
  // and sets `lastByte` to when the last of them arrived.
  std::string ReadUntilQuiet(Clock::time_point& lastByte) {
    std::string out;
    lastByte = Clock::now();
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, kQuietMs) <= 0) return out;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return out;
      lastByte = Clock::now();
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void Send(const char* bytes) {
    const ssize_t n = write(master_, bytes, std::strlen(bytes));
    (void)n;
  }

  // Esc leaves the menu; true when the program ended normally.
  bool Quit() {
    Send("\x1b");
    Clock::time_point unused;
    ReadUntilQuiet(unused);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      usleep(10000);
    }
    return false;
  }

  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  Clock::time_point started() const { return started_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
};

void BM_TimeToFirstFrame(benchmark::State& state) {
  const std::string program = ProgramPath();
  std::size_t frameBytes = 0;
  for (auto _ : state) {
    PtyProgram run;
    if (!run.Start(program)) {
      state.SkipWithError("cannot start the program on a pseudo-terminal");
      return;
    }
    Clock::time_point lastByte;
    frameBytes = run.ReadUntilQuiet(lastByte).size();
    state.SetIterationTime(std::chrono::duration<double>(lastByte - run.started()).count());
    if (!run.Quit()) {
      state.SkipWithError("the program did not end on Esc");
      return;
    }
  }
  state.counters["frame_bytes"] = static_cast<double>(frameBytes);
}
BENCHMARK(BM_TimeToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DownKeyOutput(benchmark::State& state) {
  const std::string program = ProgramPath();
  std::size_t downBytes = 0;
  std::size_t upBytes = 0;
  for (auto _ : state) {
    PtyProgram run;
    if (!run.Start(program)) {
      state.SkipWithError("cannot start the program on a pseudo-terminal");
      return;
    }
    Clock::time_point lastByte;
    run.ReadUntilQuiet(lastByte);
    const auto sent = Clock::now();
    run.Send("\x1b[B");
    downBytes = run.ReadUntilQuiet(lastByte).size();
    state.SetIterationTime(std::chrono::duration<double>(lastByte - sent).count());
    // Up again: the same two rows, back.
    run.Send("\x1b[A");
    upBytes = run.ReadUntilQuiet(lastByte).size();
    if (!run.Quit()) {
      state.SkipWithError("the program did not end on Esc");
      return;
    }
  }
  state.counters["down_bytes"] = static_cast<double>(downBytes);
  state.counters["up_bytes"] = static_cast<double>(upBytes);
}
BENCHMARK(BM_DownKeyOutput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
