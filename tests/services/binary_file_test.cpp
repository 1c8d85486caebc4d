/*
 * Checks opening, seeking, reading and closing files through integer handles. Errors come back as
 * numeric codes, and a failed open sets the handle to 0. Positions count from one and are 64-bit;
 * each read asks for as many bytes as the buffer holds and moves the position by the number
 * delivered. Files are made first and closed before they are opened by handle, since an open file
 * can keep others out.
 */
#include "services/binary_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;
using BinaryFileTest = test::TempDirTest;

// Each byte tells its offset modulo ten, so a read from a wrong position shows up in the text
// unless it is off by a multiple of ten.
std::string Digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

TEST_F(BinaryFileTest, FileExistsUsesTheWholeNameAndStopsAtNul) {
  const std::string name79(79, 'n');
  TempDir::WriteFile(name79, "x");
  const std::string name200 = std::string(200, 'L') + ".zip";  // longer than DOS allowed
  TempDir::WriteFile(name200, "x");
  TempDir::WriteFile("short.txt", "x");
  TempDir::MakeDirectory("folder");
  struct Case {
    std::string name;
    bool exists;
  };
  // The explicit lengths 14 and 10 keep the NUL and what follows it inside the std::string. The
  // lookup stops at that NUL: the first such name means short.txt, the second is an empty name. A
  // folder does not count as an existing file.
  const Case cases[] = {
      {"", false},
      {"short.txt", true},
      {"SHORT.TXT", true},
      {"missing.txt", false},
      {"folder", false},
      {name79, true},
      {name79 + "-tail", false},  // a longer name never opens the file its start names
      {name200, true},
      {std::string("short.txt\0junk", 14), true},
      {std::string("\0short.txt", 10), false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST_F(BinaryFileTest, OpenFileReportsErrorsWithHandleZero) {
  struct Case {
    const char* name;
    int access;
    int error;
  };
  const Case cases[] = {
      {"missing.zip", 0, 2},
      {"nodir/missing.zip", 0, 3},
      {"", 0, 2},
  };
  for (const Case& c : cases) {
    // A nonzero start value proves that the failed open itself wrote the 0.
    int handle = 77;
    EXPECT_EQ(OpenFile(c.name, c.access, 2, handle), c.error) << c.name;
    EXPECT_EQ(handle, 0) << c.name;
  }
}

TEST_F(BinaryFileTest, PositionsAreOneBased) {
  TempDir::WriteFile("a.bin", Digits(50));
  int handle = 0;
  // The file was written as a.bin, so this open also relies on names being found in any letter
  // case.
  ASSERT_EQ(OpenFile("A.BIN", 0, 2, handle), 0);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(GetFilePosition(handle), 1);

  std::string buffer(4, ' ');
  EXPECT_EQ(ReadBytes(handle, buffer).bytesRead, 4);
  EXPECT_EQ(buffer, "0123");
  EXPECT_EQ(GetFilePosition(handle), 5);

  SeekTo(handle, 1);
  EXPECT_EQ(GetFilePosition(handle), 1);
  SeekTo(handle, 13);
  EXPECT_EQ(ReadBytes(handle, buffer).errorCode, 0);
  EXPECT_EQ(buffer, "2345");  // position 13 is byte offset 12
  EXPECT_EQ(CloseHandle(handle), 0);
}

// Positions are 64-bit: bytes past 2 and 4 GiB of a file with holes are
// read where they are.
TEST_F(BinaryFileTest, PositionsPastTwoAndFourGiB) {
  // The offsets lie beyond what 32 bits can hold, signed for the first and unsigned for the
  // others. Cut to 32 bits, the second would become 7 and the read would land in the hole near the
  // start.
  const std::int64_t far[] = {(1ll << 31) + 5, (1ll << 32) + 7, 5ll << 32};
  {
    std::FILE* file = std::fopen("big.bin", "wb");
    ASSERT_NE(file, nullptr);
    for (std::int64_t at : far) {
      ASSERT_EQ(fseeko(file, static_cast<off_t>(at), SEEK_SET), 0);
      std::fputs("HERE", file);
    }
    // Closing flushes the last buffered bytes, which the length check below counts.
    std::fclose(file);
  }
  int handle = 0;
  ASSERT_EQ(OpenFile("big.bin", 0, 2, handle), 0);
  EXPECT_EQ(GetFileLength(handle), far[2] + 4);
  for (std::int64_t at : far) {
    // The stored offset counts from zero and the position from one. Reading four bytes then moves
    // the position from at + 1 to at + 5.
    SeekTo(handle, at + 1);
    EXPECT_EQ(GetFilePosition(handle), at + 1);
    std::string buffer(4, ' ');
    EXPECT_EQ(ReadBytes(handle, buffer).errorCode, 0) << at;
    EXPECT_EQ(buffer, "HERE") << at;
    EXPECT_EQ(GetFilePosition(handle), at + 5);
  }
  SeekTo(handle, 0);  // no position before the first byte: far past the end
  std::string buffer(4, '*');
  EXPECT_EQ(ReadBytes(handle, buffer).bytesRead, 0);
  EXPECT_EQ(buffer, "****");
  CloseHandle(handle);
}

TEST_F(BinaryFileTest, ShortReadKeepsTheBuffersOldBytes) {
  TempDir::WriteFile("arc.zip", Digits(1000));
  int handle = 0;
  ASSERT_EQ(OpenFile("arc.zip", 0, 2, handle), 0);
  // This is position 901, byte offset 900, so a buffer of 128 asks for 28 bytes more than are
  // left. The read delivers 100, reports -1 and leaves the last 28 characters as they were.
  SeekTo(handle, 1000 - 100 + 1);  // 100 bytes before the end
  std::string buffer(128, ' ');
  const ReadOutcome near = ReadBytes(handle, buffer);
  EXPECT_EQ(near.bytesRead, 100);
  EXPECT_EQ(near.errorCode, -1);
  EXPECT_EQ(buffer.size(), 128u);
  EXPECT_EQ(buffer.substr(0, 100), Digits(1000).substr(900));
  EXPECT_EQ(buffer.substr(100), std::string(28, ' '));

  const ReadOutcome atEnd = ReadBytes(handle, buffer);
  EXPECT_EQ(atEnd.bytesRead, 0);
  EXPECT_EQ(atEnd.errorCode, -1);

  SeekTo(handle, 5000);  // beyond the end is accepted; reads deliver nothing
  EXPECT_EQ(GetFilePosition(handle), 5000);
  buffer.assign(8, '*');
  EXPECT_EQ(ReadBytes(handle, buffer).bytesRead, 0);
  EXPECT_EQ(buffer, "********");

  // An empty buffer asks for nothing, so nothing is missing: the error code is 0 even with the
  // position past the end, where the read before it fell short.
  std::string empty;
  const ReadOutcome nothing = ReadBytes(handle, empty);
  EXPECT_EQ(nothing.bytesRead, 0);
  EXPECT_EQ(nothing.errorCode, 0);
  CloseHandle(handle);
}

TEST_F(BinaryFileTest, ReadOnBadHandleFailsWithoutTouchingTheBuffer) {
  std::string buffer = "keep";
  const ReadOutcome outcome = ReadBytes(1234, buffer);
  EXPECT_EQ(outcome.bytesRead, 0);
  EXPECT_EQ(outcome.errorCode, 6);
  EXPECT_EQ(buffer, "keep");
  EXPECT_EQ(CloseHandle(1234), 6);
}

TEST_F(BinaryFileTest, DenyWriteOpenKeepsWritersOutButLetsReadersIn) {
  TempDir::WriteFile("arc.zip", "x");
  int reader = 0;
  ASSERT_EQ(OpenFile("arc.zip", 0, 2, reader), 0);
  int writer = 0;
  // The reader's open denies writing, so this open fails with 32 while that handle lives, yet a
  // second reader gets in.
  EXPECT_EQ(OpenFile("arc.zip", 2, 4, writer), 32);
  EXPECT_EQ(writer, 0);
  EXPECT_TRUE(FileExists("arc.zip"));
  int second = 0;
  EXPECT_EQ(OpenFile("arc.zip", 0, 2, second), 0);
  CloseHandle(second);
  CloseHandle(reader);
  // The same open succeeds once both readers are closed, so the denial ends with their handles.
  EXPECT_EQ(OpenFile("arc.zip", 2, 4, writer), 0);
  CloseHandle(writer);
}

}  // namespace
}  // namespace blurby
