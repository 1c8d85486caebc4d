#include "platform/job_control.h"

#include <signal.h>
#include <unistd.h>

namespace blurby::platform {

namespace {
struct JobState {
  bool armed = false;
  bool tstpIgnored = false;
  volatile sig_atomic_t stopRequested = 0;
  volatile sig_atomic_t continued = 0;
  struct sigaction previousTstp{};
  struct sigaction previousCont{};
  bool tstpInstalled = false;
  bool contInstalled = false;
};

JobState& State() {
  static JobState state;
  return state;
}

extern "C" void OnStopSignal(int) { State().stopRequested = 1; }
extern "C" void OnContinueSignal(int) { State().continued = 1; }

struct sigaction Handler(void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return action;
}
}  // namespace

void ArmJobControl() {
  JobState& state = State();
  if (state.armed) DisarmJobControl();
  state.stopRequested = 0;
  state.continued = 0;
  struct sigaction current{};
  sigaction(SIGTSTP, nullptr, &current);
  state.tstpIgnored = current.sa_handler == SIG_IGN && !(current.sa_flags & SA_SIGINFO);
  if (!state.tstpIgnored) {
    const struct sigaction stop = Handler(OnStopSignal);
    state.tstpInstalled = sigaction(SIGTSTP, &stop, &state.previousTstp) == 0;
  }
  const struct sigaction cont = Handler(OnContinueSignal);
  state.contInstalled = sigaction(SIGCONT, &cont, &state.previousCont) == 0;
  state.armed = true;
}

void DisarmJobControl() {
  JobState& state = State();
  if (state.tstpInstalled) sigaction(SIGTSTP, &state.previousTstp, nullptr);
  if (state.contInstalled) sigaction(SIGCONT, &state.previousCont, nullptr);
  state.tstpInstalled = false;
  state.contInstalled = false;
  state.armed = false;
  state.stopRequested = 0;
  state.continued = 0;
}

bool CanStopAsJob() {
  if (State().tstpIgnored) return false;
  // The leader of its own session (a terminal's first program, a pane's
  // command, `sh -c` without job control) has no shell to continue it.
  return getpgrp() != getsid(0);
}

void StopAsJob() {
  struct sigaction byDefault{};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction mine{};
  sigaction(SIGTSTP, &byDefault, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t previousMask;
  sigprocmask(SIG_UNBLOCK, &tstp, &previousMask);
  // The whole process group, as the terminal's own Ctrl+Z would: a shell
  // between the program and the interactive one (`sh -c`) stops too, so the
  // interactive shell sees the job stop. Archivers run in sessions of their own.
  kill(0, SIGTSTP);  // stops here until continued
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  State().continued = 0;
}

bool TakeStopRequest() {
  JobState& state = State();
  if (!state.stopRequested) return false;
  state.stopRequested = 0;
  return true;
}

bool TakeContinued() {
  JobState& state = State();
  if (!state.continued) return false;
  state.continued = 0;
  return true;
}

}  // namespace blurby::platform
