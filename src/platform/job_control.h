#pragma once
// Stopping as a job of the shell and coming back: the program's own Ctrl+Z,
// a SIGTSTP from outside, a SIGCONT after a stop it did not see coming. The
// signal handlers only take note; the terminal console acts on the notes
// when it next shows the screen or waits for a key.
namespace blurby::platform {

// Installs the handlers for SIGTSTP (unless it is ignored) and SIGCONT. Arm
// before curses starts, so that curses keeps its own SIGTSTP handler away.
void ArmJobControl();
// Back to the signal actions that were there before; the notes are dropped.
void DisarmJobControl();

// A shell with job control started the program, so a stopped program can be
// brought back (`fg`). Otherwise nobody could continue it: it must not stop.
bool CanStopAsJob();
// Stops the process group as SIGTSTP's default action does; returns once it
// is continued. The SIGCONT that continues it leaves no note.
void StopAsJob();

// A SIGTSTP arrived from outside / the process was continued after a stop;
// each note is given once.
bool TakeStopRequest();
bool TakeContinued();

}  // namespace blurby::platform
