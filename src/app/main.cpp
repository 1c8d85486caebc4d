// blurby-screen: the FILE_ID.DIZ utility's interactive program and its
// script modes (the static front, list_front.cpp, runs it for them).
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "batch/script_command.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const blurby::CommandLine line = blurby::ParseCommandLine(args);
  if (line.action == blurby::CommandLine::Action::kScript || line.action == blurby::CommandLine::Action::kList) {
    return blurby::RunScriptCommand(args, stdout, stderr);
  }
  return blurby::RunCommandLine(argc, argv);
}
