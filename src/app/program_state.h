#pragma once
// Every module that keeps program-wide state owns it and offers a reset; this
// is the one list of them, so that a test (or anything else that needs it)
// can start again as a fresh run would.
namespace blurby {
void ResetProgramState();
}
