#pragma once
// Starting a child program, for both ways of running one (child_process.h,
// child_stream.h). The child leads a session and process group of its own
// (no controlling terminal), gets the parent-death signal SIGKILL, starts
// with SIGPIPE and SIGXFSZ at their defaults (this program ignores them) and
// with its own file size cap when one is asked for, set between fork and
// exec. A guard process of this program's own watches the child's whole
// group: when the program dies, however it dies, its parent-death signal or
// the end of its pipe makes the guard end the group with SIGKILL. The group
// is written to the run's record (run_record.h) before the child may run, so
// that the next start ends it should both the program and the guard be gone.
// The parent-death signal follows the thread that forked, so a child is
// started only from a thread that outlives it: RunChild waits for its child
// in the caller's thread, so any thread will do; a StreamingChild is ended
// before the thread that started it ends.
// Uses the kernel, run_record.h and signal_cleanup.h.
#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace blurby::platform {

struct SpawnRequest {
  std::string path;               // the executable
  std::vector<std::string> argv;  // argv[0], argv[1], ...
  std::string workingDirectory;   // empty: the program's own
  int outputFd = -1;              // becomes its standard output
  int errorFd = -1;               // becomes its error output
  std::uint64_t maxFileBytes = 0; // its own file size cap; 0: as the program's
};

struct SpawnedChild {
  pid_t pid = 0;     // the child, leader of its group
  pid_t guard = 0;   // the guard watching that group
  int guardFd = -1;  // the program's end of the guard's pipe
  std::uint64_t start = 0;  // the child's start time, as recorded
};

// Starts it; nothing when it could not be started (then `error` holds the
// errno value).
std::optional<SpawnedChild> SpawnGuarded(const SpawnRequest& request, int& error);

// Once the child has ended (before it is reaped, so that its number still
// names its group): ends whatever of its group is left, sends the guard away
// and reaps it. Later calls do nothing.
void EndGuard(SpawnedChild& child);
// After the child was reaped: the record forgets its group.
void ForgetGroup(const SpawnedChild& child);

// The signals that end the program (and, through signal_cleanup.h, the child).
inline sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, sig);
  return set;
}

}  // namespace blurby::platform
