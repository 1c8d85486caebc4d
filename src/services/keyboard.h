#pragma once
// Keyboard, bell and clock services. A KeyCode is the character code (1-255)
// of an ordinary key or minus the PC scan code of an extended key.
#include <cstdint>
#include <string>

namespace blurby {

using KeyCode = std::int16_t;

namespace keys {
inline constexpr KeyCode Backspace = 8;
inline constexpr KeyCode Tab = 9;
inline constexpr KeyCode Enter = 13;
inline constexpr KeyCode Esc = 27;
inline constexpr KeyCode Space = 32;
inline constexpr KeyCode F1 = -59;
inline constexpr KeyCode F2 = -60;
inline constexpr KeyCode F3 = -61;
inline constexpr KeyCode F4 = -62;
inline constexpr KeyCode F5 = -63;
inline constexpr KeyCode F6 = -64;
inline constexpr KeyCode F7 = -65;
inline constexpr KeyCode F8 = -66;
inline constexpr KeyCode F9 = -67;
inline constexpr KeyCode F10 = -68;
inline constexpr KeyCode Home = -71;
inline constexpr KeyCode Up = -72;
inline constexpr KeyCode PgUp = -73;
inline constexpr KeyCode Left = -75;
inline constexpr KeyCode Right = -77;
inline constexpr KeyCode End = -79;
inline constexpr KeyCode Down = -80;
inline constexpr KeyCode PgDn = -81;
inline constexpr KeyCode Ins = -82;
inline constexpr KeyCode Del = -83;
inline constexpr KeyCode CtrlLeft = -115;
inline constexpr KeyCode CtrlRight = -116;
inline constexpr KeyCode AltC = -46;
inline constexpr KeyCode AltR = -19;
}  // namespace keys

// Discards every key already waiting, then waits for the next one.
KeyCode WaitKey();
// Waits for a key; keys typed ahead are used, not discarded.
KeyCode ReadKey();
// "" when no key waits; else the key as one character, or NUL + scan code.
std::string PollKey();
// The KeyCode a PollKey result stands for (0 for "").
KeyCode KeyCodeOf(const std::string& polled);
void Beep();
// Waits N ticks of the 18.2 Hz clock; N <= 0 returns at once.
void PauseTicks(int ticks);

}  // namespace blurby
