#pragma once
// Code page 437, the screen's character set, and its Unicode glyphs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace blurby::platform {

char32_t Cp437ToUnicode(std::uint8_t ch);
// The code page 437 byte of a Unicode character, when it has one. Printable
// ASCII maps to itself; control characters are not mapped.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);

std::string Cp437ToUtf8(std::string_view bytes);
// UTF-8 to code page 437; characters without a glyph, and bytes that are not
// valid UTF-8, become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// Appends the UTF-8 encoding of cp.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one UTF-8 sequence at text[pos]; advances pos. Invalid input gives
// nullopt and advances by one byte.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace blurby::platform
