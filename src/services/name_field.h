#pragma once
// How a file or member name shows on the screen: its characters as code page
// 437 glyphs, and a name too long for its field cut in the middle so that
// both ends stay. The name itself is never changed; only what is drawn.
//
// A name is counted in characters: in a name that is valid UTF-8 (made on
// Linux) each UTF-8 sequence is one character; in any other name (made on
// DOS) each byte is one.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

// The width of the name fields of the lists (8.3 names).
inline constexpr std::size_t kShortNameWidth = 12;

// The number of characters of `name`.
std::size_t NameLength(std::string_view name);

// `name` when it has at most `width` characters; otherwise its first
// width / 2 characters, "~" and its last width - 1 - width / 2, so a
// 12-character field shows its first 6 and last 5 (backup-2024-01.zip as
// backup~1.zip). Bytes of the name, in its own encoding.
std::string ShortenName(std::string_view name, std::size_t width = kShortNameWidth);

// The code page 437 bytes that draw `name`: in a UTF-8 name each character
// as its code page 437 glyph, or "?" where there is none; any other name's
// bytes as they are.
std::string NameOnScreen(std::string_view name);

// What a field of `width` cells shows for `name`: shortened, drawn in code
// page 437 and filled up with spaces to exactly `width` bytes.
std::string NameField(std::string_view name, std::size_t width = kShortNameWidth);

// The same for a name whose bytes are code page 437 glyphs, whatever UTF-8
// they may happen to form (a name written on DOS): counted, shortened and
// drawn byte for byte.
std::string ShortenCp437Name(std::string_view name, std::size_t width = kShortNameWidth);
std::string Cp437NameField(std::string_view name, std::size_t width = kShortNameWidth);

// The shortened forms of the names of one list, no two of which look the
// same. A name that fits stays as it is, and so does a shortened one that no
// other name's form looks like. Shortened names that would look alike (and a
// shortened name that looks like a real short one) show instead their first
// 4 characters, "~", the 2 characters that end where they first differ from
// the others, "~" and their last 4 (release-2024-01-final.zip as
// rele~01~.zip); those still alike are numbered in name order instead
// (rele~1~.zip, rele~2~.zip). For a 12-character field; bytes of each name
// in its own encoding, in the order given.
std::vector<std::string> DistinctShortNames(std::span<const std::string> names);

}  // namespace blurby
