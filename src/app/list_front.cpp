// blurby, the program users run. `blurby --list ARCHIVE` is answered here;
// every other command line runs the screen program (blurby-screen, built from
// main.cpp) in this process's place, with the same arguments.
//
// Why a front: a script that lists every archive of a file area starts blurby
// once per archive, and for a small archive most of a dynamically linked
// start is the loader mapping and relocating libstdc++, ncursesw and tinfo,
// which a listing never uses. This front is linked statically, so it starts
// without the loader's work; the screen program keeps the shared libraries
// it has always had, and the exec costs the interactive start a fraction of
// a millisecond.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace {

// Beside the front in a build tree; under libexec once installed.
constexpr const char* kScreenProgramPlaces[] = {"/blurby-screen", "/../libexec/blurby/blurby-screen"};

std::string OwnDirectory() {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  const std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

int RunScreenProgram(char** argv) {
  const std::string directory = OwnDirectory();
  int error = ENOENT;
  for (const char* place : kScreenProgramPlaces) {
    const std::string program = directory + place;
    execv(program.c_str(), argv);
    error = errno;
    if (error != ENOENT) break;
  }
  std::fprintf(stderr, "blurby: cannot start blurby-screen: %s\n", std::strerror(error));
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--list") return blurby::RunCommandLine(argc, argv);
  return RunScreenProgram(argv);
}
