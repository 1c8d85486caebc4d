#pragma once
// The interactive program: start-up, the menu loop, the exit sequence.
namespace blurby {
// Runs on the active console until the user leaves the menu.
void RunProgram();
// Sets up the terminal console, runs the program, gives the terminal back.
// Returns the process exit status.
int RunInteractive();
}  // namespace blurby
