#include "platform/terminal_safety.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/signal_cleanup.h"

namespace blurby::platform {

namespace {
constexpr std::array<int, 9> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                         SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs, prepared beforehand: a handler may only make
// async-signal-safe calls (write, tcsetattr, sigaction, raise).
struct RestoreState {
  bool armed = false;
  char restore[1024] = {};
  volatile sig_atomic_t restoreLength = 0;
  int outputFd = -1;
  int inputFd = -1;
  termios shellModes{};
  std::array<struct sigaction, kSignals.size()> previous{};
  std::array<bool, kSignals.size()> installed{};
  // A stack of its own, so that a stack overflow can still be handled.
  alignas(16) char signalStack[64 * 1024] = {};
};

RestoreState& State() {
  static RestoreState state;
  return state;
}

void RestoreNow() {
  RestoreState& state = State();
  const auto length = static_cast<std::size_t>(state.restoreLength);
  std::size_t written = 0;
  while (written < length) {
    const ssize_t n = write(state.outputFd, state.restore + written, length - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  tcsetattr(state.inputFd, TCSANOW, &state.shellModes);
}

extern "C" void OnFatalSignal(int sig) {
  // The running archiver and the files set aside first: the program is
  // about to end and must not leave them half done.
  CleanUpForSignal();
  RestoreState& state = State();
  if (state.armed) {
    state.armed = false;
    RestoreNow();
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == sig && state.installed[i]) sigaction(sig, &state.previous[i], nullptr);
  }
  raise(sig);
}
}  // namespace

void ArmTerminalRestore(int outputFd, int inputFd, const termios& shellModes) {
  RestoreState& state = State();
  if (state.armed) DisarmTerminalRestore();
  state.restoreLength = 0;
  state.outputFd = outputFd;
  state.inputFd = inputFd;
  state.shellModes = shellModes;

  stack_t stack{};
  stack.ss_sp = state.signalStack;
  stack.ss_size = sizeof state.signalStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  state.armed = true;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current{};
    sigaction(kSignals[i], nullptr, &current);
    state.installed[i] = false;
    if (current.sa_handler == SIG_IGN && !(current.sa_flags & SA_SIGINFO)) continue;
    state.previous[i] = current;
    state.installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void SetTerminalRestoreBytes(std::string_view restore) {
  RestoreState& state = State();
  state.restoreLength = 0;  // a signal meanwhile writes nothing rather than half
  const std::size_t length = std::min(restore.size(), sizeof state.restore);
  std::memcpy(state.restore, restore.data(), length);
  state.restoreLength = static_cast<sig_atomic_t>(length);
}

void DisarmTerminalRestore() {
  RestoreState& state = State();
  state.armed = false;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (state.installed[i]) sigaction(kSignals[i], &state.previous[i], nullptr);
    state.installed[i] = false;
  }
}

}  // namespace blurby::platform
