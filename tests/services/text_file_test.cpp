/*
 * Tests reading text files by handle through a buffer the caller provides, then the error codes
 * and the text memory count behind it. FileOpen gives a handle, FileReadLine returns a line or a
 * piece of one, and the register tells which: 0 for a finished line, 83 for a full buffer and 62
 * for the end of the file. The file calls overwrite the register, so each test reads it before
 * making the next one. Text memory is a counter shared by the whole program, which its test resets
 * at both ends.
 */
#include "services/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "services/binary_file.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;
using TextFileTest = test::TempDirTest;

// The text of one read together with the register code right after it, since an empty text alone
// could be a blank line or the end of the file.
struct Piece {
  std::string text;
  int code;
  bool operator==(const Piece&) const = default;
};

// Lets the test framework print readable pieces when a comparison fails, with control and high
// bytes in hex.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  out << "{\"";
  // Unsigned, so that byte FF prints as ff and not as a sign-extended negative number.
  for (unsigned char c : p.text) {
    if (c < 32 || c > 126) {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    } else {
      out << c;
    }
  }
  return out << "\", " << p.code << "}";
}

// Reads pieces until code 62 (or a runaway).
std::vector<Piece> ReadPieces(const std::string& content, std::size_t bufferSize) {
  TempDir::WriteFile("text.txt", content);
  // Opened in upper case although it was written in lower case, so every case also relies on names
  // matching in any case.
  const int handle = FileOpen("TEXT.TXT");
  EXPECT_EQ(LastFileError(), 0);
  std::vector<Piece> pieces;
  std::string buffer(bufferSize, ' ');
  for (int i = 0; i < 50; ++i) {
    std::string text = FileReadLine(handle, buffer);
    // The code is taken here because the next read, or the close after the loop, replaces it.
    pieces.push_back({std::move(text), LastFileError()});
    if (LastFileError() == 62) break;
  }
  FileClose(handle);
  return pieces;
}

TEST_F(TextFileTest, FileReadLineSplitsLinesAndPieces) {
  struct Case {
    const char* what;
    std::string content;
    std::size_t bufferSize;
    std::vector<Piece> pieces;
  };
  // With 8 bytes of buffer, "ABCDEFGH" fills it before a line end is seen, giving 83; the next
  // read meets CR LF at once and returns an empty text with 0. When CR is the last byte that fits,
  // the following byte decides: an LF is swallowed as part of the same line end, while an X begins
  // the next line. ^Z is dropped just before a line end or the end of the file, but kept inside a
  // line.
  const std::vector<Case> cases = {
      {"line of exactly N bytes", "ABCDEFGH\r\nnext\r\n", 8,
       {{"ABCDEFGH", 83}, {"", 0}, {"next", 0}, {"", 62}}},
      {"last line without a line end", "one\r\ntwo", 82, {{"one", 0}, {"two", 0}, {"", 62}}},
      {"CR LF ^Z at the end", "one\r\n\x1a", 82, {{"one", 0}, {"", 0}, {"", 62}}},
      {"line feeds only", "ab\ncd\nef\n", 4, {{"ab", 0}, {"cd", 0}, {"ef", 0}, {"", 62}}},
      {"CR without LF keeps the next byte", "ab\rcd\r\nx", 82, {{"ab", 0}, {"cd", 0}, {"x", 0}, {"", 62}}},
      {"CR as the last byte read, then another byte", "ab\rXcd", 3,
       {{"ab", 0}, {"Xcd", 83}, {"", 62}}},
      {"CR LF split by the buffer is one line end", "ab\r\ncd", 3, {{"ab", 0}, {"cd", 0}, {"", 62}}},
      {"LF CR is two line ends", "a\n\rb", 82, {{"a", 0}, {"", 0}, {"b", 0}, {"", 62}}},
      {"CR CR LF is two line ends", "a\r\r\nb", 82, {{"a", 0}, {"", 0}, {"b", 0}, {"", 62}}},
      {"empty file", "", 82, {{"", 62}}},
      {"^Z ends an unterminated last line", "abc\x1a", 82, {{"abc", 0}, {"", 62}}},
      {"^Z before the CR is dropped", "ab\x1a\r\n", 82, {{"ab", 0}, {"", 62}}},
      {"^Z inside a line stays", "a\x1a" "b\r\n", 82, {{"a\x1a" "b", 0}, {"", 62}}},
      {"CR at the very end", "abc\r", 82, {{"abc", 0}, {"", 62}}},
      {"bytes above 127 and NUL are kept", std::string("\xff\0\x80\r\n", 5), 82,
       {{std::string("\xff\0\x80", 3), 0}, {"", 62}}},
      {"one-byte buffer", "ab\r\n", 1, {{"a", 83}, {"b", 83}, {"", 0}, {"", 62}}},
      {"blank lines", "\r\n\r\nz", 82, {{"", 0}, {"", 0}, {"z", 0}, {"", 62}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPieces(c.content, c.bufferSize), c.pieces) << c.what;
  }
}

TEST_F(TextFileTest, FileReadLineUsesTheBuffersStorageWithoutResizingIt) {
  TempDir::WriteFile("t.txt", "hi\r\n");
  const int handle = FileOpen("t.txt");
  std::string buffer(10, '.');
  EXPECT_EQ(FileReadLine(handle, buffer), "hi");
  // The raw bytes land in the buffer, line end included, and the rest of it stays as it was. The
  // returned text leaves the line end out.
  EXPECT_EQ(buffer, "hi\r\n......");
  std::string empty;
  // Goes back to the start so that the failure below comes from the empty buffer and not from the
  // end of the file.
  FileSeek(handle, 0);
  EXPECT_EQ(FileReadLine(handle, empty), "");
  EXPECT_TRUE(FileFailed());
  // Must differ from 62, or a loop reading up to the end would take an unusable buffer for a
  // finished file.
  EXPECT_NE(LastFileError(), 62);
  FileClose(handle);
}

TEST_F(TextFileTest, FileAtEndProbesWithoutMovingTheReadPosition) {
  TempDir::WriteFile("empty.txt", "");
  TempDir::WriteFile("abc.txt", "abc\r\ndef\r\n");
  const int empty = FileOpen("empty.txt");
  EXPECT_TRUE(FileAtEnd(empty));
  // Being at the end is an answer, not an error, so the code is 0 even for an empty file.
  EXPECT_EQ(LastFileError(), 0);
  FileClose(empty);

  const int handle = FileOpen("abc.txt");
  std::string buffer(82, ' ');
  EXPECT_FALSE(FileAtEnd(handle));
  // "abc" and its CR LF take 5 bytes, so position 5 is the d of "def".
  FileSeek(handle, 5);
  EXPECT_FALSE(FileAtEnd(handle));
  EXPECT_EQ(FileReadLine(handle, buffer), "def");  // still starts at the same byte
  EXPECT_TRUE(FileAtEnd(handle));
  FileSeek(handle, 1000);
  EXPECT_TRUE(FileAtEnd(handle));
  EXPECT_EQ(LastFileError(), 0);
  FileClose(handle);

  EXPECT_TRUE(FileAtEnd(handle));  // a closed handle reads as the end, with a code
  EXPECT_EQ(LastFileError(), 52);
}

TEST_F(TextFileTest, FileSeekTakesUnsignedPositions) {
  TempDir::WriteFile("t.txt", "0123456789");
  const int handle = FileOpen("t.txt");
  std::string buffer(3, ' ');
  FileSeek(handle, 7);
  EXPECT_EQ(FileReadLine(handle, buffer), "789");
  FileSeek(handle, 0xFFFFFFFFu);  // what a seek to position -1 becomes
  // Moving past the end succeeds; it is the read that follows that reports 62.
  EXPECT_EQ(LastFileError(), 0);
  EXPECT_EQ(FileReadLine(handle, buffer), "");
  EXPECT_EQ(LastFileError(), 62);
  FileSeek(handle, 0);
  // Three bytes fill the buffer, so the line comes only in part.
  EXPECT_EQ(FileReadLine(handle, buffer), "012");
  FileClose(handle);

  FileSeek(0, 5);
  // Handle 0 is a standard handle, refused with the same code as a closed one.
  EXPECT_EQ(LastFileError(), 52);
  FileSeek(handle, 5);  // closed by now
  EXPECT_EQ(LastFileError(), 52);
}

TEST_F(TextFileTest, FileOpenFailuresSetTheirCodes) {
  // 60 + 4 = 64 characters is the longest name accepted. The next one has 65 and gives 64, the
  // code for a bad name.
  const std::string name64 = std::string(60, 'a') + ".txt";
  const std::string name65 = std::string(61, 'a') + ".txt";
  TempDir::WriteFile(name64, "x");
  TempDir::WriteFile(name65, "x");  // exists, but the name is refused unread
  TempDir::WriteFile("locked.txt", "x");
  TempDir::SetMode("locked.txt", 0444);  // refused even though we are root
  TempDir::MakeDirectory("folder");
  struct Case {
    std::string name;
    int code;
  };
  const Case cases[] = {
      {"missing.txt", 53}, {"", 64},         {name65, 64},         {"locked.txt", 75},
      {"LOCKED.TXT", 75},  {"folder", 75},   {"nodir/x.txt", 76},  {name64, 0},
  };
  for (const Case& c : cases) {
    SetLastFileError(99);
    const int handle = FileOpen(c.name);
    EXPECT_EQ(LastFileError(), c.code) << c.name;
    if (c.code == 0) {
      // Handles 0 to 4 are the standard ones, so an opened file gets 5 or more.
      EXPECT_GE(handle, 5);
      FileClose(handle);
    } else {
      EXPECT_EQ(handle, -1) << c.name;
    }
  }
}

TEST_F(TextFileTest, FileOpenRefusedBySharingGives86) {
  TempDir::WriteFile("busy.txt", "x");
  int exclusive = 0;
  // Stays open during the next call, as the refusal lasts only while this handle is held.
  ASSERT_EQ(OpenFile("busy.txt", 0, 1, exclusive), 0);  // deny all
  EXPECT_EQ(FileOpen("busy.txt"), -1);
  EXPECT_EQ(LastFileError(), 86);
  CloseHandle(exclusive);
}

TEST_F(TextFileTest, FileCloseRefusesTheStandardHandles) {
  for (int handle = 0; handle <= 4; ++handle) {
    FileClose(handle);
    EXPECT_EQ(LastFileError(), 52) << handle;
  }
  // fcntl returns -1 for a closed descriptor, so this checks the real descriptor and not just the
  // reported code.
  EXPECT_NE(fcntl(2, F_GETFD), -1) << "standard error was closed";

  TempDir::WriteFile("t.txt", "x");
  const int handle = FileOpen("t.txt");
  FileClose(handle);
  EXPECT_EQ(LastFileError(), 0);
  // A second close of the same handle is reported with 52.
  FileClose(handle);
  EXPECT_EQ(LastFileError(), 52);
  FileClose(-1);  // the handle of a failed open
  EXPECT_EQ(LastFileError(), 52);
}

TEST_F(TextFileTest, RegisterDescribesTheLastCallOnly) {
  EXPECT_FALSE(FileFailed());
  SetLastFileError(14);
  EXPECT_EQ(LastFileError(), 14);
  EXPECT_TRUE(FileFailed());
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);  // does not touch the register
  EXPECT_EQ(LastFileError(), 14);
  TempDir::WriteFile("t.txt", "x");
  const int handle = FileOpen("t.txt");
  // A successful open replaces the 14 left over from before with 0.
  EXPECT_FALSE(FileFailed());
  FileClose(handle);
}

TEST(FileErrorTest, DosCodesMapToRegisterCodes) {
  struct Case {
    int dos;
    int code;
  };
  // Unlisted codes, negative ones included, become the general code 127, so a failure can't be
  // lost.
  const Case cases[] = {
      {0, 0},    {1, 127},  {2, 53},   {3, 76},   {4, 78},   {5, 75},   {6, 52},  {7, 127},
      {12, 127}, {14, 127}, {15, 77},  {16, 75},  {17, 74},  {18, 53},
      // Device failures, by hardware error (code - 19).
      {19, 70},  {20, 68},  {21, 71},  {22, 57},  {25, 57},  {26, 72},  {27, 57}, {28, 27},
      {29, 25},  {30, 57},  {31, 57},
      {32, 87},  {33, 127}, {39, 127}, {500, 127}, {-3, 127},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorFromDos(c.dos), c.code) << c.dos;
  // Sharing and lock failures get their own codes when opening: 32 gives 86 here but 87 above.
  // Access denied is 75 in both.
  EXPECT_EQ(FileOpenErrorFromDos(32), 86);
  EXPECT_EQ(FileOpenErrorFromDos(33), 85);
  EXPECT_EQ(FileOpenErrorFromDos(5), 75);
  for (int dos = 1; dos < 300; ++dos) {
    // Zero means success in the register, so no failure may map to it.
    EXPECT_NE(FileErrorFromDos(dos), 0) << dos;
    EXPECT_NE(FileOpenErrorFromDos(dos), 0) << dos;
  }
}

TEST(TextMemoryTest, ReservationsAreCountedAndGivenBack) {
  // The counter is global, so reservations left by other code have to be cleared first.
  ResetTextMemory();
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);
  EXPECT_TRUE(ReserveTextMemory(1000));
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes - 1000);
  // Asks for the full amount while 1000 bytes are taken. Nothing is reserved in part, so the free
  // count stays the same.
  EXPECT_FALSE(ReserveTextMemory(kTextMemoryBytes));  // refused whole
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes - 1000);
  ReleaseTextMemory(5000);  // more than held: back to all free, not beyond
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);
  {
    TextMemoryLease line;
    EXPECT_TRUE(line.Grow(82));
    EXPECT_TRUE(line.Grow(82));
    EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes - 164);
    // The move hands over both reservations, 82 + 82 = 164, and they are given back once, when the
    // scope ends.
    TextMemoryLease moved = std::move(line);
    EXPECT_EQ(moved.held(), 164);
  }
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);
  // A request for exactly what is free succeeds and leaves 0.
  EXPECT_TRUE(ReserveTextMemory(kTextMemoryBytes));
  EXPECT_EQ(FreeTextMemory(), 0);
  ResetTextMemory();
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);
}

}  // namespace
}  // namespace blurby
