#pragma once
// What both ways of starting a child share: the spawn settings, made and
// freed together, and the signals held back while a child is started, so that
// the signal cleanup knows the child before one of them can arrive.
#include <signal.h>
#include <spawn.h>

namespace blurby::platform {

struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The signals that end the program (and, through signal_cleanup.h, the child).
inline sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
  return set;
}

}  // namespace blurby::platform
