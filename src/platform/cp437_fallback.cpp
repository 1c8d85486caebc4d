#include "platform/cp437_fallback.h"

#include <string_view>

namespace blurby::platform {

namespace {
// ASCII look-alikes by code, for 0-31 and 127-255; '\x01' marks a code drawn
// with the line-drawing set (see LineDrawing below).
constexpr std::string_view kLow =
    " oo*\x01**\x01#o#oodd*><|!PS_|\x01\x01\x01\x01L-^v";  // 0-31
constexpr std::string_view kHigh =
    "^"                                  // 127
    "CueaaaaceeeiiiAAEaAooouuyOUc\x01YPf"  // 128-159
    "aiounNao?--?" "?!<>"                // 160-175
    "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"  // 176-191
    "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"  // 192-207
    "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"  // 208-223
    "abGpSsutFOOd8fen=\x01\x01\x01()/~\x01\x01\x01vn2# ";  // 224-255

// The curses ACS letter of a code that has a line-drawing shape.
char LineDrawing(std::uint8_t ch) {
  switch (ch) {
    case 4: return '`';    // diamond
    case 7: return '~';    // bullet
    case 24: return '-';   // up arrow
    case 25: return '.';   // down arrow
    case 26: return '+';   // right arrow
    case 27: return ',';   // left arrow
    case 156: return '}';  // pound sterling
    case 176: return 'h';  // light shade
    case 177: case 178: return 'a';  // shades
    case 179: case 186: return 'x';  // verticals
    case 180: case 181: case 182: case 185: return 'u';  // right tees
    case 183: case 184: case 187: case 191: return 'k';  // top right corners
    case 188: case 189: case 190: case 217: return 'j';  // bottom right corners
    case 192: case 200: case 211: case 212: return 'm';  // bottom left corners
    case 193: case 202: case 207: case 208: return 'v';  // bottom tees
    case 194: case 203: case 209: case 210: return 'w';  // top tees
    case 195: case 198: case 199: case 204: return 't';  // left tees
    case 196: case 205: return 'q';  // horizontals
    case 197: case 206: case 215: case 216: return 'n';  // crosses
    case 201: case 213: case 214: case 218: return 'l';  // top left corners
    case 219: case 220: case 221: case 222: case 223: return '0';  // blocks
    case 227: return '{';  // pi
    case 241: return 'g';  // plus/minus
    case 242: return 'z';  // greater or equal
    case 243: return 'y';  // less or equal
    case 248: return 'f';  // degree
    case 249: case 250: return '~';  // centred dots
    default: return 0;
  }
}
}  // namespace

FallbackGlyph Cp437Fallback(std::uint8_t ch) {
  if (ch >= 32 && ch < 127) return {static_cast<char>(ch), false};
  const char ascii = ch < 32 ? kLow[ch] : kHigh[static_cast<std::size_t>(ch - 127)];
  if (ascii == '\x01') return {LineDrawing(ch), true};
  return {ascii, false};
}

}  // namespace blurby::platform
