#pragma once
// Runs of the program that end outright, for tests of start-up recovery: the
// body runs in a forked copy of this process (a run of its own, with a record
// of its own), which then ends at once without cleaning anything up, as a
// SIGKILL or a power cut would leave it. A LiveRun stays alive, stopped after
// its body, until the object goes.
#include <sys/types.h>

#include <functional>

namespace blurby::test {

// Runs `body` as a run that is killed when it returns; waits for its end.
void RunKilledAfter(const std::function<void()>& body);

class LiveRun {
 public:
  explicit LiveRun(const std::function<void()>& body);
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace blurby::test
