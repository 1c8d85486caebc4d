#pragma once
// The eight-item main menu.
namespace blurby {

inline constexpr int kMenuExit = 8;
inline constexpr int kMenuEsc = 10;

// Draws the menu and lets the user choose: 1-8, or 10 for Esc.
int MainMenu();

}  // namespace blurby
