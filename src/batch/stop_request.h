#pragma once
// Ctrl+C in a run that changes archive after archive: it asks the run to
// stop once the archive in hand is done, so that no archive is left half
// changed and the user hears which were and which were not. SIGTERM, SIGHUP
// and SIGQUIT still end the program at once, after the clean-up of
// platform/signal_cleanup.h (the archiver ended, the private directories
// removed): every archive is then the old one or the checked new one.
// The request is the module's own state, reset for tests.
namespace blurby {

// From now on Ctrl+C (SIGINT) asks to stop; the ending signals clean up.
void ArmStopRequest();
// Back to the signal actions that were there before.
void DisarmStopRequest();
// Ctrl+C came since ArmStopRequest (or the last reset).
bool StopRequested();
void ResetStopRequest();

}  // namespace blurby
