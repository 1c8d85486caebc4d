#pragma once
// The lists that board programs import: FILES.BBS, the PCBoard DIR list and
// DESCRIPT.ION, one archive's entry at a time, lines ending in CR LF, the
// description as its stored bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

enum class BoardList { FilesBbs, PcBoard, DescriptIon };

// "files.bbs", "pcboard" or "descript.ion" (any letter case).
std::optional<BoardList> BoardListNamed(std::string_view name);

struct BoardArchive {
  std::string name;                // the archive's name in its directory
  std::uint64_t size = 0;          // its file's size
  int month = 0, day = 0, year = 0;  // its file's date
  std::vector<std::string> lines;  // the description, empty when it has none
};

// The archive's entry: nothing for DESCRIPT.ION when it has no description.
// files.bbs: the name padded to 12 (a longer one as it is, one with a space
// in double quotes), a space, line 1; each further line 13 spaces and the
// line. pcboard: the name padded to 12, a space, the size right-aligned in
// columns 14-21, two spaces, mm-dd-yy in columns 24-31, two spaces, line 1
// from column 34; each further line 31 spaces, "|", a space and the line.
// descript.ion: the name (quoted when it holds a space), a space, the lines
// trimmed and joined by single spaces. Control characters become '?', tabs
// spaces; no line ends in a space but a blank further line of files.bbs,
// which keeps its 13 so that it stays with its entry.
std::string BoardEntry(BoardList list, const BoardArchive& archive);

}  // namespace blurby
