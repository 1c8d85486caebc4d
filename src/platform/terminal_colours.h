#pragma once
// How each screen attribute looks on a terminal with a given number of
// colours and colour pairs. Pure: the terminal console applies the plan.
#include <array>
#include <cstdint>
#include <vector>

namespace blurby::platform {

struct CellLook {
  short pair = 0;        // curses colour pair, 0 when the plan has no colours
  bool bold = false;     // bright foreground where the terminal has 8 colours; bright on monochrome
  bool blink = false;
  bool reverse = false;  // monochrome: a red background (highlight bars, prompts, messages)
  bool blank = false;    // foreground = background: show a space, the text is invisible anyway
};

// Curses colour numbers of one pair.
struct ColourPair {
  short foreground = 0;
  short background = 0;
};

struct ColourPlan {
  bool colour = false;
  std::array<CellLook, 256> looks{};  // by attribute byte
  std::vector<ColourPair> pairs;      // pairs[i] is colour pair i + 1
};

// `colours` and `pairs` as the terminal reports them (COLORS, COLOR_PAIRS;
// 0 on a monochrome terminal). Pair 0 is the terminal's own and never used.
// Without colours, a red background (the highlight bars, prompts and
// messages) is reverse video and everything else normal video, bold where
// the foreground is bright: the bars stand out from the menus and popups
// around them, and a yellow line from black ones on the same background.
ColourPlan PlanColours(int colours, int pairs);

// The value of NO_COLOR: set and not empty asks for no colour at all (then
// the plan is the one for a terminal without colours).
bool NoColourRequested(const char* noColor);

// The curses colour number of a PC colour 0-15 (blue is 1 on a PC, 4 in curses).
short CursesColour(int pcColour);

}  // namespace blurby::platform
