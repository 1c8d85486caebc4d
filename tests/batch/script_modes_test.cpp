// The script modes on archives made here with the real archivers (and, for
// LZH, which has no writer here, byte by byte): what each prints, every exit
// status, each reason --check gives, and runs that go on past bad archives.
#include "batch/script_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "batch/script_run.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::HaveTool;
using test::RunScript;
using test::Shell;
using test::TempDir;

constexpr const char* kStamp = "199307041200.00";  // touch -t: 1993-07-04 12:00 local
// 29 bytes with both line ends (12 + 2 + 13 + 2), which is the size the JSON listings expect. The
// two blanks before "second line" show which formats keep the indent and which fold it away.
const std::string kDiz = "Good archive\r\n  second line\r\n";

// zip, arj and arc make the corpus; nomarch makes nothing here but is needed to read the members
// of good.arc.
bool HaveArchivers() { return HaveTool("zip") && HaveTool("arj") && HaveTool("arc") && HaveTool("nomarch"); }

void Stamp(const std::string& names) { ASSERT_EQ(Shell("touch -t " + std::string(kStamp) + " " + names), 0); }

// Sizes of the archives are taken from the disk because they depend on the archiver that made
// them. The struct starts zeroed, so a file that is not there gives "0".
std::string SizeOf(const std::string& name) {
  struct stat look {};
  stat(name.c_str(), &look);
  return std::to_string(look.st_size);
}

// The comparison comes before the subtraction because both are unsigned: a text longer than the
// width would otherwise ask for a huge run of blanks. "412" in width 8 gets five blanks; a longer
// text comes back whole.
std::string PadLeft(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

class ScriptModesTest : public test::TempDirTest {
 protected:
  // good.zip, good.arj, good.arc and good.lzh hold the same FILE_ID.DIZ and
  // another file; none.zip has no FILE_ID.DIZ. Every date is 1993-07-04 12:00.
  void MakeCorpus(const std::string& dir = "area") {
    TempDir::MakeDirectory(dir);
    TempDir::WriteFile(dir + "/FILE_ID.DIZ", kDiz);
    TempDir::WriteFile(dir + "/other.txt", std::string(300, 'x'));
    // Stamped before packing, since the archivers store the dates the files have at that moment.
    Stamp(dir + "/FILE_ID.DIZ " + dir + "/other.txt");
    // Each command changes into the directory itself, so that the members are stored by bare name.
    // Packed from outside they would be area/FILE_ID.DIZ, and a description in a sub-folder does
    // not count.
    const std::string in = "cd " + dir + " && ";
    ASSERT_EQ(Shell(in + "zip -q -X good.zip FILE_ID.DIZ other.txt"), 0);
    ASSERT_EQ(Shell(in + "zip -q -X none.zip other.txt"), 0);
    ASSERT_EQ(Shell(in + "arj a -y good.arj FILE_ID.DIZ other.txt"), 0);
    ASSERT_EQ(Shell(in + "arc a good.arc FILE_ID.DIZ other.txt"), 0);
    // The LZH writer takes its dates as arguments, not from the disk, so these must be kept equal
    // to kStamp by hand.
    test::PlainMember diz{"FILE_ID.DIZ", kDiz, test::DosDate(1993, 7, 4), test::DosTime(12, 0, 0)};
    test::PlainMember other{"other.txt", std::string(300, 'x'), test::DosDate(1993, 7, 4), test::DosTime(12, 0, 0)};
    TempDir::WriteFile(dir + "/good.lzh", test::LzhArchive({diz, other}, 1));
    // The loose files go before the last stamp, leaving only the five archives in the directory.
    // Those then get the same date as their members, so a list gives 07-04-93 whichever of the two
    // it shows.
    ASSERT_EQ(Shell(in + "rm FILE_ID.DIZ other.txt"), 0);
    Stamp(dir + "/*");
  }
};

TEST_F(ScriptModesTest, ExportGoldenForEachFormat) {
  if (!HaveArchivers()) GTEST_SKIP() << "zip, arj, arc or nomarch is not installed";
  MakeCorpus();
  // In name order, which is the order the export lists a directory in; the expected text is built
  // by walking this array.
  const std::string names[] = {"good.arc", "good.arj", "good.lzh", "good.zip", "none.zip"};
  {
    const test::ScriptRun run = RunScript({"--export", "files.bbs", "area"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const std::string& name : names) {
      if (name == "none.zip") {
        expected += "none.zip\r\n";
        continue;
      }
      // An 8 character name and 5 blanks make a column of 13, and the continuation line is
      // indented by the same 13. Its own two blanks follow, so "second line" starts after 15. An
      // archive without a description gets its bare name with no trailing blanks.
      expected += name + "     Good archive\r\n" + std::string(13, ' ') + "  second line\r\n";
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "blurby: none.zip: no FILE_ID.DIZ, listed without a description\n");
  }
  {
    const test::ScriptRun run = RunScript({"--export", "pcboard", "area"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const std::string& name : names) {
      // Name padded to 12, a blank, the size right-aligned in 8, two blanks and the date: 12 + 1 +
      // 8 + 2 + 8 = 31 columns. The continuation line below puts its "|" after 31 blanks, just
      // past the date.
      const std::string head = name + "    " + " " + PadLeft(SizeOf("area/" + name), 8) + "  07-04-93";
      if (name == "none.zip") {
        expected += head + "\r\n";
        continue;
      }
      expected += head + "  Good archive\r\n" + std::string(31, ' ') + "|   second line\r\n";
    }
    EXPECT_EQ(run.out, expected);
  }
  {
    const test::ScriptRun run = RunScript({"--export", "descript.ion", "area"});
    EXPECT_EQ(run.status, 0) << run.err;
    // This format has one line for an archive, so the two lines are joined by a single blank and
    // the indent is lost. none.zip is missing from the list and named on standard error instead,
    // still with status 0.
    EXPECT_EQ(run.out,
              "good.arc Good archive second line\r\ngood.arj Good archive second line\r\n"
              "good.lzh Good archive second line\r\ngood.zip Good archive second line\r\n");
    EXPECT_EQ(run.err, "blurby: none.zip: no FILE_ID.DIZ, left out\n");
  }
}

TEST_F(ScriptModesTest, JsonGoldenForListDizAndCheck) {
  if (!HaveArchivers()) GTEST_SKIP() << "zip, arj, arc or nomarch is not installed";
  MakeCorpus();
  // Archives named on the command line keep the path they were given with; the check of a
  // directory further down shows bare names.
  const test::ScriptRun list = RunScript({"--list", "--json", "area/good.zip", "area/good.lzh"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "{\"archive\":\"area/good.zip\",\"member\":\"FILE_ID.DIZ\",\"size\":29,\"date\":\"1993-07-04T12:00:00\"}\n"
            "{\"archive\":\"area/good.zip\",\"member\":\"other.txt\",\"size\":300,\"date\":\"1993-07-04T12:00:00\"}\n"
            "{\"archive\":\"area/good.lzh\",\"member\":\"FILE_ID.DIZ\",\"size\":29,\"date\":\"1993-07-04T12:00:00\"}\n"
            "{\"archive\":\"area/good.lzh\",\"member\":\"other.txt\",\"size\":300,\"date\":\"1993-07-04T12:00:00\"}\n");
  // The four formats must give the same object apart from the archive's name. The size counts the
  // stored bytes with their CR LF, while "lines" holds the text without line ends but with its
  // leading blanks.
  for (const char* archive : {"area/good.zip", "area/good.arj", "area/good.arc", "area/good.lzh"}) {
    const test::ScriptRun diz = RunScript({"--diz", "--json", archive});
    EXPECT_EQ(diz.status, 0) << archive << diz.err;
    EXPECT_EQ(diz.out, std::string("{\"archive\":\"") + archive +
                           "\",\"member\":\"FILE_ID.DIZ\",\"size\":29,\"date\":\"1993-07-04T12:00:00\","
                           "\"encoding\":\"cp437\",\"lines\":[\"Good archive\",\"  second line\"]}\n")
        << archive;
  }
  const test::ScriptRun check = RunScript({"--check", "--json", "area"});
  EXPECT_EQ(check.status, 1);
  // The object of none.zip has no "lines" key, as there is no description to count. The totals go
  // to standard error, so standard output holds nothing but one object per line.
  EXPECT_EQ(check.out,
            "{\"archive\":\"good.arc\",\"format\":\"arc\",\"ok\":true,\"reasons\":[],\"notes\":[],\"lines\":2}\n"
            "{\"archive\":\"good.arj\",\"format\":\"arj\",\"ok\":true,\"reasons\":[],\"notes\":[],\"lines\":2}\n"
            "{\"archive\":\"good.lzh\",\"format\":\"lzh\",\"ok\":true,\"reasons\":[],\"notes\":[],\"lines\":2}\n"
            "{\"archive\":\"good.zip\",\"format\":\"zip\",\"ok\":true,\"reasons\":[],\"notes\":[],\"lines\":2}\n"
            "{\"archive\":\"none.zip\",\"format\":\"zip\",\"ok\":false,\"reasons\":[\"no FILE_ID.DIZ\"],\"notes\":[]}\n");
  EXPECT_EQ(check.err, "blurby: 5 archives checked, 1 short, 0 unreadable\n");
}

// --list of several archives in the screen program: the six formats as the
// front lists them, others by their first bytes, and a message for each that
// is none.
TEST_F(ScriptModesTest, ListOfSeveralArchivesOfAnyName) {
  const test::PlainMember one{"ONE.TXT", "1", test::DosDate(1993, 7, 4), 0};
  TempDir::WriteFile("A.ZIP", test::ZipArchive({one}));
  TempDir::WriteFile("b.lha", test::LzhArchive({one}, 1));
  TempDir::WriteFile("zip-named-otherwise.bin", test::ZipArchive({one}));
  TempDir::WriteFile("notes.txt", "plain text");
  const test::ScriptRun run = RunScript({"--list", "A.ZIP", "b.lha", "zip-named-otherwise.bin", "notes.txt", "gone.7z"});
  EXPECT_EQ(run.status, 1);
  // The heading is printed even for an archive that then fails, with its message on standard
  // error. A blank line comes before each heading but the first. One failure is enough for status
  // 1, though the other archives are listed.
  EXPECT_EQ(run.out,
            "==> A.ZIP <==\nONE.TXT             1 07/04/93\n"
            "\n==> b.lha <==\nONE.TXT             1 07/04/93\n"
            "\n==> zip-named-otherwise.bin <==\nONE.TXT             1 07/04/93\n"
            "\n==> notes.txt <==\n\n==> gone.7z <==\n");
  EXPECT_EQ(run.err, "blurby: notes.txt: not an archive BLURBY reads\nblurby: gone.7z: no such file\n");
}

// Names that are not UTF-8 come with their bytes; control characters are
// escaped; a date that cannot be is null.
TEST_F(ScriptModesTest, JsonKeepsHostileNamesApart) {
  test::PlainMember odd{"\x82t\x82\x1b[2J.txt", "x", 0, 0};  // month 0
  TempDir::WriteFile("odd.zip", test::ZipArchive({odd}));
  const test::ScriptRun run = RunScript({"--list", "--json", "odd.zip"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "{\"archive\":\"odd.zip\",\"member\":\"\xC3\xA9t\xC3\xA9\\u001b[2J.txt\",\"member_hex\":"
            "\"8274821b5b324a2e747874\",\"size\":1,\"date\":null}\n");
}

TEST_F(ScriptModesTest, DizPrintsTheTextAndEachStatus) {
  if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
  // The 0x1A ends the text, as it did for DOS programs: the plain output stops there, writes LF
  // for CR LF and a question mark for the escape character. With --raw all the bytes come out
  // unchanged, the part after 0x1A included.
  TempDir::WriteFile("FILE_ID.DIZ", "Line one\r\n\x1b[31mred\r\n\x1A" "SAUCE00");
  TempDir::WriteFile("other.txt", "x");
  ASSERT_EQ(Shell("zip -q good.zip FILE_ID.DIZ other.txt && zip -q none.zip other.txt"), 0);
  ASSERT_EQ(Shell("mkdir sub && cp FILE_ID.DIZ sub/ && zip -q deep.zip sub/FILE_ID.DIZ"), 0);
  ASSERT_EQ(Shell("zip -q -P secret locked.zip FILE_ID.DIZ"), 0);
  TempDir::WriteFile("notes.txt", "plain text");
  TempDir::WriteFile("junk.zip", "not an archive at all");
  // Cut inside the second member's header: FILE_ID.DIZ was read before.
  const std::string whole = TempDir::ReadFile("good.zip");
  // The search starts at 4 to pass the first member's own signature and finds the second one's.
  // Keeping 10 bytes from there cuts its 30 byte header short while FILE_ID.DIZ before it stays
  // whole.
  TempDir::WriteFile("cut.zip", whole.substr(0, whole.find("PK\x03\x04", 4) + 10));
  // Status 1 is for a file that is missing or no archive, 3 for damage, 4 for no description at
  // the top level and 5 for an encrypted one. cut.zip shows that damage found after the
  // description still prints the text but keeps status 3.
  struct Case {
    const char* archive;
    bool raw;
    int status;
    std::string out, err;
  } cases[] = {
      {"good.zip", false, 0, "Line one\n?[31mred\n", ""},
      {"good.zip", true, 0, "Line one\r\n\x1b[31mred\r\n\x1A" "SAUCE00", ""},
      {"none.zip", false, 4, "", "blurby: none.zip: no FILE_ID.DIZ\n"},
      {"deep.zip", false, 4, "", "blurby: deep.zip: FILE_ID.DIZ only in a sub-folder\n"},
      {"missing.zip", false, 1, "", "blurby: missing.zip: no such file\n"},
      {"notes.txt", false, 1, "", "blurby: notes.txt: not an archive BLURBY reads\n"},
      {"junk.zip", false, 3, "", "blurby: junk.zip: damaged archive directory (at offset 0)\n"},
      {"cut.zip", false, 3, "Line one\n?[31mred\n", ""},
      {"locked.zip", false, 5, "", "blurby: locked.zip: FILE_ID.DIZ: encrypted\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--diz"};
    if (c.raw) args.push_back("--raw");
    args.push_back(c.archive);
    const test::ScriptRun run = RunScript(args);
    EXPECT_EQ(run.status, c.status) << c.archive;
    EXPECT_EQ(run.out, c.out) << c.archive;
    // For the cut archive only the output and the status are fixed; its message is not compared.
    if (std::string(c.archive) != "cut.zip") {
      EXPECT_EQ(run.err, c.err) << c.archive;
    }
  }
  // Status 2 is kept for wrong usage: no archive or two for --diz, options or modes that exclude
  // each other, an unknown export format, --json without a mode, and an unknown option.
  for (const std::vector<std::string>& usage :
       std::vector<std::vector<std::string>>{{"--diz"}, {"--diz", "a.zip", "b.zip"}, {"--diz", "--raw", "--json", "a.zip"},
                                             {"--diz", "--check", "a.zip"}, {"--export", "csv"}, {"--check", "--raw"},
                                             {"--json"}, {"--diz", "--bogus", "a.zip"}}) {
    EXPECT_EQ(RunScript(usage).status, 2) << usage.front() << " " << usage.back();
  }
}

// Each reason on an archive of its own; notes keep the status at 0.
TEST_F(ScriptModesTest, CheckGivesEachReason) {
  if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
  // The lambda returns nothing because ASSERT_EQ needs a void function. Each call overwrites
  // FILE_ID.DIZ in the scratch directory, and the last text stays there for the deep.zip and
  // twins.zip commands below, so the order matters.
  const auto zipWith = [](const std::string& archive, const std::string& diz, const std::string& options = "") {
    TempDir::WriteFile("FILE_ID.DIZ", diz);
    ASSERT_EQ(Shell("zip -q " + options + " " + archive + " FILE_ID.DIZ"), 0);
  };
  std::string nine, eleven;
  for (int i = 1; i <= 11; ++i) (i <= 9 ? nine : eleven) += "line " + std::to_string(i) + "\r\n";
  eleven = nine + eleven;
  zipWith("ok.zip", "fine\r\n");
  // These sit on both sides of the limits: 45 characters pass and 46 do not, 9 lines give only a
  // note and 11 are a reason. The long line comes second so that the message must name the right
  // line.
  zipWith("wide.zip", "short\r\n" + std::string(46, 'w') + "\r\n");
  zipWith("exact45.zip", std::string(45, 'w') + "\r\n");
  zipWith("eleven.zip", eleven);
  zipWith("nine.zip", nine);
  zipWith("ansi.zip", "\x1b[1mbold\r\n");
  // 70000 bytes is over the 64 KiB (65536 bytes) a description may have.
  zipWith("large.zip", std::string(70000, 'x'));
  zipWith("locked.zip", "secret\r\n", "-P pw");
  TempDir::WriteFile("other.txt", "x");
  ASSERT_EQ(Shell("zip -q none.zip other.txt"), 0);
  ASSERT_EQ(Shell("mkdir -p sub && cp FILE_ID.DIZ sub/ && zip -q deep.zip sub/FILE_ID.DIZ"), 0);
  ASSERT_EQ(Shell("cp FILE_ID.DIZ file_id.diz && zip -q twins.zip FILE_ID.DIZ file_id.diz"), 0);
  // The link is made under another name because the regular FILE_ID.DIZ is still there, and takes
  // its place once that is removed. With -y zip stores the link itself; without it the contents of
  // other.txt would be packed as a regular file.
  ASSERT_EQ(Shell("ln -s other.txt FILE_ID.DIZ.link && mv FILE_ID.DIZ.link FILE_ID.DIZ.l && rm FILE_ID.DIZ && "
                  "mv FILE_ID.DIZ.l FILE_ID.DIZ && zip -q -y link.zip FILE_ID.DIZ && rm FILE_ID.DIZ"),
            0);
  ASSERT_EQ(Shell("ln -s nowhere.zip dangling.zip && mkdir dir.zip"), 0);
  const std::string good = TempDir::ReadFile("ok.zip");
  // 20 bytes end inside the first member's 30 byte header, so the damage is reported at offset 0.
  TempDir::WriteFile("cutdir.zip", good.substr(0, 20));
  struct Case {
    const char* archive;
    std::string line;  // the line --check prints for it ("" for none)
  } cases[] = {
      {"ok.zip", ""},
      {"exact45.zip", ""},
      {"wide.zip", "wide.zip: a line longer than 45 characters (line 2: 46 characters)\n"},
      {"eleven.zip", "eleven.zip: more than 10 lines (11 lines)\n"},
      {"nine.zip", "nine.zip: note: 9 lines (the editor holds 8)\n"},
      {"ansi.zip", "ansi.zip: control characters or ANSI escape sequences\n"},
      {"large.zip", "large.zip: FILE_ID.DIZ is too large (over 64 KiB)\n"},
      {"locked.zip", "locked.zip: FILE_ID.DIZ is encrypted\n"},
      {"none.zip", "none.zip: no FILE_ID.DIZ\n"},
      {"deep.zip", "deep.zip: FILE_ID.DIZ only in a sub-folder\n"},
      {"twins.zip", "twins.zip: two FILE_ID.DIZ that differ only in case\n"},
      {"link.zip", "link.zip: FILE_ID.DIZ is not a regular file\n"},
      {"dangling.zip", "dangling.zip: a link to nothing\n"},
      {"cutdir.zip", "cutdir.zip: damaged archive directory (at offset 0)\n"},
      {"other.txt", "other.txt: not an archive BLURBY reads\n"},
  };
  for (const Case& c : cases) {
    const test::ScriptRun run = RunScript({"--check", c.archive});
    EXPECT_EQ(run.out, c.line) << c.archive;
    // A note prints a line too, so an empty output is not the test for passing: nine.zip has a
    // line and still status 0.
    const bool passes = c.line.empty() || c.line.find(": note:") != std::string::npos;
    EXPECT_EQ(run.status, passes ? 0 : 1) << c.archive;
  }
  // One directory is a directory to check; among archives it is one that
  // cannot be read.
  const test::ScriptRun run = RunScript({"--check", "ok.zip", "dir.zip"});
  EXPECT_EQ(run.out, "dir.zip: cannot be read (Is a directory)\n");
  // An unreadable archive counts as short as well, so dir.zip alone accounts for both numbers.
  EXPECT_EQ(run.err, "blurby: 2 archives checked, 1 short, 1 unreadable\n");
  EXPECT_EQ(run.status, 1);
}

// A damaged, a hostile and an unreadable archive in the middle of a
// directory are each reported, and every other archive is still read, in
// name order; a fifo named like an archive is skipped without being opened.
TEST_F(ScriptModesTest, BadArchivesInTheMiddleDoNotStopTheRun) {
  if (!HaveArchivers()) GTEST_SKIP() << "zip, arj, arc or nomarch is not installed";
  MakeCorpus();
  TempDir::WriteFile("area/b-damaged.zip", "PK\x03\x04 this is no archive");
  TempDir::WriteFile("area/c-damaged.arj", std::string("\x60\xEA", 2) + std::string(100, '\xFF'));
  // A hostile one: a description full of escapes, a name that clears the
  // screen, a member far larger than any description.
  TempDir::WriteFile("FILE_ID.DIZ", "\x1b]0;title\x07\x1b[2J\r\n");
  // 2 << 20 is 2 MiB of zeros, which pack to very little: the archive is small and the member is
  // not.
  TempDir::WriteFile("big.bin", std::string(2 << 20, '\0'));
  ASSERT_EQ(Shell("zip -q area/c-hostile.zip FILE_ID.DIZ big.bin"), 0);
  // The escape character (0x1B) sorts before the letters, so this empty file comes first in the
  // report, with a question mark in place of that byte.
  TempDir::WriteFile("area/\x1b[2J.zip", "");
  // Opening a fifo to read waits until something writes to it, so a run that did not skip this one
  // would hang here.
  ASSERT_EQ(Shell("mkfifo area/d-fifo.zip && ln -s gone.zip area/e-dangling.zip"), 0);
  const test::ScriptRun run = RunScript({"--check", "area"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "?[2J.zip: damaged archive directory (at offset 0)\n"
            "b-damaged.zip: damaged archive directory (at offset 0)\n"
            "c-damaged.arj: damaged archive directory (at offset 0)\n"
            "c-hostile.zip: control characters or ANSI escape sequences\n"
            "e-dangling.zip: a link to nothing\n"
            "none.zip: no FILE_ID.DIZ\n");
  // The five archives of the corpus and five bad ones make 10; the fifo is skipped and not
  // counted. The 4 unreadable ones are among the 6 short, the other two being c-hostile.zip and
  // none.zip.
  EXPECT_EQ(run.err,
            "blurby: d-fifo.zip: skipped, a fifo\n"
            "blurby: 10 archives checked, 6 short, 4 unreadable\n");
  EXPECT_EQ(run.err.find('\r'), std::string::npos);  // no progress line off a terminal
  const test::ScriptRun exported = RunScript({"--export", "descript.ion", "area"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out,
            "c-hostile.zip ?]0;title??[2J\r\n"
            "good.arc Good archive second line\r\ngood.arj Good archive second line\r\n"
            "good.lzh Good archive second line\r\ngood.zip Good archive second line\r\n");
}

// -o: the new list replaces the file only once it is whole.
TEST_F(ScriptModesTest, OutputFileIsReplacedOnlyWhenComplete) {
  if (!HaveArchivers()) GTEST_SKIP() << "zip, arj, arc or nomarch is not installed";
  MakeCorpus();
  TempDir::WriteFile("FILES.BBS", "old list\r\n");
  test::ScriptRun run = RunScript({"--export", "files.bbs", "-o", "FILES.BBS", "area"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The file must hold byte for byte what the same export prints without -o.
  EXPECT_EQ(TempDir::ReadFile("FILES.BBS"), RunScript({"--export", "files.bbs", "area"}).out);
  // A directory of that name: nothing is written, nothing is left behind.
  TempDir::MakeDirectory("LIST.DIR");
  run = RunScript({"--export", "files.bbs", "-o", "LIST.DIR", "area"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "blurby: LIST.DIR: cannot write: Is a directory\n");
  // A fifo of that name is no file to replace; a link keeps its place and
  // the file it names gets the list.
  ASSERT_EQ(Shell("mkfifo LIST.FIFO && ln -s FILES.BBS LIST.LINK"), 0);
  run = RunScript({"--export", "files.bbs", "-o", "LIST.FIFO", "area"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "blurby: LIST.FIFO: cannot write: not a regular file\n");
  // The file gets other contents first and the export another format, so the comparison below can
  // only hold if this run wrote through the link.
  TempDir::WriteFile("FILES.BBS", "old\r\n");
  EXPECT_EQ(RunScript({"--export", "descript.ion", "-o", "LIST.LINK", "area"}).status, 0);
  EXPECT_EQ(Shell("test -L LIST.LINK"), 0);
  EXPECT_EQ(TempDir::ReadFile("FILES.BBS"), RunScript({"--export", "descript.ion", "area"}).out);
  // A device that fills up: a file size limit makes every write past 64
  // bytes fail, as a full device does.
  TempDir::WriteFile("FILES.BBS", "old list\r\n");
  // The limit is set in a child because a lowered hard limit cannot be raised again without
  // privileges and would bind the later tests.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal kills the process that writes past the limit. Ignored, it lets the
    // write fail with an error, which is the path to be tested. The list is 230 bytes long, well
    // over the 64 allowed.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit ends the child at once, so it does not go on to run the rest of the tests or the
    // parent's exit handlers. The result comes back as its exit status.
    _exit(RunScript({"--export", "files.bbs", "-o", "FILES.BBS", "area"}).status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(TempDir::ReadFile("FILES.BBS"), "old list\r\n");
  // grep gives 1 when nothing matches, so 1 is the wanted result here; -A makes ls show hidden
  // names as well.
  EXPECT_EQ(Shell("ls -A | grep -q blurby-"), 1) << "a temporary file was left";
}

}  // namespace
}  // namespace blurby
