#pragma once
// Gives the terminal back when the program is killed or crashes while it owns
// it: no raw mode, hidden cursor or alternate screen left behind.
#include <termios.h>

#include <string_view>

namespace blurby::platform {

// From now on SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals (SEGV,
// BUS, FPE, ILL, ABRT) first run CleanUpForSignal (signal_cleanup.h), then
// write the restore bytes to `outputFd` and put the terminal modes
// `shellModes` back on `inputFd`, then take their previous action
// (normally the default one: the program ends). Signals that were
// being ignored stay ignored. Arm before curses starts, so that curses keeps
// its own handlers for these signals out of the way.
void ArmTerminalRestore(int outputFd, int inputFd, const termios& shellModes);
// The bytes that undo what the program switched on (alternate screen, hidden
// cursor, ...); cut at 1 KB.
void SetTerminalRestoreBytes(std::string_view restore);
// Back to the signal actions that were there before.
void DisarmTerminalRestore();

}  // namespace blurby::platform
