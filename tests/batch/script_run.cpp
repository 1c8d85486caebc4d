/*
 * Captures a command's output by handing it two temporary files and reading them back, and runs
 * shell commands through std::system.
 */
#include "batch/script_run.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <string_view>

#include "batch/script_command.h"

namespace blurby::test {

namespace {

std::string Read(std::FILE* file) {
  std::fflush(file);
  // Writing left the position at the end, where a read would find nothing.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

ScriptRun RunScript(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::vector<std::string_view> views(args.begin(), args.end());
  ScriptRun run;
  run.status = RunScriptCommand(views, out, err);
  run.out = Read(out);
  run.err = Read(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& command) {
  // The parentheses make the redirections cover the whole command: without them, `a; b` would
  // silence only b.
  const int status = std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
  // -1 lies outside the exit statuses 0 to 255, so a shell ended by a signal stays distinct.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace blurby::test
