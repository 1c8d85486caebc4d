// The program on a pseudo-terminal of 80 x 25, as a terminal sees it: how
// long until the first frame is complete, and how many bytes one Down key in
// the main menu sends (only the two rows of the highlight should change).
//
// The program is the blurby next to this benchmark's directory, or the one
// named by BLURBY_BINARY. BLURBY_BENCH_PEER adds the same measurements for
// another full-screen program: its path and arguments separated by '|'
// (bench/run_all.sh uses a whiptail menu of the same eight choices).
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

std::vector<std::string> PeerCommand() {
  std::vector<std::string> words;
  const char* given = std::getenv("BLURBY_BENCH_PEER");
  if (given == nullptr || *given == '\0') return words;
  std::string rest = given;
  for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1))
    words.push_back(rest.substr(0, bar));
  words.push_back(rest);
  return words;
}

class PtyProgram {
 public:
  bool Start(const std::vector<std::string>& command) {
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
      std::vector<char*> argv;
      for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      char term[] = "TERM=xterm-256color";
      char locale[] = "LC_ALL=C.UTF-8";
      char* const envp[] = {term, locale, nullptr};
      execve(argv[0], argv.data(), envp);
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
      TrackCursorKeyMode(out);
    }
  }

  // An arrow key as the terminal would send it: SS3 form once the program
  // has asked for application cursor keys, CSI form otherwise.
  void SendArrow(char direction) {
    const std::string key = std::string(applicationCursorKeys_ ? "\x1bO" : "\x1b[") + direction;
    Send(key.c_str());
  }

  void Send(const char* bytes) {
    const ssize_t n = write(master_, bytes, std::strlen(bytes));
    (void)n;
  }

  // Esc leaves the menu; true when the program ended normally. A peer may
  // report Esc as a cancel; it gets a second Esc, which ends a curses
  // program's wait for the rest of an escape sequence.
  bool Quit(bool peer = false) {
    Send(peer ? "\x1b\x1b" : "\x1b");
    Clock::time_point unused;
    ReadUntilQuiet(unused);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) && (peer || WEXITSTATUS(status) == 0);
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
  void TrackCursorKeyMode(const std::string& out) {
    const std::size_t on = out.rfind("\x1b[?1h");
    const std::size_t off = out.rfind("\x1b[?1l");
    if (on != std::string::npos && (off == std::string::npos || on > off)) applicationCursorKeys_ = true;
    if (off != std::string::npos && (on == std::string::npos || off > on)) applicationCursorKeys_ = false;
  }

  bool applicationCursorKeys_ = false;
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
};

void TimeToFirstFrame(benchmark::State& state, const std::vector<std::string>& command, bool ours) {
  std::size_t frameBytes = 0;
  for (auto _ : state) {
    PtyProgram run;
    if (!run.Start(command)) {
      state.SkipWithError("cannot start the program on a pseudo-terminal");
      return;
    }
    Clock::time_point lastByte;
    frameBytes = run.ReadUntilQuiet(lastByte).size();
    state.SetIterationTime(std::chrono::duration<double>(lastByte - run.started()).count());
    if (!run.Quit(!ours)) {
      state.SkipWithError("the program did not end on Esc");
      return;
    }
  }
  state.counters["frame_bytes"] = static_cast<double>(frameBytes);
}

void BM_TimeToFirstFrame(benchmark::State& state) { TimeToFirstFrame(state, {ProgramPath()}, true); }
BENCHMARK(BM_TimeToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void DownKeyOutput(benchmark::State& state, const std::vector<std::string>& command, bool ours) {
  std::size_t downBytes = 0;
  std::size_t upBytes = 0;
  for (auto _ : state) {
    PtyProgram run;
    if (!run.Start(command)) {
      state.SkipWithError("cannot start the program on a pseudo-terminal");
      return;
    }
    Clock::time_point lastByte;
    run.ReadUntilQuiet(lastByte);
    const auto sent = Clock::now();
    run.SendArrow('B');
    downBytes = run.ReadUntilQuiet(lastByte).size();
    state.SetIterationTime(std::chrono::duration<double>(lastByte - sent).count());
    // Up again: the same two rows, back.
    run.SendArrow('A');
    upBytes = run.ReadUntilQuiet(lastByte).size();
    if (!run.Quit(!ours)) {
      state.SkipWithError("the program did not end on Esc");
      return;
    }
  }
  state.counters["down_bytes"] = static_cast<double>(downBytes);
  state.counters["up_bytes"] = static_cast<double>(upBytes);
}

void BM_DownKeyOutput(benchmark::State& state) { DownKeyOutput(state, {ProgramPath()}, true); }
BENCHMARK(BM_DownKeyOutput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The peer's figures exist only when a peer is named.
[[maybe_unused]] const bool peerRegistered = [] {
  const std::vector<std::string> peer = PeerCommand();
  if (peer.empty()) return false;
  benchmark::RegisterBenchmark("BM_PeerTimeToFirstFrame",
                               [peer](benchmark::State& state) { TimeToFirstFrame(state, peer, false); })
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("BM_PeerDownKeyOutput",
                               [peer](benchmark::State& state) { DownKeyOutput(state, peer, false); })
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  return true;
}();

}  // namespace
