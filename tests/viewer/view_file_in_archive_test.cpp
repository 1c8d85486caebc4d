#include "viewer/view_file_in_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/text_memory.h"
#include "services/text_screen.h"
#include "shell/main_frame.h"
#include "shell/status_line.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"
#include "support/temp_dir.h"

namespace blurby::test {
namespace {

// A user's file with bytes a text reader could mangle: NUL, 255, a lone CR.
const std::string kUsersBytes = std::string("my own notes\r\nline 2\r") + '\0' + "\xFF\x1A end";

class ViewFileInArchiveTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
  }

  // FILES.ZIP made by the real zip from files of these names and contents.
  void MakeRealZip(const std::vector<std::pair<std::string, std::string>>& members) {
    TempDir::MakeDirectory("src");
    std::string names;
    for (const auto& [name, data] : members) {
      TempDir::WriteFile("src/" + name, data);
      names += " '" + name + "'";
    }
    const std::string command = "cd src && zip -q ../FILES.ZIP" + names + " && cd .. && rm -r src";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Picks the only archive and the first member; the viewer then sees the
  // scripted keys, and Esc once they run out.
  void ViewFirstMember(std::initializer_list<KeyCode> viewerKeys = {}) {
    harness.Keys({keys::Enter, keys::Enter});
    harness.Keys(viewerKeys);
    ViewFileInArchive();
  }

  bool ViewerShowed(const std::string& text, int row, int col) {
    return LastFrameWith(harness.console(), row, text) != nullptr &&
           FrameText(*LastFrameWith(harness.console(), row, text), row, col,
                     static_cast<int>(text.size())) == text;
  }
};

TEST_F(ViewFileInArchiveTest, AUsersFileOfTheMembersNameSurvivesByteForByte) {
  MakeRealZip({{"README.TXT", "from the archive\r\nsecond line\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  ViewFirstMember({keys::Down, keys::PgDn});
  // The archive's copy was what the viewer showed...
  EXPECT_TRUE(ViewerShowed("[ README.TXT ]", 8, 33));
  EXPECT_TRUE(ViewerShowed("from the archive", 9, 6));
  // ...and the user's own file is back, unchanged, with nothing left behind.
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
  EXPECT_FALSE(MessageWasShown(harness.console(), kViewerFailureText));
}

TEST_F(ViewFileInArchiveTest, AUsersFileInSmallLettersComesBackUnderItsOwnName) {
  MakeRealZip({{"README.TXT", "from the archive\r\n"}});
  TempDir::WriteFile("readme.txt", kUsersBytes);
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("from the archive", 9, 6));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "readme.txt"}));
  EXPECT_EQ(TempDir::ReadFile("readme.txt"), kUsersBytes);
}

TEST_F(ViewFileInArchiveTest, AFailedExtractionShowsTheErrorBoxAndKeepsTheUsersFile) {
  MakeRealZip({{"README.TXT", "from the archive\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  PutOnPath("unzip", "echo 'unzip: cannot do it' >&2; exit 9");
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(LastFrameWith(harness.console(), 8, "[ README.TXT ]"), nullptr);  // never viewed
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
}

TEST_F(ViewFileInArchiveTest, AFailedViewingShowsTheErrorBoxAndKeepsTheUsersFile) {
  MakeRealZip({{"README.TXT", std::string(3000, 'x') + "\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  // So little text memory that the member's long first line cannot be read.
  ASSERT_TRUE(ReserveTextMemory(FreeTextMemory() - 2500));
  ViewFirstMember();
  EXPECT_TRUE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
}

TEST_F(ViewFileInArchiveTest, TheExtractedCopyIsDeletedAndTheScreenIsAsBefore) {
  MakeRealZip({{"NOTES.TXT", "notes\r\n"}, {"README.TXT", "readme\r\n"}});
  DrawMainFrame();
  StatusLine("");
  const platform::VideoMemory before = platform::Video();
  harness.Keys({keys::Enter, keys::Down, keys::Enter});  // the second member
  ViewFileInArchive();
  EXPECT_TRUE(ViewerShowed("readme", 9, 6));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
  EXPECT_EQ(platform::Video().cells, before.cells);
}

TEST_F(ViewFileInArchiveTest, AMemberInADirectoryIsViewedUnderTheNameItIsExtractedAs) {
  TempDir::MakeDirectory("src");
  TempDir::MakeDirectory("src/docs");
  TempDir::WriteFile("src/docs/read.me", "inside a folder\r\n");
  ASSERT_EQ(std::system("cd src && zip -q ../FILES.ZIP docs/read.me && cd .. && rm -r src"), 0);
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("[ READ.ME ]", 8, 34));
  EXPECT_TRUE(ViewerShowed("inside a folder", 9, 6));
  EXPECT_FALSE(MessageWasShown(harness.console(), kViewerFailureText));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

TEST_F(ViewFileInArchiveTest, FileIdDizIsShownInTheDescriptionWindow) {
  MakeRealZip({{"FILE_ID.DIZ", "A fine program\r\n"}});
  ViewFirstMember();
  EXPECT_TRUE(ViewerShowed("[ FILE_ID.DIZ ]", 5, 45));
  EXPECT_TRUE(ViewerShowed("A fine program", 6, 31));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"});
}

TEST_F(ViewFileInArchiveTest, EscInTheContentsListLeavesTheDirectoryAlone) {
  MakeRealZip({{"README.TXT", "from the archive\r\n"}});
  TempDir::WriteFile("README.TXT", kUsersBytes);
  harness.Keys({keys::Enter, keys::Esc});
  ViewFileInArchive();
  EXPECT_EQ(LastFrameWith(harness.console(), 8, "[ README.TXT ]"), nullptr);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "README.TXT"}));
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), kUsersBytes);
}

TEST_F(ViewFileInArchiveTest, SearchWorksOnTheExtractedMember) {
  MakeRealZip({{"README.TXT", "alpha\r\nbeta\r\ngamma\r\n"}});
  harness.Keys({keys::Enter, keys::Enter, keys::F3});
  harness.Type("gam");
  harness.Keys({keys::Enter});
  ViewFileInArchive();
  const platform::VideoMemory* hit = LastFrameWith(harness.console(), 11, "gamma");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(FrameAttr(*hit, 11, 6), 112);
  EXPECT_EQ(FrameAttr(*hit, 11, 9), 95);
}

}  // namespace
}  // namespace blurby::test
