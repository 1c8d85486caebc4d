// A ZIP made on DOS whose member name holds code page 437 letters: unzip
// turns such names into the locale's letters, so the member cannot be
// extracted under its stored name. Viewing it fails honestly and leaves
// nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/archive_workspace.h"
#include "support/shown_messages.h"
#include "viewer/view_file_in_archive.h"

namespace blurby::test {
namespace {

class DosMemberNamesTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
  }
};

TEST_F(DosMemberNamesTest, ViewingFailsWithABoxAndLeavesNothingBehind) {
  // The byte builder writes "made by" MS-DOS, as PKZIP did.
  MakeZip("FILES.ZIP", {{"\x82T\x82.TXT", "from dos\r\n", DosDate(1994, 1, 2)}});
  TempDir::WriteFile("\x82T\x82.TXT", "the user's own\r\n");
  harness.Keys({keys::Enter, keys::Enter});
  ViewFileInArchive();
  EXPECT_EQ(ShownMessages(harness.console()),
            (std::vector<std::string>{"\x82T\x82.TXT not extracted from FILES.ZIP: caution: filename not matched: \x82T\x82.TXT - Any Key To Continue",
                                      kViewerFailureText}));
  EXPECT_EQ(LastFrameWith(harness.console(), 8, "[ \x82T\x82.TXT ]"), nullptr) << "never viewed";
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "\x82T\x82.TXT"}));
  EXPECT_EQ(TempDir::ReadFile("\x82T\x82.TXT"), "the user's own\r\n");
}

}  // namespace
}  // namespace blurby::test
