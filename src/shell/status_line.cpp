#include "shell/status_line.h"

#include <string>

#include "services/text_screen.h"

namespace blurby {

const std::string_view kMainMenuPrompt = "\x11\xC4\xD9=Select Choice     Esc=Exit Program";

void StatusLine(std::string_view text) {
  PutText(std::string(78, ' '), 18, 2, 79);
  if (text.empty()) {
    StatusLine(kMainMenuPrompt);
    return;
  }
  // Long archive names exist here; the prompt must stay inside the frame.
  if (text.size() > 76) text = text.substr(0, 76);
  PutText(text, 18, (80 - static_cast<int>(text.size())) / 2, 79);
}

}  // namespace blurby
