#include "platform/terminal_colours.h"

namespace blurby::platform {

namespace {
constexpr int kPcColours = 16;
constexpr int kBackgrounds = 8;
constexpr int kRed = 4;  // PC colour number

// Colour pairs needed for every visible combination of 16 foregrounds on 8
// backgrounds (a foreground equal to its background only needs its background).
constexpr int kPairsFor16 = kPcColours * kBackgrounds - kBackgrounds;
// With 8 colours, bright comes from bold. The 56 pairs of different colours
// are the least that is worth it; the 8 same-colour pairs that bold makes
// visible (dark grey on black, ...) come after them while pairs last, and a
// bold combination left without one borrows a contrasting pair.
constexpr int kPairsFor8 = kBackgrounds * kBackgrounds - kBackgrounds;

short ContrastingOn(short background) { return background == 0 ? 7 : 0; }

ColourPlan MonochromePlan() {
  ColourPlan plan;
  for (int attr = 0; attr < 256; ++attr) {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    CellLook& look = plan.looks[static_cast<std::size_t>(attr)];
    look.bold = (fg & 8) != 0;
    look.blink = (attr & 128) != 0;
    look.reverse = bg == kRed;
    look.blank = fg == bg;
  }
  return plan;
}
}  // namespace

bool NoColourRequested(const char* noColor) { return noColor != nullptr && *noColor != '\0'; }

short CursesColour(int pcColour) {
  static constexpr short kCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<short>(kCurses[pcColour & 7] + ((pcColour & 8) ? 8 : 0));
}

ColourPlan PlanColours(int colours, int pairs) {
  const int usable = pairs - 1;
  if (colours < 8 || usable < kPairsFor8) return MonochromePlan();
  const bool sixteen = colours >= 16 && usable >= kPairsFor16;

  ColourPlan plan;
  plan.colour = true;
  // pairOf[fg][bg] in curses colour numbers, 0 when not allocated.
  short pairOf[kPcColours][kBackgrounds] = {};
  const auto allocate = [&](short fg, short bg) {
    if (pairOf[fg][bg] != 0 || static_cast<int>(plan.pairs.size()) >= usable) return;
    plan.pairs.push_back({fg, bg});
    pairOf[fg][bg] = static_cast<short>(plan.pairs.size());
  };
  const short foregrounds = sixteen ? kPcColours : kBackgrounds;
  for (short bg = 0; bg < kBackgrounds; ++bg)
    for (short fg = 0; fg < foregrounds; ++fg)
      if (fg != bg) allocate(fg, bg);
  if (!sixteen)
    for (short c = 0; c < kBackgrounds; ++c) allocate(c, c);

  for (int attr = 0; attr < 256; ++attr) {
    const int pcFg = attr & 15;
    const short bg = CursesColour((attr >> 4) & 7);
    CellLook& look = plan.looks[static_cast<std::size_t>(attr)];
    short fg = CursesColour(sixteen ? pcFg : pcFg & 7);
    look.bold = !sixteen && (pcFg & 8) != 0;
    look.blink = (attr & 128) != 0;
    if (fg == bg && !look.bold) {
      look.blank = true;
      fg = ContrastingOn(bg);
    }
    if (pairOf[fg][bg] == 0) fg = ContrastingOn(bg);
    look.pair = pairOf[fg][bg];
  }
  return plan;
}

}  // namespace blurby::platform
