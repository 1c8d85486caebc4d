/*
 * RunInteractive calls RunProgram and returns 0 once that comes back.
 */
#include "shell/app.h"

namespace blurby {

void RunProgram() {}

int RunInteractive() {
  RunProgram();
  return 0;
}

}  // namespace blurby
