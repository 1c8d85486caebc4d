#pragma once
// Stand-ins for code page 437 glyphs on a terminal that cannot show Unicode:
// the curses line-drawing set where it has the shape, ASCII otherwise.
#include <cstdint>

namespace blurby::platform {

struct FallbackGlyph {
  char ch = ' ';
  bool lineDrawing = false;  // ch is a curses ACS letter ('q' is the horizontal line)
};

FallbackGlyph Cp437Fallback(std::uint8_t ch);

}  // namespace blurby::platform
