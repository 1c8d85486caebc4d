#pragma once
// What a fatal signal still does before the program ends, so that ending it
// midway (SIGTERM, a hang-up, a crash) changes none of the user's files: the
// archiver that is running is ended and waited for, and files set aside are
// moved back under their names. The terminal's signal handler calls
// CleanUpForSignal.
#include <sys/types.h>

#include <string_view>

namespace blurby::platform {

// The child program now running; 0 for none. `guardFd`: the program's end
// of the pipe to the guard of its group (spawn_setup.h), sent away once the
// group is ended; -1 for none.
void WatchChild(pid_t child, int guardFd = -1);
void ForgetChild();

// A file now at `from` that belongs at `to` (a file set aside, a file given
// another spelling): a fatal signal renames it back, replacing whatever then
// has the name `to`. A few at a time; false when there is no room (then the
// move is simply not undone).
bool RememberMove(std::string_view from, std::string_view to);
void ForgetMove(std::string_view from);

// A private temporary directory of this run (private_dir.h): a fatal signal
// removes it with everything in it. False when there is no room.
bool RememberPrivateDir(std::string_view path);
void ForgetPrivateDir(std::string_view path);

// Sends the child SIGTERM (SIGKILL when it has not ended after two seconds),
// reaps it, then undoes the remembered moves and removes the remembered
// private directories. Only
// async-signal-safe calls; does nothing when it is already running.
void CleanUpForSignal();

// A file size limit (ulimit -f) makes a write fail with EFBIG instead of
// ending the program with SIGXFSZ: the program says why and goes on. Only the
// program's own: every child starts with the signal at its default.
void IgnoreFileSizeSignal();

void ResetSignalCleanup();

}  // namespace blurby::platform
