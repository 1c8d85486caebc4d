#pragma once
// Starting a child program and waiting for it: no shell, standard input and
// output on the null device, error output captured.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blurby::platform {

struct ChildResult {
  bool started = false;     // false: the program could not be run at all
  int exitStatus = -1;      // its exit status; -1 when not started or killed
  std::string errorOutput;  // what it wrote to standard error (first few KB)
};

// Runs `program` (a path, or a name searched on PATH) with `args` as its
// arguments (argv[1]...). Blocks until it ends.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args);

// The path of an executable file named exactly `name` in a PATH directory;
// nothing when there is none.
std::optional<std::string> FindOnPath(std::string_view name);

// The value of COMSPEC (that exact upper-case name); nothing when unset.
std::optional<std::string> CommandInterpreter();

}  // namespace blurby::platform
