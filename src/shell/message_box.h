#pragma once
// One-line messages in a framed box on rows 8-12, centred on the screen.
#include <string_view>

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

void ResetMessageBox();

}  // namespace blurby
