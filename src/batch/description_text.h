#pragma once
// A FILE_ID.DIZ's bytes as the script modes show them: the text ends at a
// Ctrl+Z (a SAUCE record often follows one), lines end at LF with a CR before
// it dropped, and blank lines at the end do not count.
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

// The bytes before the first Ctrl+Z (all of them when there is none).
std::string_view TextBeforeCtrlZ(std::string_view bytes);
// The description's lines, as stored (code page 437 or UTF-8 bytes), without
// their line ends; blank lines at the end left out.
std::vector<std::string> DescriptionLines(std::string_view bytes);

// The text for a terminal (`blurby --diz`): LF line ends, every control
// character but tab as '?'; with `utf8Locale` decoded as the viewer decides
// (UTF-8 when it is valid and holds a multi-byte sequence, else code page 437
// glyphs, so box drawing stays box drawing), else the bytes. Ends in LF
// unless empty.
std::string TextForTerminal(std::string_view bytes, bool utf8Locale);

// One line decoded to UTF-8 by the same decision (made once for the whole
// description and passed in), control characters kept for the caller to
// escape; always valid UTF-8.
std::string DecodedLine(std::string_view line, bool utf8);
// The decision for a description's bytes.
bool DescriptionIsUtf8(std::string_view bytes);

// Characters of one line, by the same decision.
std::size_t LineCharacters(std::string_view line, bool utf8);

// The line with each control character (tab included) as '?' and each tab as
// a space, for the board lists.
std::string BoardLine(std::string_view line);

}  // namespace blurby
