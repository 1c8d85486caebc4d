#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace blurby {

inline constexpr std::size_t kMinCountLinesBuffer = 256;

// The number of lines of the text file `name`: its line ends (CR LF, a lone
// CR or a lone LF, each one), plus one when the last byte is not a line end
// (a last line without one). An empty file has 0. The file is read in pieces
// of buffer's length through buffer's storage (at least 256 bytes). -1 when
// the buffer is too short or the file cannot be opened or read, with the
// code in LastFileError.
std::int32_t CountLines(std::string_view name, std::string& buffer);

}  // namespace blurby
