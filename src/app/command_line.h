#pragma once
// What the program does with its arguments: --help, --version, --list, one of
// the script modes (--diz, --check, --export, --json: batch/script_command.h),
// or the interactive program, in the current directory or in the one named.
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

struct CommandLine {
  enum class Action { kInteractive, kHelp, kVersion, kList, kScript, kUsageError };
  Action action = Action::kInteractive;
  std::string directory;  // kInteractive: where to start; empty for here
  std::vector<std::string> archives;  // kList: one or more
  std::string error;      // kUsageError: what is wrong, one line without "blurby: "
};

// `args` without the program's own name. Options and a directory may come in
// any order; "--" ends the options. The first of --help, --version or a
// mistake, reading from the left, decides.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// Whether the static front answers the command line itself: --help,
// --version, a usage mistake, and `--list` of archives whose names all end
// in one of the six types of the program's own reader (or have no "." to be
// probed with them). The interactive program, every script mode (whose
// arguments the script modes read themselves) and any other listing are the
// screen program's, which links libarchive.
bool FrontAnswers(const CommandLine& line);

// Runs what the arguments ask for; returns the exit status: 0 done, 1 a
// failure (an archive that cannot be read, output that cannot be written,
// no terminal), 2 a usage mistake or a directory that cannot be entered.
int RunCommandLine(int argc, char** argv);

}  // namespace blurby
