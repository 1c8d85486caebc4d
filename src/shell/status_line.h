#pragma once
// The prompt row (row 18) inside the status frame.
#include <string_view>

#include "services/box_text.h"

namespace blurby {

// The main menu's prompt: Enter-symbol, "=Select Choice", five spaces, "Esc=Exit Program".
extern const std::string_view kMainMenuPrompt;

// Clears row 18, columns 2-79, and writes Text centred; an empty Text writes
// the main menu's prompt. Text is fitted to 76 characters (the most that
// stays inside the frame when centred): names in it are shortened, its own
// words stay whole (BoxText).
void StatusLine(const BoxText& text);

}  // namespace blurby
