#pragma once
// Text helpers that do not depend on the locale. The program sets the user's
// locale for the terminal, and names must compare the same in every one.
#include <string>
#include <string_view>

namespace blurby {

// Capitals for the letters a-z only; every other byte stays as it is.
std::string AsciiCapitals(std::string_view text);
// Without trailing spaces and NUL bytes (the padding of name fields).
std::string_view TrimTrailingBlanks(std::string_view text);
// Without leading and trailing spaces and NUL bytes.
std::string_view TrimBlanks(std::string_view text);
// Without leading and trailing spaces.
std::string_view TrimSpaces(std::string_view text);

}  // namespace blurby
