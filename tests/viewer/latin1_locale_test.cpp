// The program sets the user's locale at start-up. In a Latin-1 locale the C
// library's capitals also change accented letters (233, e acute, becomes
// 201), but files are found again by a-z case alone: the member name the
// contents list returns must keep such bytes as they are, or the file an
// extraction makes under the stored name cannot be opened.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

#include "services/file_error.h"
#include "services/text_screen.h"
#include "support/archive_workspace.h"
#include "viewer/archive_contents.h"
#include "viewer/text_viewer.h"

namespace blurby::test {
namespace {

class Latin1LocaleTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    // A Latin-1 locale of our own, made from the C library's sources.
    const std::string dir = dir_->path() + "/.locales";
    const std::string make = "mkdir -p '" + dir + "' && localedef -i en_US -f ISO-8859-1 '" + dir +
                             "/en_US.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
    locpath_.emplace("LOCPATH", dir);
    if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") == nullptr) GTEST_SKIP() << "no Latin-1 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
  std::optional<ScopedEnv> locpath_;
};

TEST_F(Latin1LocaleTest, ChosenMemberKeepsAccentedLettersAndOpens) {
  // Read at run time: a constant argument lets the compiler fold toupper as
  // in the C locale, which would say nothing about the locale set here.
  volatile int eAcute = 0xE9;
  ASSERT_EQ(std::toupper(eAcute), 0xC9) << "the locale's own capitals";
  MakeZip("FILES.ZIP", {{"caf\xE9.txt", "caf\xE9\r\n", DosDate(1996, 5, 4)}});
  harness.Key(keys::Enter);
  const ContentsResult chosen = ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember);
  ASSERT_FALSE(chosen.failed);
  EXPECT_EQ(chosen.chosenName, "CAF\xE9.TXT");

  // The file an extraction writes has the stored name; the viewer opens it
  // by the chosen one.
  TempDir::WriteFile("caf\xE9.txt", "caf\xE9\r\n");
  MoveCursor(8, 5);
  ViewFile(chosen.chosenName, 70, 14, kViewerAttr);
  EXPECT_EQ(LastFileError(), 0);
}

}  // namespace
}  // namespace blurby::test
