/*
 * Checks a line counter that reads a file piece by piece through the caller's buffer. CR LF is one
 * line end, a lone CR or LF is one too, and text after the last end counts as a line. Failures
 * return -1, with the cause left in the file error state.
 */
#include "services/count_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_files.h"
#include "services/file_error.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;
using CountLinesTest = test::TempDirTest;

TEST_F(CountLinesTest, CountsLineEndsAndAnUnendedLastLine) {
  struct Case {
    const char* what;
    std::string content;
    int lines;
  };
  const Case cases[] = {
      {"empty file", "", 0},
      {"one line without an end", "a", 1},
      {"one line with CR LF", "a\r\n", 1},
      {"last line without an end", "a\r\nb", 2},
      {"two ended lines", "a\r\nb\r\n", 2},
      {"line feeds only", "a\nb\nc\n", 3},
      {"line feeds only, last line unended", "a\nb\nc", 3},
      {"line feeds after CR LF are blank lines", "a\r\n\n\n", 3},
      {"CR without LF", "a\rb", 2},
      {"CR CR LF: a blank line, not three", "a\r\r\nb", 3},
      {"LF CR: two line ends", "a\n\rb", 3},
      {"blank lines", "\r\n\r\n", 2},
      {"nothing but line feeds", "\n\n", 2},
      {"^Z after the last line end is a last line", "a\r\n\x1a", 2},
  };
  for (const Case& c : cases) {
    TempDir::WriteFile("FILE_ID.DIZ", c.content);
    // The buffer is only work space: its size must be the same after the call.
    std::string buffer(1024, ' ');
    EXPECT_EQ(CountLines("FILE_ID.DIZ", buffer), c.lines) << c.what;
    EXPECT_EQ(LastFileError(), 0) << c.what;
    EXPECT_EQ(buffer.size(), 1024u);
  }
}

TEST_F(CountLinesTest, CountsAcrossBufferPieces) {
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "line " + std::to_string(i) + "\r\n";
  TempDir::WriteFile("many.txt", many);
  // A CR LF split between two pieces is one line end; the line feeds after
  // it are blank lines.
  TempDir::WriteFile("tail.txt", std::string(255, 'x') + "\r" + std::string(600, '\n'));
  TempDir::WriteFile("exact.txt", std::string(256, 'x'));
  // The x's and the CR of tail.txt fill the first piece of 256 exactly. The first line feed of the
  // next piece completes that CR LF, and the other 599 add a line each: 1 + 599 = 600.
  std::string buffer(256, ' ');
  EXPECT_EQ(CountLines("many.txt", buffer), 1000);
  EXPECT_EQ(CountLines("tail.txt", buffer), 600);
  EXPECT_EQ(CountLines("exact.txt", buffer), 1);
}

TEST_F(CountLinesTest, FailuresGiveMinusOne) {
  TempDir::WriteFile("file_id.diz", "a\r\nb\r\n");
  TempDir::WriteFile("locked.diz", "a\r\n");
  TempDir::SetMode("locked.diz", 0444);
  TempDir::MakeDirectory("dir.diz");
  std::string buffer(1024, ' ');
  std::string shortBuffer(255, ' ');
  EXPECT_EQ(CountLines("FILE_ID.DIZ", buffer), 2);  // any letter case
  EXPECT_EQ(CountLines("locked.diz", buffer), 1);   // read-only files are read
  // One character below the 256 used above is refused, though the same file was just counted with
  // a larger buffer.
  EXPECT_EQ(CountLines("file_id.diz", shortBuffer), -1);
  EXPECT_TRUE(FileFailed());
  EXPECT_EQ(CountLines("missing.diz", buffer), -1);
  EXPECT_EQ(LastFileError(), 53);
  EXPECT_EQ(CountLines("dir.diz", buffer), -1);
  EXPECT_EQ(LastFileError(), 75);
  // Failed calls must give back their handles just as successful ones do.
  for (int handle = platform::kFirstFileHandle; handle < platform::kFirstFileHandle + 4; ++handle) {
    EXPECT_FALSE(platform::IsOpenFileHandle(handle)) << "left open: " << handle;
  }
}

}  // namespace
}  // namespace blurby
