#pragma once
// A FILE_ID.DIZ as the program holds it: up to eight lines of 45 characters.
#include <array>
#include <string>

namespace blurby {

inline constexpr int kMaxLines = 8;
inline constexpr int kFieldWidth = 45;

// Items 1 to 8 are the lines, top to bottom; item 0 is not used.
using DescriptionLines = std::array<std::string, kMaxLines + 1>;

// The line numbered `number` (1 to 8).
inline std::string& LineAt(DescriptionLines& lines, int number) {
  return lines[static_cast<std::size_t>(number)];
}
inline const std::string& LineAt(const DescriptionLines& lines, int number) {
  return lines[static_cast<std::size_t>(number)];
}

}  // namespace blurby
