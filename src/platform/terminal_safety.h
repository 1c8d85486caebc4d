#pragma once
// Gives the terminal back when the program is killed or crashes while it owns
// it: no raw mode, hidden cursor or alternate screen left behind.
#include <termios.h>

#include <string_view>

namespace blurby::platform {

// From now on SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals (SEGV,
// BUS, FPE, ILL, ABRT) first write `restore` to `outputFd` and put the
// terminal modes `shellModes` back on `inputFd`, then take their previous
// action (normally the default one: the program ends). Signals that were
// being ignored stay ignored. `restore` is cut at 1 KB.
void ArmTerminalRestore(std::string_view restore, int outputFd, int inputFd, const termios& shellModes);
// Back to the signal actions that were there before.
void DisarmTerminalRestore();

}  // namespace blurby::platform
