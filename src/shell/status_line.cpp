#include "shell/status_line.h"

#include <string>

#include "services/text_screen.h"

namespace blurby {

const std::string_view kMainMenuPrompt = "\x11\xC4\xD9=Select Choice     Esc=Exit Program";

void StatusLine(const BoxText& boxText) {
  PutText(std::string(78, ' '), 18, 2, 79);
  // Long archive names exist here; the prompt must stay inside the frame.
  const std::string text = boxText.Fit(76);
  if (text.empty()) {
    StatusLine(kMainMenuPrompt);
    return;
  }
  PutText(text, 18, (80 - static_cast<int>(text.size())) / 2, 79);
}

}  // namespace blurby
