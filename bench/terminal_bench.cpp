// The program on a pseudo-terminal of 80 x 25, as a terminal sees it: how
// long until the first frame is complete, and how many bytes one Down key in
// the main menu sends (only the two rows of the highlight should change).
//
// The program is the blurby next to this benchmark's directory, or the one
// named by BLURBY_BINARY. BLURBY_BENCH_PEER adds the same measurements for
// another full-screen program: its path and arguments separated by '|'
// (bench/run_all.sh uses a whiptail menu of the same eight choices).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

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

// The program on blurby_pty's pseudo-terminal, with what a terminal would
// remember: whether it was asked for application cursor keys.
class PtyProgram {
 public:
  bool Start(const std::vector<std::string>& command) {
    const std::vector<std::string> args(command.begin() + 1, command.end());
    return terminal_.Start(command.front(), {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}, ".", 25, 80, args);
  }

  // Reads until the terminal has been quiet for kQuietMs; returns the bytes
  // and sets `lastByte` to when the last of them arrived.
  std::string ReadUntilQuiet(Clock::time_point& lastByte) {
    lastByte = terminal_.Settle(kQuietMs);
    std::string out = terminal_.Take();
    TrackCursorKeyMode(out);
    return out;
  }

  // An arrow key as the terminal would send it: SS3 form once the program
  // has asked for application cursor keys, CSI form otherwise.
  void SendArrow(char direction) {
    terminal_.Send(std::string(applicationCursorKeys_ ? "\x1bO" : "\x1b[") + direction);
  }

  // Esc leaves the menu; true when the program ended normally. A peer may
  // report Esc as a cancel; it gets a second Esc, which ends a curses
  // program's wait for the rest of an escape sequence.
  bool Quit(bool peer = false) {
    terminal_.Send(peer ? "\x1b\x1b" : "\x1b");
    Clock::time_point unused;
    ReadUntilQuiet(unused);
    const int status = terminal_.WaitExit();
    return status >= 0 && (peer || status == 0);
  }

  Clock::time_point started() const { return terminal_.StartedAt(); }

 private:
  void TrackCursorKeyMode(const std::string& out) {
    const std::size_t on = out.rfind("\x1b[?1h");
    const std::size_t off = out.rfind("\x1b[?1l");
    if (on != std::string::npos && (off == std::string::npos || on > off)) applicationCursorKeys_ = true;
    if (off != std::string::npos && (on == std::string::npos || off > on)) applicationCursorKeys_ = false;
  }

  blurby::test::PtyTerminal terminal_;
  bool applicationCursorKeys_ = false;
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
