// `blurby --list`: what reaches standard output and standard error.



#include "archives/archive_bytes.h"
#include "archives/list_command.h"
#include "support/captured_stream.h"
#include "support/temp_dir.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

using test::CapturedStream;

class ListCommandTest : public test::TempDirTest {
 protected:
  // Both streams keep growing within one test, so a test that lists several archives uses fresh
  // streams for each instead of this helper.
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
            "DOCS/README.TXT        1 01/15/00\n"
            "A                   0 12/31/99\n");
  EXPECT_EQ(err.Text(), "");
}

// A missing file, a name of no type the reader knows and an archive that is
// none of its type each get their own message.
TEST_F(ListCommandTest, UnreadableArchiveGoesToStandardErrorOnly) {
  TempDir::WriteFile("BAD.ZIP", "no archive here");
  TempDir::WriteFile("NOTES.TXT", "plain text");
  const std::pair<const char*, const char*> cases[] = {
      {"BAD.ZIP", "blurby: Unable to open archive BAD.ZIP\n"},
      {"missing.zip", "blurby: missing.zip: no such file\n"},
      {"missing", "blurby: missing: no such file\n"},
      {"NOTES.TXT", "blurby: NOTES.TXT: not an archive BLURBY reads\n"},
  };
  for (const auto& [name, message] : cases) {
    CapturedStream o;
    CapturedStream e;
    EXPECT_EQ(RunListCommand(name, o.get(), e.get()), 1) << name;
    EXPECT_EQ(o.Text(), "") << name;
    EXPECT_EQ(e.Text(), message);
  }
}

// Several archives: a "==> NAME <==" line before each, as head prints them,
// and the highest of their statuses.
TEST_F(ListCommandTest, SeveralArchivesEachUnderItsName) {
  TempDir::WriteFile("A.ZIP", test::ZipArchive({{"ONE.TXT", "1", test::DosDate(1993, 7, 4)}}));
  TempDir::WriteFile("B.ZIP", test::ZipArchive({{"TWO.TXT", "22", test::DosDate(1994, 8, 5)}}));
  const NameCharset charset = NameCharset::Utf8;
  {
    CapturedStream o, e;
    EXPECT_EQ(RunListCommands({"A.ZIP", "B.ZIP"}, o.get(), e.get(), charset), 0);
    EXPECT_EQ(o.Text(),
              "==> A.ZIP <==\nONE.TXT             1 07/04/93\n\n==> B.ZIP <==\nTWO.TXT             2 08/05/94\n");
    EXPECT_EQ(e.Text(), "");
  }
  {
    CapturedStream o, e;
    EXPECT_EQ(RunListCommands({"A.ZIP", "GONE.ZIP", "B.ZIP"}, o.get(), e.get(), charset), 1);
    EXPECT_EQ(o.Text(), "==> A.ZIP <==\nONE.TXT             1 07/04/93\n\n==> GONE.ZIP <==\n\n==> B.ZIP <==\n"
                        "TWO.TXT             2 08/05/94\n");
    EXPECT_EQ(e.Text(), "blurby: GONE.ZIP: no such file\n");
  }
  {
    CapturedStream o, e;
    EXPECT_EQ(RunListCommands({"A.ZIP"}, o.get(), e.get(), charset), 0);
    EXPECT_EQ(o.Text(), "ONE.TXT             1 07/04/93\n");
  }
}

// Names are used whole: the 79 characters of DOS are no limit here.
TEST_F(ListCommandTest, LongArchiveNamesOpenTheirOwnArchive) {
  const std::string other = std::string(75, 'a') + ".ZIP";  // 79 characters
  // Cut to 79 characters, this name would be equal to `other` and list OTHER.TXT. The members'
  // sizes differ too, 1, 3 and 4, so opening the wrong archive shows in the output.
  const std::string own = other + "-copy.ZIP";             // starts with them
  TempDir::WriteFile(other, test::ZipArchive({{"OTHER.TXT", "o", test::DosDate(1993, 7, 4)}}));
  TempDir::WriteFile(own, test::ZipArchive({{"OWN.TXT", "own", test::DosDate(1993, 7, 4)}}));
  const std::string folder = std::string(120, 'd');
  TempDir::MakeDirectory(folder);
  const std::string nested = folder + "/" + std::string(60, 'n') + ".ZIP";
  TempDir::WriteFile(nested, test::ZipArchive({{"DEEP.TXT", "deep", test::DosDate(1993, 7, 4)}}));
  const std::string absolute = dir().path() + "/" + nested;
  // The part below the temporary directory is 185 characters; this makes sure the directory's own
  // path brings the whole to at least 200.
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
  // Each control character becomes one "?", so the name keeps its 10 characters and the columns
  // stay aligned. ESC ] 0 ; would otherwise set the terminal's title.
  EXPECT_EQ(out.Text(), "?]0;x?.TXT          1 07/04/93\n");
}

// Marks that turn the text's direction and C1 controls make a name read as
// another one (or act on the terminal): each shows as "?".
TEST_F(ListCommandTest, DirectionMarksAndC1ControlsInNamesAreCleaned) {
  const char* marks[] = {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067",
                         "\u2068", "\u2069", "\u200E", "\u200F", "\u061C", "\u0080", "\u009B", "\u009F"};
  for (const char* mark : marks) {
    SCOPED_TRACE(mark);
    TempDir::WriteFile("T.ZIP", test::ZipArchive({{std::string("A") + mark + "TXT.EXE", "x", test::DosDate(1993, 7, 4)}},
                                                  test::kZipMadeByUnix));
    CapturedStream o;
    CapturedStream e;
    EXPECT_EQ(RunListCommand("T.ZIP", o.get(), e.get(), NameCharset::Utf8), 0);
    EXPECT_EQ(o.Text(), "A?TXT.EXE           1 07/04/93\n");
  }
  // Letters of a right-to-left script are names like any other.
  TempDir::WriteFile("T.ZIP", test::ZipArchive({{"\u05D0.TXT", "x", test::DosDate(1993, 7, 4)}}, test::kZipMadeByUnix));
  CapturedStream o;
  CapturedStream e;
  EXPECT_EQ(RunListCommand("T.ZIP", o.get(), e.get(), NameCharset::Utf8), 0);
  EXPECT_EQ(o.Text(), "\u05D0.TXT               1 07/04/93\n");
}

// The archive's own name in the error messages is cleaned the same way; in a
// locale that is not UTF-8 every byte of 128 or more is "?" (a terminal in
// 8-bit mode takes 0x9B for the start of a command).
TEST_F(ListCommandTest, NamesInMessagesAndOtherLocalesAreCleaned) {
  const std::string zip = test::ZipArchive({{"CAF\xC3\x89.TXT", "x", test::DosDate(1993, 7, 4)},
                                            {"A\xC2\x9B" "2J", "y", test::DosDate(1993, 7, 4)}},
                                           test::kZipMadeByUnix);
  TempDir::WriteFile("T.ZIP", zip);
  TempDir::WriteFile("CUT.ZIP", zip.substr(0, 60));
  struct Case {
    std::string archive;
    NameCharset charset;
    int status;
    std::vector<std::string> names;  // the name field of each line printed
    std::string err;
  } cases[] = {
      {"T.ZIP", NameCharset::Utf8, 0, {"CAF\xC3\x89.TXT", "A?2J"}, ""},
      {"T.ZIP", NameCharset::Ascii, 0, {"CAF??.TXT", "A??2J"}, ""},
      {"\x1b[2J\x9b" "6n.ZIP", NameCharset::Utf8, 1, {}, "blurby: ?[2J?6n.ZIP: no such file\n"},
      {"caf\xC3\xA9.ZIP", NameCharset::Utf8, 1, {}, "blurby: caf\xC3\xA9.ZIP: no such file\n"},
      {"caf\xC3\xA9.ZIP", NameCharset::Ascii, 1, {}, "blurby: caf??.ZIP: no such file\n"},
      {"CUT.ZIP", NameCharset::Ascii, 3, {"CAF??.TXT"},
       "blurby: CUT.ZIP: damaged archive directory at offset 40, listing stopped after 1 member\n"},
  };
  for (const Case& c : cases) {
    CapturedStream o;
    CapturedStream e;
    EXPECT_EQ(RunListCommand(c.archive, o.get(), e.get(), c.charset), c.status) << c.archive;
    std::vector<std::string> names;
    const std::string text = o.Text();
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      names.push_back(text.substr(at, text.find(' ', at) - at));
    }
    EXPECT_EQ(names, c.names) << c.archive;
    EXPECT_EQ(e.Text(), c.err) << c.archive;
  }
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The parentheses make the redirections cover a whole chain such as a && b. Input comes from
// /dev/null so that a tool that asks a question meets end of file instead of waiting.
int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

// Where Python's zipfile says the third member's local header starts.
long ThirdZipHeader(const std::string& archive) {
  std::FILE* pipe = popen(("python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                           ".infolist()[2].header_offset)' " + archive)
                              .c_str(),
                          "r");
  long offset = -1;
  if (pipe == nullptr) return offset;
  if (std::fscanf(pipe, "%ld", &offset) != 1) offset = -1;
  pclose(pipe);
  return offset;
}

// Where the header of the member named `name` starts in an ARJ.
long ArjHeaderOf(const std::string& bytes, const std::string& name) {
  // The zero byte that ends the name in the header is part of the search, so a longer name that
  // merely starts with `name` does not match. It is built with a count because the literal "\0"
  // would convert to an empty string.
  const std::size_t at = bytes.find(name + std::string(1, '\0'));
  if (at == std::string::npos) return -1;
  // Searches backwards from the name for the nearest header mark, which is the start of that
  // member's header.
  return static_cast<long>(bytes.rfind("\x60\xea", at));
}

// 0 when the whole directory was read, with members or none; 1 when the
// archive cannot be opened; 3 when a damaged header ended the walk after some
// members, which are printed, with one line on standard error.
TEST_F(ListCommandTest, ExitStatusSaysHowMuchOfTheDirectoryWasRead) {
  TempDir::WriteFile("a.txt", "first\n");
  TempDir::WriteFile("b.txt", "second\n");
  TempDir::WriteFile("c.txt", "third\n");
  enum Damage { None, CutInside, Overwritten, RecordOverwritten };
  struct Case {
    const char* what;
    const char* tool;  // nullptr: no tool needed
    std::string make;  // a shell command, or the archive's bytes when `tool` is nullptr
    const char* archive;
    Damage damage;
    int status;
    std::size_t lines;
  } cases[] = {
      {"zip of three", "zip", "zip -q T.ZIP a.txt b.txt c.txt", "T.ZIP", None, 0, 3},
      {"empty zip by Python", "python3", "python3 -c 'import zipfile; zipfile.ZipFile(\"T.ZIP\", \"w\").close()'",
       "T.ZIP", None, 0, 0},
      {"empty zip left by zip -d", "zip", "zip -q T.ZIP a.txt && zip -q -d T.ZIP a.txt", "T.ZIP", None, 0, 0},
      {"empty ARC", nullptr, test::ArcArchive({}), "T.ARC", None, 0, 0},
      {"ARJ of its main header only", nullptr, test::ArjMainHeaderOnly(), "T.ARJ", None, 0, 0},
      {"arj of three", "arj", "arj a -y T.ARJ a.txt b.txt c.txt", "T.ARJ", None, 0, 3},
      {"0-byte file", nullptr, "", "T.ZIP", None, 1, 0},
      {"not an archive", nullptr, "plain text, no archive", "T.ZIP", None, 1, 0},
      {"no such file", "true", "true", "MISSING.ZIP", None, 1, 0},
      {"zip cut inside its third header", "zip", "zip -q T.ZIP a.txt b.txt c.txt", "T.ZIP", CutInside, 3, 2},
      // The listing comes from the central directory, as zipfile's does: a
      // spoiled local header is met where the member is read, not here.
      {"zip with garbage for its third local header", "zip", "zip -q T.ZIP a.txt b.txt c.txt", "T.ZIP",
       Overwritten, 0, 3},
      {"zip with garbage for its third directory record", "zip", "zip -q T.ZIP a.txt b.txt c.txt", "T.ZIP",
       RecordOverwritten, 3, 2},
      {"arj cut inside its third header", "arj", "arj a -y T.ARJ a.txt b.txt c.txt", "T.ARJ", CutInside, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tool != nullptr && !HaveTool(c.tool)) {
      std::printf("skipped, %s is not installed: %s\n", c.tool, c.what);
      continue;
    }
    std::remove("T.ZIP");
    std::remove("T.ARC");
    std::remove("T.ARJ");
    if (c.tool == nullptr) {
      TempDir::WriteFile(c.archive, c.make);
    } else {
      ASSERT_EQ(Shell(c.make), 0);
    }
    long third = -1;
    if (c.damage != None) {
      std::string bytes = TempDir::ReadFile(c.archive);
      third = std::string(c.archive).ends_with(".ZIP") ? ThirdZipHeader(c.archive) : ArjHeaderOf(bytes, "c.txt");
      if (c.damage == RecordOverwritten) {
        const std::size_t first = bytes.find("PK\x01\x02");
        third = static_cast<long>(bytes.find("PK\x01\x02", bytes.find("PK\x01\x02", first + 1) + 1));
      }
      ASSERT_GT(third, 0);
      if (c.damage == CutInside) bytes.resize(static_cast<std::size_t>(third) + 10);
      if (c.damage == Overwritten || c.damage == RecordOverwritten)
        bytes.replace(static_cast<std::size_t>(third), 4, "JUNK");
      TempDir::WriteFile(c.archive, bytes);
    }
    CapturedStream o;
    CapturedStream e;
    EXPECT_EQ(RunListCommand(c.archive, o.get(), e.get()), c.status);
    const std::string text = o.Text();
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines) << text;
    std::string expectedErr;
    if (c.status == 1)
      expectedErr = c.archive == std::string("MISSING.ZIP") ? "blurby: MISSING.ZIP: no such file\n"
                                                            : std::string("blurby: Unable to open archive ") + c.archive + "\n";
    if (c.status == 3)
      expectedErr = std::string("blurby: ") + c.archive + ": damaged archive directory at offset " +
                    std::to_string(third) + ", listing stopped after 2 members\n";
    EXPECT_EQ(e.Text(), expectedErr);
  }
}

}  // namespace
}  // namespace blurby
