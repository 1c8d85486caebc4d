// `blurby --list`: what reaches standard output and standard error.
#include "archives/list_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archives/archive_bytes.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

// A temporary stream whose whole text can be read back.
class CapturedStream {
 public:
  CapturedStream() : file_(std::tmpfile()) {}
  ~CapturedStream() {
    if (file_ != nullptr) std::fclose(file_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  std::FILE* get() { return file_; }
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  std::FILE* file_;
};

class ListCommandTest : public test::TempDirTest {
 protected:
  int List(const std::string& name) { return RunListCommand(name, out.get(), err.get()); }
  CapturedStream out;
  CapturedStream err;
};

TEST_F(ListCommandTest, OneLinePerMemberWithoutTrailingSpaces) {
  TempDir::WriteFile(
      "T.ZIP", test::ZipArchive({{"README.TXT", "hello world\r\n", test::DosDate(1993, 7, 4)},
                                 {"DOCS/README.TXT", "x", test::DosDate(2000, 1, 15)},
                                 {"A", "", test::DosDate(1999, 12, 31)}}));
  EXPECT_EQ(List("T.ZIP"), 0);
  EXPECT_EQ(out.Text(),
            "README.TXT         13 07/04/93\n"
            "DOCS/README.        1 01/15/00\n"
            "A                   0 12/31/99\n");
  EXPECT_EQ(err.Text(), "");
}

TEST_F(ListCommandTest, UnreadableArchiveGoesToStandardErrorOnly) {
  TempDir::WriteFile("BAD.ZIP", "no archive here");
  for (const char* name : {"BAD.ZIP", "missing.zip", "NOTES.TXT"}) {
    CapturedStream o;
    CapturedStream e;
    EXPECT_EQ(RunListCommand(name, o.get(), e.get()), 1) << name;
    EXPECT_EQ(o.Text(), "") << name;
    EXPECT_EQ(e.Text(), std::string("blurby: Unable to open archive ") + name + "\n");
  }
}

// Names are used whole: the 79 characters of DOS are no limit here.
TEST_F(ListCommandTest, LongArchiveNamesOpenTheirOwnArchive) {
  const std::string other = std::string(75, 'a') + ".ZIP";  // 79 characters
  const std::string own = other + "-copy.ZIP";             // starts with them
  TempDir::WriteFile(other, test::ZipArchive({{"OTHER.TXT", "o", test::DosDate(1993, 7, 4)}}));
  TempDir::WriteFile(own, test::ZipArchive({{"OWN.TXT", "own", test::DosDate(1993, 7, 4)}}));
  const std::string folder = std::string(120, 'd');
  TempDir::MakeDirectory(folder);
  const std::string nested = folder + "/" + std::string(60, 'n') + ".ZIP";
  TempDir::WriteFile(nested, test::ZipArchive({{"DEEP.TXT", "deep", test::DosDate(1993, 7, 4)}}));
  const std::string absolute = dir().path() + "/" + nested;
  ASSERT_GE(absolute.size(), 200u);
  struct Case {
    std::string name;
    const char* line;
  } cases[] = {
      {other, "OTHER.TXT           1 07/04/93\n"},
      {own, "OWN.TXT             3 07/04/93\n"},
      {absolute, "DEEP.TXT            4 07/04/93\n"},
  };
  for (const Case& c : cases) {
    CapturedStream o;
    CapturedStream e;
    EXPECT_EQ(RunListCommand(c.name, o.get(), e.get()), 0) << c.name;
    EXPECT_EQ(o.Text(), c.line) << c.name;
    EXPECT_EQ(e.Text(), "") << c.name;
  }
}

TEST_F(ListCommandTest, ControlCharactersInNamesAreNotSentToTheTerminal) {
  TempDir::WriteFile("T.ZIP",
                     test::ZipArchive({{"\x1b]0;x\x07.TXT", "x", test::DosDate(1993, 7, 4)}}));
  EXPECT_EQ(List("T.ZIP"), 0);
  EXPECT_EQ(out.Text(), "?]0;x?.TXT          1 07/04/93\n");
}

}  // namespace
}  // namespace blurby
