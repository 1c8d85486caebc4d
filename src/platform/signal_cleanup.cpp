#include "platform/signal_cleanup.h"

#include "platform/tree_removal.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>  // rename
#include <cstring>

namespace blurby::platform {

namespace {

constexpr std::size_t kMaxMoves = 4;
constexpr std::size_t kMaxPrivateDirs = 4;
constexpr std::size_t kMaxName = 4096;
constexpr int kGraceSteps = 200;  // of 10 ms: how long an archiver may take to stop
constexpr long kStepNanoseconds = 10'000'000;

// Plain buffers only: the signal handler reads them. A slot's names are
// complete before `used` says so, and `used` goes first when it is dropped.
struct Move {
  volatile sig_atomic_t used = 0;
  char from[kMaxName] = {};
  char to[kMaxName] = {};
};

struct PrivateDirSlot {
  volatile sig_atomic_t used = 0;
  char path[kMaxName] = {};
};

struct CleanupState {
  volatile sig_atomic_t child = 0;
  volatile sig_atomic_t guardFd = -1;
  volatile sig_atomic_t running = 0;
  std::array<Move, kMaxMoves> moves{};
  std::array<PrivateDirSlot, kMaxPrivateDirs> privateDirs{};
};

CleanupState& State() {
  static CleanupState state;
  return state;
}

bool Fits(std::string_view name) { return !name.empty() && name.size() < kMaxName; }

void Copy(char* out, std::string_view name) {
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
}

// The child leads a process group of its own (child_process.h): whatever it
// started goes too. Its group is ended and its guard sent away while it is
// not yet reaped, so that its number still names the group.
void EndChild(pid_t child, int guardFd) {
  kill(-child, SIGTERM);
  kill(child, SIGTERM);
  const timespec step{0, kStepNanoseconds};
  bool ended = false;
  for (int i = 0; i < kGraceSteps && !ended; ++i) {
    siginfo_t info{};
    info.si_pid = 0;
    const int done = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
    if (done < 0 && errno != EINTR) return;  // not ours to wait for
    ended = done == 0 && info.si_pid == child;
    if (!ended) nanosleep(&step, nullptr);
  }
  kill(-child, SIGKILL);
  kill(child, SIGKILL);
  if (guardFd >= 0) {
    const char dismiss = 'x';
    while (write(guardFd, &dismiss, 1) < 0 && errno == EINTR) {
    }
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Fills the first free slot; the signal handler sees it only once it is
// complete.
template <typename Slot, std::size_t N, typename Fill>
bool TakeFreeSlot(std::array<Slot, N>& slots, Fill fill) {
  for (Slot& slot : slots) {
    if (slot.used) continue;
    fill(slot);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return true;
  }
  return false;
}

template <typename Slot, std::size_t N>
void FreeSlotNamed(std::array<Slot, N>& slots, std::string_view name, char (Slot::*field)[kMaxName]) {
  for (Slot& slot : slots) {
    if (slot.used && name == slot.*field) {
      slot.used = 0;
      return;
    }
  }
}

}  // namespace

void WatchChild(pid_t child, int guardFd) {
  State().guardFd = static_cast<sig_atomic_t>(guardFd);
  State().child = static_cast<sig_atomic_t>(child);
}

void ForgetChild() {
  State().child = 0;
  State().guardFd = -1;
}

bool RememberMove(std::string_view from, std::string_view to) {
  if (!Fits(from) || !Fits(to)) return false;
  return TakeFreeSlot(State().moves, [&](Move& move) {
    Copy(move.from, from);
    Copy(move.to, to);
  });
}

void ForgetMove(std::string_view from) { FreeSlotNamed(State().moves, from, &Move::from); }

bool RememberPrivateDir(std::string_view path) {
  if (!Fits(path)) return false;
  return TakeFreeSlot(State().privateDirs, [&](PrivateDirSlot& slot) { Copy(slot.path, path); });
}

void ForgetPrivateDir(std::string_view path) { FreeSlotNamed(State().privateDirs, path, &PrivateDirSlot::path); }

void CleanUpForSignal() {
  CleanupState& state = State();
  if (state.running) return;  // a signal inside the cleanup: leave it be
  state.running = 1;
  const auto child = static_cast<pid_t>(state.child);
  if (child > 0) {
    state.child = 0;
    EndChild(child, static_cast<int>(state.guardFd));
  }
  for (Move& move : state.moves) {
    if (!move.used) continue;
    move.used = 0;
    ::rename(move.from, move.to);
  }
  for (PrivateDirSlot& slot : state.privateDirs) {
    if (!slot.used) continue;
    slot.used = 0;
    RemoveTreeNow(slot.path);
  }
  state.running = 0;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void ResetSignalCleanup() {
  CleanupState& state = State();
  state.child = 0;
  state.guardFd = -1;
  state.running = 0;
  for (Move& move : state.moves) move.used = 0;
  for (PrivateDirSlot& slot : state.privateDirs) slot.used = 0;
}

}  // namespace blurby::platform
