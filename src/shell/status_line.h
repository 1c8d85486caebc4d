#pragma once
// The prompt row (row 18) inside the status frame.
#include <string_view>

namespace blurby {

// The main menu's prompt: Enter-symbol, "=Select Choice", five spaces, "Esc=Exit Program".
extern const std::string_view kMainMenuPrompt;

// Clears row 18, columns 2-79, and writes Text centred; an empty Text writes
// the main menu's prompt. Text beyond 76 characters (the most that
// stays inside the frame when centred) is cut off.
void StatusLine(std::string_view text);

}  // namespace blurby
