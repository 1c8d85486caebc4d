#pragma once
// One-line messages in a framed box on rows 8-12, centred on the screen,
// and the failures a user reads before going on, on as many lines as they
// need (at most ten, within rows 7-18).
#include <string>
#include <string_view>
#include <vector>

#include "services/box_text.h"

namespace blurby {

inline constexpr int kMessageAttr = 79;  // bright white on red
inline constexpr int kMessageMaxText = 75;

// Action 1 shows Text fitted to 75 characters (BoxText: names in it are
// shortened, its own words stay whole); with Seconds > 0 the box stays
// Seconds x 18 ticks and closes before the call returns, with 0 it stays until
// a call with any other Action closes it. Never reads the keyboard.
void MessageBox(int action, const BoxText& text, int seconds, int attr);

// Shorthands for the three ways the program uses it. A box that names a file
// passes WithName(prefix, name, suffix) (services/box_text.h).
inline void ShowTimedMessage(const BoxText& text) { MessageBox(1, text, 3, kMessageAttr); }
inline void OpenMessage(const BoxText& text) { MessageBox(1, text, 0, kMessageAttr); }
inline void CloseMessage() { MessageBox(0, "", 0, kMessageAttr); }
// A result the user acknowledges: shown until a key typed after it appeared.
void AcknowledgeMessage(const BoxText& text);

inline constexpr std::string_view kAnyKeyToContinue = " - Any Key To Continue";
inline constexpr std::size_t kFailureLineWidth = 74;
inline constexpr int kFailureMostLines = 10;

// A failure the user must read: Text + " - Any Key To Continue", shown until
// a key typed after it appeared. When it fits one box line with its names
// whole it is that one-line box; otherwise it is broken between words into
// lines of at most 74 characters, names whole, the prompt whole at the end
// (on a line of its own when the last has no room), in a box that starts on
// row 8 (row 7 when it needs the room) and ends by row 18. What needs more
// than ten lines is cut, with "...", so that the prompt still ends it.
void AcknowledgeFailure(const BoxText& text);
// The lines AcknowledgeFailure shows for Text.
std::vector<std::string> FailureLines(const BoxText& text);

void ResetMessageBox();

}  // namespace blurby
