#pragma once
// How a command is run: through the COMSPEC interpreter with its DOS line,
// or, without one, by starting the archiver directly with its names as
// separate arguments; and how the local tool writes a member out for viewing.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "diz/archiver_commands.h"

namespace blurby {

// Where a local tool runs: its working directory, and the archive as it gets
// it (a path that reaches the archive from there). Empty: the current
// directory and the bare name. For zip, `outputPath` names the new archive
// it writes instead of changing the one it reads, and `tempDirectory` where
// its temporary file goes. Under COMSPEC or a DOS archiver all are ignored.
struct RunPlace {
  std::string workingDirectory;
  std::string archivePath;
  std::string outputPath;
  std::string tempDirectory;
  // The most the local tool may write into any one file (0: no limit of ours).
  std::uint64_t maxFileBytes = 0;
};

// The way a workflow that does these operations with this archiver runs
// them: the DOS command line when COMSPEC is set or the DOS archiver of one
// of them is on PATH; the local tools otherwise. Asked once, when the
// workflow starts.
ArchiverWay WayFor(ArchiverKind archiver, std::initializer_list<ArchiverOperation> operations);

// Runs one command the given way and waits for it. Shows nothing.
CommandOutcome RunCommand(const ArchiverCommand& command, ArchiverWay way, const RunPlace& place = {});
// The same, the way decided for this one command.
CommandOutcome RunCommand(const ArchiverCommand& command);

// Whether the command runs as a DOS command line (COMSPEC, or PKZIP, PKUNZIP
// or ARJ on PATH) rather than with the local tools.
bool RunsDosCommandLine(const ArchiverCommand& command);

// How the local tool writes an Extract command's member out for viewing:
// unzip to its standard output, arj into the directory it runs in (the
// command's archive must then be an absolute path). `problem` is Succeeded
// when `program` can be run; otherwise NotInstalled, Refused or Failed.
struct ViewingRun {
  CommandOutcome problem;
  std::string program;  // the tool's path
  std::vector<std::string> args;
  std::vector<int> goodStatuses{0};
  bool toStandardOutput = false;
};
ViewingRun LocalViewingRun(const ArchiverCommand& command);

}  // namespace blurby
