/*
 * Picks one action from the argument count and the first argument, and returns its result as the
 * exit status.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <string_view>

#include "archives/list_command.h"
#include "shell/app.h"

namespace blurby {

namespace {
constexpr const char* kUsage =
    "Usage: blurby [--help | --version | --list ARCHIVE]\n"
    "\n"
    "A full-screen FILE_ID.DIZ utility for ZIP and ARJ archives. Run it in the\n"
    "directory that holds your archives; it needs a terminal of at least 80 x 24.\n"
    "\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "  --list ARCHIVE   print the archive's members (name, size, date) and exit\n";
}  // namespace

int RunCommandLine(int argc, char** argv) {
  // Also covers an argc of 0, so argv[1] is read only when it exists.
  if (argc <= 1) return RunInteractive();
  std::string_view arg = argv[1];
  if (argc == 2 && arg == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::printf("blurby %s\n", BLURBY_VERSION);
    return 0;
  }
  if (argc == 3 && arg == "--list") return RunListCommand(argv[2], stdout, stderr);
  // An option with the wrong number of arguments ends here too: "--help x" has argc 3, so it
  // prints the usage to stderr and returns 2.
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace blurby
