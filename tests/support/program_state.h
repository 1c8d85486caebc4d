#pragma once
// Each module that keeps program-wide state offers a reset; the harness calls
// them all so that every test starts as a fresh run would.
namespace blurby::test {
void ResetProgramState();
}
