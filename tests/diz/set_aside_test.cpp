#include "diz/set_aside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "services/file_names.h"
#include "support/archive_workspace.h"

namespace blurby::test {
namespace {

class SetAsideTest : public ArchiveWorkspace {};

TEST_F(SetAsideTest, NothingThereNothingToDo) {
  TempDir::MakeDirectory("FILE_ID.DIZ");  // a directory is not a file to set aside
  const SetAsideFile aside = SetAside("FILE_ID.DIZ");
  EXPECT_FALSE(aside.holdsFile());
  EXPECT_FALSE(aside.failed);
  // A record that holds no file may still be passed on: putting it back counts as success and
  // dropping it does nothing.
  EXPECT_TRUE(PutBack(aside));
  DropSetAside(aside);
  EXPECT_TRUE(FilesHere().empty());
}

TEST_F(SetAsideTest, PutBackRestoresTheFileUnderItsOwnSpelling) {
  TempDir::WriteFile("README.TXT", "the user's own");
  // Read-only, so that the check at the end can tell whether the mode survives the round trip.
  TempDir::SetMode("README.TXT", 0444);
  const SetAsideFile aside = SetAside("readme.txt");
  ASSERT_TRUE(aside.holdsFile());
  EXPECT_EQ(aside.realName, "README.TXT");
  EXPECT_FALSE(FileFound("README.TXT"));
  EXPECT_FALSE(FileFound("*.TXT")) << "the hidden name matches no pattern of the program";

  TempDir::WriteFile("readme.txt", "extracted copy");  // what an archiver wrote meanwhile
  EXPECT_TRUE(PutBack(aside));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), "the user's own");
  struct stat info {};
  ASSERT_EQ(stat("README.TXT", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// Viewing sets aside each spelling exactly as it is and never puts one back
// over a file that took its name meanwhile.
TEST_F(SetAsideTest, PutBackIfFreeNeverReplacesWhatTookTheName) {
  TempDir::WriteFile("Readme.txt", "the user's own");
  TempDir::WriteFile("README.TXT", "another spelling");
  const SetAsideFile exact = SetAsideExactly("Readme.txt");
  ASSERT_TRUE(exact.holdsFile());
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), "another spelling") << "only the very name goes";
  const SetAsideFile other = SetAsideExactly("README.TXT");
  ASSERT_TRUE(other.holdsFile());

  TempDir::WriteFile("README.TXT", "taken meanwhile");
  EXPECT_FALSE(PutBackIfFree(other));
  EXPECT_EQ(TempDir::ReadFile("README.TXT"), "taken meanwhile");
  // After a refusal the file stays under its hidden name, so its contents are not lost.
  EXPECT_EQ(TempDir::ReadFile(other.asideName), "another spelling");

  EXPECT_TRUE(PutBackIfFree(exact));
  EXPECT_EQ(TempDir::ReadFile("Readme.txt"), "the user's own");
}

// Only what took the name after the file was set aside goes: a case twin
// there before stays, even one the same file as something new.
TEST_F(SetAsideTest, PutBackRemovesOnlyWhatCameMeanwhile) {
  TempDir::WriteFile("FILE_ID.DIZ", "mine");
  TempDir::WriteFile("file_id.diz", "my twin");
  const SetAsideFile aside = SetAside("FILE_ID.DIZ");
  ASSERT_TRUE(aside.holdsFile());
  EXPECT_EQ(aside.realName, "FILE_ID.DIZ");
  TempDir::WriteFile("FILE_ID.DIZ", "the archiver's");
  ASSERT_EQ(link("FILE_ID.DIZ", "File_Id.Diz"), 0);  // another spelling that came
  EXPECT_TRUE(PutBack(aside));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILE_ID.DIZ", "file_id.diz"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine");
  EXPECT_EQ(TempDir::ReadFile("file_id.diz"), "my twin");

  // The twin's name given to another file meanwhile: that file is new.
  const SetAsideFile again = SetAside("FILE_ID.DIZ");
  ASSERT_EQ(std::rename("file_id.diz", "kept"), 0);
  TempDir::WriteFile("file_id.diz", "new");
  EXPECT_TRUE(PutBack(again));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILE_ID.DIZ", "kept"}));
}

TEST_F(SetAsideTest, EverySpellingGoesAsideAndComesBack) {
  TempDir::WriteFile("FILE_ID.DIZ", "capitals");
  TempDir::WriteFile("file_id.diz", "small");
  TempDir::MakeDirectory("File_id.diz");  // a directory is never moved
  bool failed = true;
  const std::vector<SetAsideFile> files = SetAsideEverySpelling("FILE_ID.DIZ", failed);
  EXPECT_FALSE(failed);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(FilesHere().size() == 2u && !FileFound("FILE_ID.DIZ")) << "only the two hidden names";
  TempDir::WriteFile("FILE_ID.DIZ", "the program's copy");
  PutBackAll(files);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "capitals");
  EXPECT_EQ(TempDir::ReadFile("file_id.diz"), "small");
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILE_ID.DIZ", "file_id.diz"}));
}

TEST_F(SetAsideTest, DropKeepsTheReplacement) {
  TempDir::WriteFile("FILE_ID.DIZ", "older");
  const SetAsideFile aside = SetAside("FILE_ID.DIZ");
  TempDir::WriteFile("file_id.diz", "newer");
  // Deletes only the hidden older file; the newer one stays although its name differs just in
  // case.
  DropSetAside(aside);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"file_id.diz"});
  EXPECT_EQ(TempDir::ReadFile("file_id.diz"), "newer");
}

TEST_F(SetAsideTest, TwoFilesSetAsideGetTwoNames) {
  TempDir::WriteFile("A.TXT", "a");
  TempDir::WriteFile("B.TXT", "b");
  const SetAsideFile first = SetAside("A.TXT");
  const SetAsideFile second = SetAside("B.TXT");
  EXPECT_NE(first.asideName, second.asideName);
  EXPECT_TRUE(PutBack(second));
  EXPECT_TRUE(PutBack(first));
  EXPECT_EQ(TempDir::ReadFile("A.TXT"), "a");
  EXPECT_EQ(TempDir::ReadFile("B.TXT"), "b");
}

}  // namespace
}  // namespace blurby::test
