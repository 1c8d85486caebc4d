#pragma once
// A program run on a pseudo-terminal, for tests that look at exactly what a
// terminal receives from it (the bytes, not a rendered picture), and for the
// benchmarks that time it. Built once as its own small library (blurby_pty)
// that both link.
#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace blurby::test {

class PtyTerminal {
 public:
  PtyTerminal() = default;
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts `program` (with `args`) on a new pseudo-terminal of rows x cols,
  // with exactly the environment `env` ("NAME=value"), in directory `dir`.
  bool Start(const std::string& program, const std::vector<std::string>& env,
             const std::string& dir = ".", int rows = 25, int cols = 80,
             const std::vector<std::string>& args = {});
  void Send(std::string_view bytes);
  // Sends the running program a signal.
  void Signal(int sig);
  // Reads until `text` has arrived (in what Take would return); false after 10 s.
  bool WaitFor(std::string_view text);
  // Reads what arrives within `timeoutMs` (for Take); false when nothing came.
  bool Poll(int timeoutMs) { return ReadSome(timeoutMs); }
  // The program's process id; -1 once it was waited for.
  pid_t Pid() const { return pid_; }
  // Reads until the terminal has been quiet for `quietMs`: the program waits.
  // When the last byte came (when the call began, if none came).
  std::chrono::steady_clock::time_point Settle(int quietMs = 200);
  // Everything received since the last Take.
  std::string Take();
  // Waits for the program to end: its exit status, or -1 (killed, or still
  // running after 10 s).
  int WaitExit();
  // The terminal's modes as they are now, and as they were before the start.
  termios Modes() const;
  const termios& StartModes() const { return startModes_; }
  // When the program was started (just before its process was made).
  std::chrono::steady_clock::time_point StartedAt() const { return startedAt_; }

 private:
  bool ReadSome(int timeoutMs);

  int master_ = -1;
  int slave_ = -1;  // kept open to read the modes after the program ended
  pid_t pid_ = -1;
  std::string received_;
  termios startModes_{};
  std::chrono::steady_clock::time_point startedAt_{};
  std::chrono::steady_clock::time_point lastByteAt_{};
};

}  // namespace blurby::test
