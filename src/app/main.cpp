// blurby-screen: the FILE_ID.DIZ utility's interactive program and its
// script modes (the static front, list_front.cpp, runs it for them).
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "batch/script_command.h"
#include "platform/run_record.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const blurby::CommandLine line = blurby::ParseCommandLine(args);
  if (line.action == blurby::CommandLine::Action::kScript || line.action == blurby::CommandLine::Action::kList) {
    const int status = blurby::RunScriptCommand(args, stdout, stderr);
    // What the run made is gone: its record goes with it.
    blurby::platform::EndRunRecord();
    return status;
  }
  return blurby::RunCommandLine(argc, argv);
}
