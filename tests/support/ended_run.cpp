/*
 * Runs a body in a forked child that ends by _exit or, for a LiveRun, pauses until the destructor
 * kills it.
 */
#include "support/ended_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blurby::test {

void RunKilledAfter(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);  // no destructors, no clean-up: everything stays as it is
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

LiveRun::LiveRun(const std::function<void()>& body) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    body();
    const char done = 1;
    if (write(ready[1], &done, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies in its body gives read an end of file
  // instead of an endless wait.
  close(ready[1]);
  char done = 0;
  if (pid_ > 0 && read(ready[0], &done, 1) != 1) pid_ = -1;
  close(ready[0]);
}

LiveRun::~LiveRun() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace blurby::test
