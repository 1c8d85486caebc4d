// An archive whose own name is not UTF-8 (made on DOS): every JSON object of
// it names it as its code page 437 glyphs in UTF-8, with its raw bytes in
// "archive_hex", whether it was named or found in a directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "batch/script_run.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::RunScript;
using test::TempDir;

class JsonArchiveNamesTest : public test::TempDirTest {};

TEST_F(JsonArchiveNamesTest, ANameThatIsNotUtf8ComesWithItsBytes) {
  const std::string name = "\x82t\x82.zip";  // "été.zip" in code page 437
  // Found in the directory: named as there; named on the command line: as given.
  const std::string found = "{\"archive\":\"\xC3\xA9t\xC3\xA9.zip\",\"archive_hex\":\"8274822e7a6970\"";
  const std::string given =
      "{\"archive\":\"area/\xC3\xA9t\xC3\xA9.zip\",\"archive_hex\":\"617265612f8274822e7a6970\"";
  TempDir::MakeDirectory("area");
  TempDir::WriteFile("area/" + name, test::ZipArchive({{"README.TXT", "x", 0, 0}}));
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : std::vector<Case>{{{"--check", "--json", "area/" + name}, 1},
                                         {{"--check", "--json", "area"}, 1},
                                         {{"--diz", "--json", "area/" + name}, 4},
                                         {{"--list", "--json", "area/" + name}, 0}}) {
    const test::ScriptRun run = RunScript(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.front() << " " << c.args.back();
    ASSERT_FALSE(run.out.empty()) << c.args.front() << " " << c.args.back();
    // One object per line, each naming the archive with its bytes.
    std::size_t lines = 0;
    for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1, ++lines) {
      const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
      const std::string& expected = c.args.back() == "area" ? found : given;
      EXPECT_EQ(line.substr(0, expected.size()), expected) << line;
    }
    EXPECT_EQ(lines, 1u) << run.out;
  }
}

}  // namespace
}  // namespace blurby
