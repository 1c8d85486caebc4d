// The directory a --check or --export run reads: one that cannot be read is
// said in one line with its own status, and leaves the -o file as it was; a
// name that is no directory is an archive that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "batch/script_run.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::RunScript;
using test::Shell;
using test::TempDir;

class AreaDirectoryTest : public test::TempDirTest {};

TEST_F(AreaDirectoryTest, ExportOfADirectoryThatCannotBeReadWritesNothing) {
  TempDir::WriteFile("FILES.BBS", "old list\r\n");
  for (const char* format : {"files.bbs", "pcboard", "descript.ion"}) {
    test::ScriptRun run = RunScript({"--export", format, "-o", "FILES.BBS", "no-such-area"});
    EXPECT_EQ(run.status, 1) << format;
    EXPECT_EQ(run.out, "") << format;
    EXPECT_EQ(run.err, "blurby: no-such-area: cannot read the directory: No such file or directory\n") << format;
    EXPECT_EQ(TempDir::ReadFile("FILES.BBS"), "old list\r\n") << format;
    EXPECT_EQ(Shell("test \"$(ls -A)\" = FILES.BBS"), 0) << format << ": something was left beside FILES.BBS";
    // Without -o: nothing on standard output either.
    run = RunScript({"--export", format, "no-such-area"});
    EXPECT_EQ(run.status, 1) << format;
    EXPECT_EQ(run.out, "") << format;
  }
}

TEST_F(AreaDirectoryTest, CheckOfAMissingNameIsAnArchiveThatCannotBeRead) {
  // Not a directory: the name is taken as an archive, which falls short.
  const test::ScriptRun run = RunScript({"--check", "no-such-area"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("no-such-area: "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("1 archive checked, 1 short, 1 unreadable"), std::string::npos) << run.err;
}

TEST_F(AreaDirectoryTest, CheckOfADirectoryThatCannotBeReadIsStatusTwo) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  TempDir::MakeDirectory("locked");
  TempDir::SetMode("locked", 0);
  const test::ScriptRun run = RunScript({"--check", "locked"});
  TempDir::SetMode("locked", 0700);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "blurby: locked: cannot read the directory: Permission denied\n");
}

}  // namespace
}  // namespace blurby
