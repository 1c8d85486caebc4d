#pragma once
// The one-line messages a test run showed: the text of row 10 inside each
// message box, in the order the frames presented them (repeats of the same
// box in consecutive frames counted once). Needs KeepFrames(true).
#include <string>
#include <vector>

#include "platform/headless_console.h"

namespace blurby::test {

std::vector<std::string> ShownMessages(const platform::HeadlessConsole& console);
// True when `text` is one of them.
bool MessageWasShown(const platform::HeadlessConsole& console, const std::string& text);

}  // namespace blurby::test
