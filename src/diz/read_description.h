#pragma once
// Reading the lines of an existing FILE_ID.DIZ into a description.
#include <string_view>

#include "diz/description_lines.h"

namespace blurby {

// The first `count` lines (at most 8) of `text`: CR LF, a lone CR and a lone
// LF each end a line; a ^Z ends the text. Leading and trailing spaces are
// kept; a line longer than 45 characters keeps its first 45, so that it fits
// its field. Lines the text does not reach stay empty.
DescriptionLines DescriptionFromText(std::string_view text, int count);

// The first min(CountLines(name), 8) lines of the file `name`; all empty
// when it cannot be read.
DescriptionLines ReadDescription(std::string_view name);

// ReadDescription, and whether saving the lines would lose some of the
// file's text: anything but blanks past column 45 or after line 8, before
// the end or a ^Z (blank lines and trailing blanks are not lost text).
inline constexpr std::string_view kShortenedDescriptionText =
    "Longer than 8 lines of 45: saving will shorten it - Any Key To Continue";

struct DescriptionRead {
  DescriptionLines lines{};
  bool shortened = false;
};
DescriptionRead ReadDescriptionChecked(std::string_view name);

}  // namespace blurby
