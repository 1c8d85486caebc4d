// The script modes on the formats read through libarchive and unar, through
// the real program: a corpus made at test time by 7zz, bsdtar, xorriso and
// gcab, and RAR 4 and 5, ZOO and PAK archives made byte by byte; the output
// of --list, --diz, --check, --export and --json against goldens.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archives/archive_bytes.h"
#include "batch/rar_bytes.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

// 44 bytes: 23 + 2 for the first line and 17 + 2 for the second. The listings below show this
// size, so a change of text changes the goldens too.
constexpr std::string_view kDiz = "Tools of the trade v1.0\r\nfor the file area\r\n";

// Runs the whole chain in a subshell, so a "cd files &&" at its start does not move the test
// itself, and no tool can wait for input.
int Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1 </dev/null").c_str());
}

// The status stays -1 when the program did not exit by itself, for example after a signal, so it
// cannot pass for an exit code.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs blurby in the corpus with the time zone fixed, as a script would.
Ran Blurby(const std::string& args) {
  // The output files go one level above the corpus. Inside it they would lie in the directory that
  // --check and --export go through. Every call overwrites them, so they are read back before the
  // next one.
  const std::string command = "cd corpus && TZ=UTC LC_ALL=C.UTF-8 " + std::string(BLURBY_BINARY) + " " + args +
                              " </dev/null >../out.txt 2>../err.txt";
  Ran ran;
  const int status = std::system(command.c_str());
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = TempDir::ReadFile("out.txt");
  ran.err = TempDir::ReadFile("err.txt");
  return ran;
}

class ForeignGoldensTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TempDir::MakeDirectory("corpus");
    TempDir::MakeDirectory("files");
    TempDir::MakeDirectory("files/DOCS");
    TempDir::WriteFile("files/FILE_ID.DIZ", kDiz);
    TempDir::WriteFile("files/DOCS/README.TXT", "readme\n");
    // 50 characters, over the 45 that --check allows. With CR LF the file has 52 bytes, the size
    // listed for the cabinet.
    TempDir::WriteFile("files/LONG.DIZ", std::string(50, 'w') + "\r\n");
    ASSERT_EQ(Shell("touch -d '1999-12-31 12:00:00 UTC' files/FILE_ID.DIZ files/DOCS/README.TXT files/LONG.DIZ"), 0);
    const std::string in = "cd files && ";
    ASSERT_EQ(Shell(in + "7zz a -bd -y ../corpus/seven.7z FILE_ID.DIZ DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell(in + "bsdtar -czf ../corpus/gzip.tar.gz FILE_ID.DIZ DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell(in + "bsdtar -cJf ../corpus/xz.txz FILE_ID.DIZ DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell(in + "bsdtar --zstd -cf ../corpus/zstd.tar.zst FILE_ID.DIZ DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell(in + "bsdtar -cjf ../corpus/nodiz.tbz2 DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell(in + "bsdtar --format=newc -cf ../corpus/cpio.cpio FILE_ID.DIZ DOCS/README.TXT"), 0);
    ASSERT_EQ(Shell(in + "xorriso -outdev ../corpus/image.iso -map FILE_ID.DIZ /FILE_ID.DIZ"), 0);
    // The copy gives the cabinet a description with a small-letter name and the overlong line. It
    // needs a touch of its own because cp gives it the current time, and it is removed so that
    // only the cabinet holds it.
    ASSERT_EQ(Shell(in + "cp LONG.DIZ file_id.diz && touch -d '1999-12-31 12:00:00 UTC' file_id.diz && "
                    "gcab -c ../corpus/cabinet.cab file_id.diz && rm file_id.diz"),
              0);
    const std::uint16_t date = test::DosDate(1999, 12, 31);
    const std::uint16_t time = test::DosTime(12, 0, 0);
    const std::vector<test::RarMember> rar = {{"FILE_ID.DIZ", std::string(kDiz), 946641600, date, time},
                                              {"DOCS/README.TXT", "readme\n", 946641600, date, time}};
    TempDir::WriteFile("corpus/four.rar", test::Rar4Archive(rar));
    TempDir::WriteFile("corpus/five.rar", test::Rar5Archive(rar));
    TempDir::WriteFile("corpus/old.zoo", test::ZooArchive({{"FILE_ID.DIZ", std::string(kDiz), date, time},
                                                           {"README.TXT", "readme\n", date, time}}));
    // README.TXT comes first here, unlike in old.zoo, so the description is not simply the first
    // member.
    TempDir::WriteFile("corpus/old.pak", test::ArcArchive({{"README.TXT", "readme\n", date, time},
                                                           {"FILE_ID.DIZ", std::string(kDiz), date, time}}));
  }
};

// The entries follow the order of the arguments. In the ZOO listing the name is padded so that the
// sizes end in the same column, 21. The formats before it have eight spaces after the name,
// however long it is.
TEST_F(ForeignGoldensTest, ListShowsEveryFormatInItsLineForm) {
  const Ran ran = Blurby("--list seven.7z four.rar five.rar gzip.tar.gz cpio.cpio image.iso cabinet.cab old.zoo");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out,
            "==> seven.7z <==\n"  // 7zz stores the folder's members first
            "DOCS/README.TXT        7 12/31/99\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "\n==> four.rar <==\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "DOCS/README.TXT        7 12/31/99\n"
            "\n==> five.rar <==\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "DOCS/README.TXT        7 12/31/99\n"
            "\n==> gzip.tar.gz <==\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "DOCS/README.TXT        7 12/31/99\n"
            "\n==> cpio.cpio <==\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "DOCS/README.TXT        7 12/31/99\n"
            "\n==> image.iso <==\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "\n==> cabinet.cab <==\n"
            "file_id.diz        52 12/31/99\n"
            "\n==> old.zoo <==\n"
            "FILE_ID.DIZ        44 12/31/99\n"
            "README.TXT          7 12/31/99\n");
  EXPECT_EQ(ran.err, "");
}

TEST_F(ForeignGoldensTest, DizReadsTheDescriptionOfEachFormat) {
  // cabinet.cab is left out because its description is the overlong line, and nodiz.tbz2 because
  // it has none.
  for (const std::string archive : {"seven.7z", "four.rar", "five.rar", "gzip.tar.gz", "xz.txz", "zstd.tar.zst",
                                    "cpio.cpio", "image.iso", "old.zoo", "old.pak"}) {
    SCOPED_TRACE(archive);
    const Ran ran = Blurby("--diz " + archive);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Tools of the trade v1.0\nfor the file area\n");
    // --raw gives the stored bytes with their CR LF ends, where the run above turned them into LF.
    EXPECT_EQ(Blurby("--diz --raw " + archive).out, kDiz);
  }
  // An archive without a description has an exit status of its own, 4, so a script can tell it
  // from success.
  EXPECT_EQ(Blurby("--diz nodiz.tbz2").status, 4);
}

TEST_F(ForeignGoldensTest, CheckAndExportCoverTheWholeDirectory) {
  const Ran check = Blurby("--check");
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "cabinet.cab: a line longer than 45 characters (line 1: 50 characters)\n"
            "nodiz.tbz2: no FILE_ID.DIZ\n");
  // SetUp makes 12 archives. The two short ones are those named above; the other ten pass without
  // a line of output.
  EXPECT_EQ(check.err, "blurby: 12 archives checked, 2 short, 0 unreadable\n");

  const Ran bbs = Blurby("--export files.bbs");
  EXPECT_EQ(bbs.status, 0) << bbs.err;
  // The second line is indented by 13: 12 columns for the name and one space. zstd.tar.zst fills
  // all 12, so a longer corpus name would shift its first line.
  const std::string two = "Tools of the trade v1.0\r\n             for the file area\r\n";
  // The archives come in name order. The 50-character line is exported uncut although --check
  // complains about it, and nodiz.tbz2 keeps its entry, with no padding after the name.
  EXPECT_EQ(bbs.out, "cabinet.cab  " + std::string(50, 'w') + "\r\n" +
                         "cpio.cpio    " + two + "five.rar     " + two + "four.rar     " + two +
                         "gzip.tar.gz  " + two + "image.iso    " + two + "nodiz.tbz2\r\n" +
                         "old.pak      " + two + "old.zoo      " + two + "seven.7z     " + two +
                         "xz.txz       " + two + "zstd.tar.zst " + two);
}

TEST_F(ForeignGoldensTest, JsonNamesTheMembersOfTheNewFormats) {
  // Only fragments are compared, so fields may be added or reordered without breaking this test.
  // The date has its time of day here, which the plain listing does not show.
  const Ran list = Blurby("--list --json four.rar");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("\"member\":\"FILE_ID.DIZ\""), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\"date\":\"1999-12-31T12:00:00\""), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\"member\":\"DOCS/README.TXT\""), std::string::npos) << list.out;
  const Ran diz = Blurby("--diz --json seven.7z");
  EXPECT_NE(diz.out.find("\"lines\":[\"Tools of the trade v1.0\",\"for the file area\"]"), std::string::npos)
      << diz.out;
  const Ran check = Blurby("--check --json nodiz.tbz2");
  EXPECT_NE(check.out.find("no FILE_ID.DIZ"), std::string::npos) << check.out;
}

TEST_F(ForeignGoldensTest, AnEndingOfNoKnownTypeLeavesItToTheFirstBytes) {
  // Copies under endings that name no format: one each of 7z, RAR 5, ISO, gzipped tar and cabinet.
  ASSERT_EQ(Shell("cd corpus && cp seven.7z seven.bin && cp five.rar rar.dat && cp image.iso image.img && "
                  "cp gzip.tar.gz tape.dat && cp cabinet.cab setup.bin2"),
            0);
  for (const std::string name : {"seven.bin", "rar.dat", "image.img", "tape.dat", "setup.bin2"}) {
    SCOPED_TRACE(name);
    const Ran ran = Blurby("--list " + name);
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::string upper = ran.out;  // the cabinet holds it in small letters
    // toupper is defined only for unsigned char values and EOF, so the cast is needed for bytes
    // above 7F where char is signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(upper.find("FILE_ID.DIZ"), std::string::npos) << ran.out;
  }
}

TEST_F(ForeignGoldensTest, DamagedAndHostileArchivesInTheMiddleDoNotStopTheRun) {
  const std::string seven = TempDir::ReadFile("corpus/seven.7z");
  // A 7z archive keeps its directory at the end, so the first half has lost it and no member can
  // be listed.
  TempDir::WriteFile("corpus/m-cut.7z", seven.substr(0, seven.size() / 2));
  ASSERT_EQ(Shell("cd files && 7zz a -bd -y -pSECRET -mhe=on ../corpus/n-sealed.7z FILE_ID.DIZ"), 0);
  // A member name that would clear the screen, and one that climbs out.
  TempDir::WriteFile("files/\x1b[2J.txt", "x");
  // The substitution uses commas as its separators because the new name contains slashes. printf
  // makes the escape byte inside the shell, which gives the name of the file written above.
  ASSERT_EQ(Shell("cd files && bsdtar -cf ../corpus/o-hostile.tar -s ',^FILE_ID.DIZ,../../FILE_ID.DIZ,' "
                  "FILE_ID.DIZ \"$(printf '\\033[2J.txt')\""),
            0);
  const Ran check = Blurby("--check");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("m-cut.7z: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("n-sealed.7z: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("o-hostile.tar: "), std::string::npos) << check.out;
  // The archives after them are still checked, and pass.
  EXPECT_EQ(check.out.find("seven.7z"), std::string::npos) << check.out;
  // 12 + 3 = 15 archives. The five short ones are cabinet.cab, nodiz.tbz2 and the three added
  // here; the cut and the sealed one are counted both as short and as unreadable.
  EXPECT_EQ(check.err, "blurby: 15 archives checked, 5 short, 2 unreadable\n");
  EXPECT_EQ(check.out.find('\x1b'), std::string::npos);

  const Ran list = Blurby("--list o-hostile.tar");
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos) << list.out;
  // The climbing name is shown as it is stored, since listing it writes nothing; only control
  // characters are kept off the terminal.
  EXPECT_NE(list.out.find("../../FILE_ID.DIZ"), std::string::npos) << list.out;
  // Nothing was written outside the corpus.
  EXPECT_FALSE(TempDir::Exists("FILE_ID.DIZ"));
}

}  // namespace
}  // namespace blurby
