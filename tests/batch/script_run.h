#pragma once
// Runs a script mode in this process with its output captured.
#include <string>
#include <vector>

namespace blurby::test {

struct ScriptRun {
  int status = -1;
  std::string out, err;
};

ScriptRun RunScript(const std::vector<std::string>& args);

// True when `tool` is on PATH.
bool HaveTool(const std::string& tool);
// Runs a shell command in the current directory, its output thrown away;
// its exit status.
int Shell(const std::string& command);

}  // namespace blurby::test
