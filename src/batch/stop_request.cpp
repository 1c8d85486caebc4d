/*
 * Swaps the process's signal actions for handlers of its own and puts the old ones back on
 * request. SIGINT only raises a flag that the caller polls; the three ending signals clean up,
 * restore the saved action and are raised again. One saved set of actions, filled on arming,
 * serves both the ending handler and the disarming.
 */
#include "batch/stop_request.h"

#include <signal.h>

#include <array>

#include "platform/signal_cleanup.h"

namespace blurby {

namespace {

constexpr std::array<int, 3> kEnding = {SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t stopAsked = 0;

struct Saved {
  bool armed = false;
  struct sigaction interrupt {};
  std::array<struct sigaction, kEnding.size()> ending{};
};

// Arming calls this before a handler is installed, so the static is never first built inside a
// signal handler.
Saved& SavedActions() {
  static Saved saved;
  return saved;
}

extern "C" void OnInterrupt(int) { stopAsked = 1; }

extern "C" void OnEnding(int sig) {
  platform::CleanUpForSignal();
  Saved& saved = SavedActions();
  for (std::size_t i = 0; i < kEnding.size(); ++i) {
    if (kEnding[i] == sig) sigaction(sig, &saved.ending[i], nullptr);
  }
  // The signal is blocked while its handler runs, so this one stays pending until the return and
  // then meets the restored action.
  raise(sig);
}

}  // namespace

void ArmStopRequest() {
  Saved& saved = SavedActions();
  // A second arming would save this module's own handlers as the earlier ones, and disarming could
  // no longer bring those back.
  if (saved.armed) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnInterrupt;
  sigaction(SIGINT, nullptr, &saved.interrupt);
  // Started in the background with Ctrl+C ignored: it stays ignored.
  if (saved.interrupt.sa_handler != SIG_IGN) sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnEnding;
  for (std::size_t i = 0; i < kEnding.size(); ++i) {
    sigaction(kEnding[i], nullptr, &saved.ending[i]);
    // A signal the caller ignores (nohup) stays ignored.
    if (saved.ending[i].sa_handler != SIG_IGN) sigaction(kEnding[i], &action, nullptr);
  }
  saved.armed = true;
}

void DisarmStopRequest() {
  Saved& saved = SavedActions();
  if (!saved.armed) return;
  sigaction(SIGINT, &saved.interrupt, nullptr);
  for (std::size_t i = 0; i < kEnding.size(); ++i) sigaction(kEnding[i], &saved.ending[i], nullptr);
  saved.armed = false;
}

bool StopRequested() { return stopAsked != 0; }

void ResetStopRequest() {
  DisarmStopRequest();
  stopAsked = 0;
}

}  // namespace blurby
