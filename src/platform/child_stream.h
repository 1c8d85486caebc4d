#pragma once
// A child program whose output is read while it runs, and that can be
// stopped when no more of it is wanted (an archiver writing a member out for
// viewing). The child runs in its own session, so it has no controlling
// terminal and nothing can ask the user a question; its standard input is the
// null device; its standard output is a pipe the caller reads; its error
// output is kept (the first few KB) for the failure box. Stopping ends its
// whole process group and reaps it; a fatal signal ends it through
// signal_cleanup.h. Uses only the kernel and signal_cleanup.h.
#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/spawn_setup.h"

namespace blurby::platform {

struct StreamChildSettings {
  std::string program;              // a path to an executable
  std::vector<std::string> args;    // argv[1]...
  std::string workingDirectory;     // where it runs; empty: the current directory
  // The most bytes it may write into any one file (0: no limit); the kernel
  // ends it when it tries to write more. Set in the child alone.
  std::uint64_t maxFileBytes = 0;
};

class StreamingChild {
 public:
  // Starts it; nothing when it could not be started.
  static std::optional<StreamingChild> Start(const StreamChildSettings& settings);

  StreamingChild(StreamingChild&& other) noexcept;
  StreamingChild& operator=(StreamingChild&& other) noexcept;
  StreamingChild(const StreamingChild&) = delete;
  StreamingChild& operator=(const StreamingChild&) = delete;
  ~StreamingChild();

  // Asked every tenth of a second while a wait goes on; true: the user wants
  // out, and the child is stopped (Cancelled() says so).
  using StopCheck = std::function<bool()>;

  // Up to `count` bytes of its standard output, waiting until some arrive;
  // 0 once its output is complete or it has been stopped. Its output is
  // complete when it has closed it, or half a second after it ended: a
  // process it left behind may hold the pipe open for ever.
  std::size_t ReadOutput(char* destination, std::size_t count, const StopCheck& stopRequested = nullptr);
  // Waits for it to end, reading and throwing away the rest of its output
  // when `keepOutput` is false, keeping the first few KB of it as messages
  // otherwise. Its exit status; -1 when it was killed or stopped.
  int Wait(bool keepOutput = false, const StopCheck& stopRequested = nullptr);
  // Ends it and its process group at once and reaps it; later calls do nothing.
  void Stop();

  bool Running() const { return pid_ > 0; }
  // It was ended for writing past maxFileBytes.
  bool HitFileLimit() const { return hitFileLimit_; }
  // It was stopped because a StopCheck said so.
  bool Cancelled() const { return cancelled_; }
  // What it wrote to its error output (and, after Wait(true), to its
  // standard output), the first few KB.
  const std::string& Messages() const { return messages_; }

 private:
  StreamingChild(const SpawnedChild& spawned, int outputFd, int errorFd);
  void KeepMessages(int fd, std::size_t limit);
  int PollPipes(pollfd* watched, nfds_t count, const StopCheck& stopRequested);
  int Reap();
  void CloseFds();

  pid_t pid_ = 0;
  SpawnedChild spawned_;
  int outputFd_ = -1;
  int errorFd_ = -1;
  std::string messages_;
  bool hitFileLimit_ = false;
  bool cancelled_ = false;
  std::int64_t endedAt_ = -1;   // monotonic ms when it was seen ended; -1 before
  std::int64_t nextCheck_ = 0;  // monotonic ms of the next look at it and the StopCheck
};

}  // namespace blurby::platform
