// The script modes as a script runs them: the installed front, its options in
// the order the usage writes them, and nothing of the run left afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace blurby {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct Ran {
  int status = -1;
  std::string out;
};

// blurby with its own state directory in the scratch directory.
Ran Blurby(const std::string& args) {
  const std::string command = "XDG_STATE_HOME=\"$PWD/state\" TZ=UTC LC_ALL=C.UTF-8 " + std::string(BLURBY_BINARY) +
                              " " + args + " </dev/null >out.txt 2>/dev/null";
  Ran ran;
  const int status = std::system(command.c_str());
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = TempDir::ReadFile("out.txt");
  return ran;
}

class ScriptFrontTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip makes this test's archive";
    TempDir::WriteFile("FILE_ID.DIZ", "A description\r\n");
    ASSERT_EQ(std::system("touch -d '1999-12-31 12:00:00 UTC' FILE_ID.DIZ && zip -q -X A.ZIP FILE_ID.DIZ"), 0);
  }
};

TEST_F(ScriptFrontTest, JsonListingInEveryOrderOfItsOptions) {
  const std::string expected =
      "{\"archive\":\"A.ZIP\",\"member\":\"FILE_ID.DIZ\",\"size\":15,\"date\":\"1999-12-31T12:00:00\"}\n";
  for (const char* args : {"--list --json A.ZIP", "--json --list A.ZIP", "--list A.ZIP --json"}) {
    SCOPED_TRACE(args);
    const Ran ran = Blurby(args);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, expected);
  }
}

// A script looping over a file area must not leave a record a run for each
// call: a run that ended normally has nothing left to undo.
TEST_F(ScriptFrontTest, ScriptModesLeaveNoRunRecord) {
  for (const char* args : {"--check A.ZIP", "--diz A.ZIP", "--export files.bbs .", "--list --json A.ZIP"}) {
    SCOPED_TRACE(args);
    Blurby(args);
    const fs::path state = fs::path("state") / "blurby";
    if (!fs::exists(state)) continue;
    for (const auto& entry : fs::directory_iterator(state)) ADD_FAILURE() << "left " << entry.path().filename();
  }
}

}  // namespace
}  // namespace blurby
