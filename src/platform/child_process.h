#pragma once
// Starting a child program and waiting for it: no shell, in a session of its
// own with no controlling terminal (so it can never ask the user anything,
// not even for a password), standard input on the null device, standard
// output and error output captured together and never shown.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blurby::platform {

struct ChildResult {
  bool started = false;     // false: the program could not be run at all
  int exitStatus = -1;      // its exit status; -1 when not started or killed
  // What it wrote to standard output and standard error, as one stream in
  // the order written (first few KB): archivers put their complaints on
  // either.
  std::string errorOutput;
  bool cancelled = false;  // stopped because stopRequested said so
  bool hitFileLimit = false;  // ended for writing past maxFileBytes
};

struct ChildOptions {
  // The directory the child starts in; empty: the program's own.
  std::string workingDirectory;
  // Asked every few hundredths of a second while the child runs; true stops
  // it: SIGTERM to its process group, SIGKILL when it has not ended after two
  // seconds, then the wait.
  std::function<bool()> stopRequested = nullptr;
  // The most bytes it may write into any one file (0: as the program may);
  // the kernel ends it when it tries to write more. Set in the child alone.
  std::uint64_t maxFileBytes = 0;
};

// Runs `program` (a path, or a name searched on PATH) with `args` as its
// arguments (argv[1]...). Blocks until it ends.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args);
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options);

// The path of an executable file named exactly `name` in a PATH directory;
// nothing when there is none. Only absolute entries count: an empty or
// relative entry (a trailing ':', '.') would run whatever lies in the
// directory the user works in.
std::optional<std::string> FindOnPath(std::string_view name);

// The value of COMSPEC (that exact upper-case name); nothing when unset.
std::optional<std::string> CommandInterpreter();

}  // namespace blurby::platform
