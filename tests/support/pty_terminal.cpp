/*
 * Runs a program with a pseudo-terminal as its controlling terminal and collects the bytes it
 * writes. Start opens both ends and forks; Send writes to the master end, and ReadSome is the one
 * place that reads from it, appending to received_. WaitFor, Settle and WaitExit loop around
 * ReadSome with kPatience as their limit. Take empties the buffer, so text already taken can no
 * longer satisfy WaitFor.
 */
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace blurby::test {

namespace {
constexpr auto kPatience = std::chrono::seconds(10);
}  // namespace

PtyTerminal::~PtyTerminal() {
  // WaitExit sets pid_ to -1 once it has reaped the child, so a process id that was since reused
  // is not killed here.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool PtyTerminal::Start(const std::string& program, const std::vector<std::string>& env,
                        const std::string& dir, int rows, int cols,
                        const std::vector<std::string>& args) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
  const char* name = ptsname(master_);
  if (name == nullptr) return false;
  // ptsname returns static storage, so the name is copied before another call can overwrite it.
  const std::string slaveName = name;
  slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) return false;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
  // Read before the fork, while the program cannot yet have changed the modes.
  tcgetattr(slave_, &startModes_);

  std::vector<char*> envp;
  // The copies own the characters that envp and argv point to, and everything is built before the
  // fork so that the child has little left to do but system calls.
  std::vector<std::string> envCopy = env;
  for (std::string& var : envCopy) envp.push_back(var.data());
  envp.push_back(nullptr);
  std::string path = program;
  std::vector<std::string> argsCopy = args;
  std::vector<char*> argv = {path.data()};
  for (std::string& arg : argsCopy) argv.push_back(arg.data());
  argv.push_back(nullptr);

  startedAt_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can acquire one through TIOCSCTTY, so
    // the new session comes first.
    setsid();
    const int fd = open(slaveName.c_str(), O_RDWR);
    if (fd < 0) _exit(127);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    close(master_);
    close(slave_);
    // The directory changes before execve, so a relative program path is resolved from dir.
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return true;
}

void PtyTerminal::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyTerminal::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

bool PtyTerminal::ReadSome(int timeoutMs) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  received_.append(buffer, static_cast<std::size_t>(n));
  lastByteAt_ = std::chrono::steady_clock::now();
  return true;
}

bool PtyTerminal::WaitFor(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (received_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ReadSome(50);
  }
  return true;
}

std::chrono::steady_clock::time_point PtyTerminal::Settle(int quietMs) {
  lastByteAt_ = std::chrono::steady_clock::now();
  const auto deadline = lastByteAt_ + kPatience;
  // ReadSome returns false once quietMs pass without a byte; each arrival starts a new quiet
  // period, and the deadline stops a program that never falls silent.
  while (ReadSome(quietMs) && std::chrono::steady_clock::now() < deadline) {
  }
  return lastByteAt_;
}

std::string PtyTerminal::Take() {
  std::string out;
  out.swap(received_);
  return out;
}

int PtyTerminal::WaitExit() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    ReadSome(20);  // keep the output flowing so the program never blocks on it
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // Output written just before the exit can still be waiting in the terminal, so it is drained
      // without waiting.
      while (ReadSome(0)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  return -1;
}

termios PtyTerminal::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

}  // namespace blurby::test
