// blurby, the program users run. `blurby --list ARCHIVE...` of the six
// formats of the program's own reader, --help, --version and a usage mistake
// are answered here; every other command line (the interactive program, the
// script modes, listings of other formats) runs the screen program
// (blurby-screen, built from main.cpp, found as app/screen_program.h says) in
// this process's place, with the same arguments.
//
// Why a front: a script that lists every archive of a file area starts blurby
// once per archive, and for a small archive most of a dynamically linked
// start is the loader mapping and relocating libstdc++, ncursesw and tinfo,
// which a listing never uses. This front is linked statically, so it starts
// without the loader's work; the screen program keeps the shared libraries
// it has always had, and the exec costs the interactive start a fraction of
// a millisecond.
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/screen_program.h"

namespace {

const char* ExecPath() { return reinterpret_cast<const char*>(getauxval(AT_EXECFN)); }

int RunScreenProgram(char** argv) {
  const auto directory = blurby::OwnRealDirectory("/proc/self/exe", ExecPath());
  if (!directory) {
    std::fprintf(stderr, "blurby: cannot find blurby-screen: this program's own directory is unknown\n");
    return 2;
  }
  int error = ENOENT;
  for (const std::string& program : blurby::ScreenProgramPaths(*directory)) {
    execv(program.c_str(), argv);
    error = errno;
    if (error != ENOENT) break;
  }
  std::fprintf(stderr, "blurby: cannot start blurby-screen: %s\n", std::strerror(error));
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  // Help, version, a listing of the six formats and a usage mistake never
  // need the screen program.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (blurby::FrontAnswers(blurby::ParseCommandLine(args))) return blurby::RunCommandLine(argc, argv);
  return RunScreenProgram(argv);
}
