// The board programs' lists, one archive's entry at a time: the columns each
// importer reads, CR LF line ends, stored bytes.
#include "batch/board_lists.h"

#include <gtest/gtest.h>

namespace blurby {
namespace {

// Builds a test archive dated 4 July 1993, which the pcboard rows show as 07-04-93. The default
// size 12345 appears in that list alone, so the other rows can leave it out.
BoardArchive Archive(std::string name, std::vector<std::string> lines, std::uint64_t size = 12345) {
  BoardArchive archive;
  archive.name = std::move(name);
  archive.size = size;
  archive.month = 7;
  archive.day = 4;
  archive.year = 1993;
  archive.lines = std::move(lines);
  return archive;
}

// Each row compares a whole entry, line ends and padding included. In files.bbs the name is padded
// to 12 columns and one space follows, so GAME.ZIP gets five spaces and later lines are indented
// by 13. A description line's own leading spaces come on top: "  for two" starts after 15. A name
// longer than 12 pushes the text right and is not cut.
TEST(BoardLists, EachListHasItsColumns) {
  struct Case {
    const char* what;
    BoardList list;
    BoardArchive archive;
    std::string expected;
  } cases[] = {
      {"files.bbs, two lines", BoardList::FilesBbs, Archive("GAME.ZIP", {"A game", "  for two"}),
       "GAME.ZIP     A game\r\n               for two\r\n"},
      {"files.bbs, a long name as it is", BoardList::FilesBbs, Archive("averylongname.zip", {"x"}),
       "averylongname.zip x\r\n"},
      {"files.bbs, a name with a space quoted", BoardList::FilesBbs, Archive("my game.zip", {"x"}),
       "\"my game.zip\" x\r\n"},
      {"files.bbs, no description", BoardList::FilesBbs, Archive("NONE.ZIP", {}), "NONE.ZIP\r\n"},
      {"files.bbs, a blank line in the middle keeps its indent", BoardList::FilesBbs,
       Archive("A.ZIP", {"one", "", "three"}), "A.ZIP        one\r\n             \r\n             three\r\n"},
      {"pcboard", BoardList::PcBoard, Archive("GAME.ZIP", {"A game", "for two"}),
       "GAME.ZIP        12345  07-04-93  A game\r\n                               | for two\r\n"},
      {"pcboard, no description", BoardList::PcBoard, Archive("NONE.ZIP", {}, 7),
       "NONE.ZIP            7  07-04-93\r\n"},
      {"descript.ion joins trimmed lines", BoardList::DescriptIon, Archive("GAME.ZIP", {"  A game ", "", " for two"}),
       "GAME.ZIP A game for two\r\n"},
      {"descript.ion quotes a name with a space", BoardList::DescriptIon, Archive("my game.zip", {"x"}),
       "\"my game.zip\" x\r\n"},
      {"descript.ion leaves out an archive without one", BoardList::DescriptIon, Archive("NONE.ZIP", {}), ""},
      {"control characters and tabs", BoardList::FilesBbs, Archive("A\x1b.ZIP", {"a\tb\x1b[1m"}),
       "A?.ZIP       a b?[1m\r\n"},
      {"code page 437 bytes stay", BoardList::DescriptIon, Archive("A.ZIP", {"\xC9\xCD\xBB"}), "A.ZIP \xC9\xCD\xBB\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoardEntry(c.list, c.archive), c.expected) << c.what;
  }
}

// Columns 14-21 hold the size, 24-31 the date and line 1 starts at 34.
TEST(BoardLists, PcBoardColumnsAreWhereTheImporterReadsThem) {
  // 99999999 has eight digits and fills the size column completely, so a field one place off or
  // too narrow would show here. The importer counts columns from 1 and substr from 0, so column 14
  // is offset 13.
  const std::string line = BoardEntry(BoardList::PcBoard, Archive("A.ZIP", {"Text"}, 99999999));
  EXPECT_EQ(line.substr(0, 12), "A.ZIP       ");
  EXPECT_EQ(line.substr(13, 8), "99999999");
  EXPECT_EQ(line.substr(23, 8), "07-04-93");
  EXPECT_EQ(line.substr(33, 4), "Text");
}

// The name is matched whatever its letter case, and an unknown one gives nullopt, not a default
// list.
TEST(BoardLists, FormatNames) {
  EXPECT_EQ(BoardListNamed("files.bbs"), BoardList::FilesBbs);
  EXPECT_EQ(BoardListNamed("FILES.BBS"), BoardList::FilesBbs);
  EXPECT_EQ(BoardListNamed("pcboard"), BoardList::PcBoard);
  EXPECT_EQ(BoardListNamed("descript.ion"), BoardList::DescriptIon);
  EXPECT_EQ(BoardListNamed("csv"), std::nullopt);
}

}  // namespace
}  // namespace blurby
