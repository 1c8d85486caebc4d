// The manual page: it renders without a warning, documents every option the
// usage text lists, and `cmake --install` puts it where man finds it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace blurby {
namespace {

const std::string kManual = BLURBY_SOURCE_DIR "/docs/blurby.1";

struct Output {
  int status = -1;
  std::string text;
};
// Runs the command through the shell and collects its standard output; standard error is included
// only where the command redirects it. The status stays -1 when the command cannot be started or a
// signal ends it.
Output Capture(const std::string& command) {
  Output output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.text.append(buffer, n);
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(ManualPage, RendersWithoutWarnings) {
  // The order of the redirections matters: standard error goes to the pipe first, then the page
  // itself is thrown away. The other way round both would vanish and no warning could be seen.
  const Output warnings = Capture("groff -ww -man -Tutf8 " + kManual + " 2>&1 >/dev/null");
  EXPECT_EQ(warnings.status, 0);
  EXPECT_EQ(warnings.text, "");
}

TEST(ManualPage, DocumentsEveryOptionOfTheUsage) {
  // The -P options stop the overstriking for bold and underline, which would split the option
  // names searched for below.
  const Output page = Capture("groff -man -Tascii -P-cbou " + kManual + " 2>/dev/null");
  ASSERT_EQ(page.status, 0);
  const Output usage = Capture(BLURBY_BINARY " --help");
  ASSERT_EQ(usage.status, 0);
  // The option lines of the usage: "  -h, --help       show this text and exit".
  std::vector<std::string> options;
  std::size_t line = 0;
  // For "  -h, --help       show" pos starts at the first dash and names at the gap of two blanks,
  // so the pieces are "-h" and "--help". A word without a dash, such as an argument's name, is
  // skipped.
  while ((line = usage.text.find("\n  -", line)) != std::string::npos) {
    std::size_t pos = line + 3;
    const std::size_t names = usage.text.find("  ", pos);
    while (pos < names) {
      const std::size_t end = std::min(usage.text.find_first_of(" ,", pos), names);
      options.push_back(usage.text.substr(pos, end - pos));
      pos = usage.text.find('-', end);
    }
    line = names;
  }
  // Guards the loop below, which would pass on an empty list.
  EXPECT_GE(options.size(), 6u);  // --list -h --help -V --version --
  for (const std::string& option : options) EXPECT_NE(page.text.find(option), std::string::npos) << option;
  for (const char* section : {"EXIT STATUS", "SEE ALSO", "ENVIRONMENT"})
    EXPECT_NE(page.text.find(section), std::string::npos) << section;
}

// Each variable the program reads has one entry under ENVIRONMENT: the
// entries' names are the lines that start at the tag's indent.
TEST(ManualPage, ListsEachEnvironmentVariableOnce) {
  const Output page = Capture("groff -man -Tascii -P-cbou " + kManual + " 2>/dev/null");
  ASSERT_EQ(page.status, 0);
  const std::size_t begin = page.text.find("\nENVIRONMENT\n");
  const std::size_t end = page.text.find("\nNOTES\n");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string section = page.text.substr(begin, end - begin);
  std::vector<std::string> names;
  const std::string indent = "\n       ";
  for (std::size_t pos = section.find(indent); pos != std::string::npos; pos = section.find(indent, pos)) {
    pos += indent.size();
    std::size_t stop = pos;
    while (stop < section.size() && (std::isupper(static_cast<unsigned char>(section[stop])) || section[stop] == '_'))
      ++stop;
    if (stop > pos) names.push_back(section.substr(pos, stop - pos));
  }
  for (const char* name : {"COMSPEC", "PATH", "ESCDELAY", "NO_COLOR", "TERM", "TMPDIR"})
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name)), 1) << name;
}

// The README says how to read the page before anything is installed, and
// how to make and install the package.
TEST(ManualPage, TheReadmeNamesThePageBeforeInstalling) {
  const Output readme = Capture("cat " BLURBY_SOURCE_DIR "/README.md");
  ASSERT_EQ(readme.status, 0);
  for (const char* line : {"    man -l docs/blurby.1\n", "    (cd build && cpack -G DEB)\n",
                           "    sudo apt install ./build/blurby_*.deb\n"})
    EXPECT_NE(readme.text.find(line), std::string::npos) << line;
}

TEST(ManualPage, InstallPutsProgramAndPageUnderThePrefix) {
  test::TempDir prefix;
  // The program lies in the build folder, which is what the install command needs.
  const std::string build = std::filesystem::path(BLURBY_BINARY).parent_path().string();
  const Output install = Capture("cmake --install '" + build + "' --prefix '" + prefix.path() + "' 2>&1");
  ASSERT_EQ(install.status, 0) << install.text;
  EXPECT_TRUE(std::filesystem::exists(prefix.path() + "/bin/blurby"));
  EXPECT_TRUE(std::filesystem::exists(prefix.path() + "/share/man/man1/blurby.1"));
}

}  // namespace
}  // namespace blurby
