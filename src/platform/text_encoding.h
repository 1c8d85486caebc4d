#pragma once
// Which character set a text file is in, decided once from its first bytes,
// and stepping through such a text one character at a time. Code page 437 is
// one byte a character; in UTF-8 a valid sequence is one character and every
// byte that is not part of one is a code page 437 character of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace blurby::platform {

enum class TextEncoding { kCp437, kUtf8 };

// How much of a file's start the decision looks at.
inline constexpr std::size_t kEncodingSampleBytes = 64 * 1024;

// UTF-8 when `sample` (a file's first kEncodingSampleBytes, or all of a
// shorter file) is valid UTF-8 and holds at least one multi-byte sequence;
// code page 437 otherwise. A sequence cut off by the sample's end counts as
// valid when `cutShort` says the sample stops before the file does.
TextEncoding DecideTextEncoding(std::string_view sample, bool cutShort = false);

// The bytes of the character at text[pos] (at least 1 when pos is inside).
std::size_t CharBytes(std::string_view text, std::size_t pos, TextEncoding encoding);
// How many characters `text` holds.
std::size_t CountChars(std::string_view text, TextEncoding encoding);
// The byte offset where character `index` (0-based) begins; text.size() when
// the text holds fewer characters.
std::size_t CharOffset(std::string_view text, std::size_t index, TextEncoding encoding);

// What one screen cell shows for a character.
struct CellChar {
  std::uint8_t cp437 = ' ';  // the code page 437 glyph, or '?'
  char32_t unicode = 0;      // a character code page 437 lacks (then cp437 is '?'), else 0
};
// The cell for the character at text[pos]: in UTF-8 a character with a code
// page 437 glyph gets that glyph (box drawing looks as it does in code page
// 437), any other one-cell character is shown as itself, and one that takes
// two cells or none shows as '?'.
CellChar CellForChar(std::string_view text, std::size_t pos, TextEncoding encoding);

// Cells a Unicode character takes on a terminal: 0 (combining marks,
// controls, format characters), 1, or 2 (wide East Asian characters, emoji).
int UnicodeCells(char32_t cp);

}  // namespace blurby::platform
