// The progress line: on a terminal, once a run takes over a second, one line
// on standard error updated in place and cleared at the end; nothing of it
// when standard error is a file (script_modes_test checks that side).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "batch/script_run.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;

class ProgressLineTest : public test::TempDirTest {};

TEST_F(ProgressLineTest, ShownOnATerminalAndClearedAtTheEnd) {
  if (!test::HaveTool("arj")) GTEST_SKIP() << "arj is not installed";
  // A slow arj, first on PATH in a directory of the test's own.
  TempDir::MakeDirectory("bin");
  TempDir::WriteFile("bin/arj", "#!/bin/sh\nsleep 1.5\nexec /usr/bin/arj \"$@\"\n");
  TempDir::SetMode("bin/arj", 0755);
  TempDir::MakeDirectory("area");
  TempDir::WriteFile("FILE_ID.DIZ", "A slow one\r\n");
  ASSERT_EQ(test::Shell("arj a -y area/slow.arj FILE_ID.DIZ"), 0);
  test::PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(BLURBY_BINARY, {"PATH=" + dir().path() + "/bin:/usr/bin:/bin", "LANG=C"}, dir().path(),
                             25, 80, {"--check", "area"}));
  EXPECT_EQ(terminal.WaitExit(), 0);
  terminal.Settle(100);
  const std::string shown = terminal.Take();
  const std::size_t progress = shown.find("\r\x1b[Kblurby: 0/1 slow.arj");
  EXPECT_NE(progress, std::string::npos) << shown;
  const std::size_t cleared = shown.find("\r\x1b[K", progress + 1);
  const std::size_t summary = shown.find("blurby: 1 archive checked, 0 short, 0 unreadable");
  EXPECT_NE(cleared, std::string::npos) << shown;
  EXPECT_LT(cleared, summary) << shown;
}

}  // namespace
}  // namespace blurby
