#pragma once
// The messages a test run showed: the text of row 10 inside each message
// box (of a box of several lines, its lines joined by spaces), in the order the frames presented them (repeats of the same
// box in consecutive frames counted once). Needs KeepFrames(true).
#include <string>
#include <vector>

#include "platform/headless_console.h"

namespace blurby::test {

std::vector<std::string> ShownMessages(const platform::HeadlessConsole& console);
// True when `text` is one of them.
bool MessageWasShown(const platform::HeadlessConsole& console, const std::string& text);

// Text and attribute of cells in one presented frame.
std::string FrameText(const platform::VideoMemory& frame, int row, int col, int width);
int FrameAttr(const platform::VideoMemory& frame, int row, int col);
// The last frame whose row `row` contains `text`; nullptr when none did.
const platform::VideoMemory* LastFrameWith(const platform::HeadlessConsole& console, int row,
                                           const std::string& text);

}  // namespace blurby::test
