#pragma once
// What the program does with its arguments: --help, --version, --list, or the
// interactive program when there are none.
namespace blurby {
int RunCommandLine(int argc, char** argv);
}
