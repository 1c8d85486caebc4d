#include "support/program_state.h"

#include "platform/video.h"

namespace blurby::test {

void ResetProgramState() {
  platform::ResetVideo();
  // Modules with program-wide state add their reset here.
}

}  // namespace blurby::test
