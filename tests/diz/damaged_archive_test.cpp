// An archive whose directory breaks off after some members: named as
// damaged, never changed, and read as far as it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_reader.h"
#include "diz/delete_description.h"
#include "diz/edit_archive_description.h"
#include "diz/extract_description.h"
#include "diz/insert_description.h"
#include "shell/default_archive.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1996, 5, 4);
const std::string kDescription = "A description worth keeping\r\n";

PlainMember Member(std::string name, std::string data) { return {std::move(name), std::move(data), kDate}; }

// Tests build an intact archive, break it with MakeCut, script the keys and run one menu workflow;
// they then compare the messages shown and the files left behind.
class DamagedArchiveTest : public ArchiveWorkspace {
 protected:
  void SetUp() override { SetDefaultExt(".ZIP"); }
  // Gives an empty string when nothing was shown, since back() on an empty vector is undefined.
  std::string LastMessage() {
    const std::vector<std::string> shown = ShownMessages(harness.console());
    return shown.empty() ? std::string() : shown.back();
  }
  // Cuts `archive` ten bytes into its third member's header.
  static void CutInThirdHeader(const std::string& archive) {
    ArchiveReader reader;
    int status = reader.FindFirst(archive, "*.*");
    // FindFirst stands on member one, so two FindNext calls reach the third; the loop stops early
    // if the archive holds fewer.
    for (int i = 0; i < 2 && status == 0; ++i) reader.FindNext(status);
    // A failure here returns from this helper before the file is rewritten, so the archive then
    // stays whole.
    ASSERT_EQ(status, 0);
    const std::int64_t third = reader.HeaderOffset();
    reader.Close();
    // A third header at offset 5200 would leave a file of 5210 bytes. Ten bytes are too few for a
    // ZIP or ARJ member header, and in a ZIP the central directory behind the members goes too.
    TempDir::WriteFile(archive, TempDir::ReadFile(archive).substr(0, static_cast<std::size_t>(third + 10)));
  }
  void MakeCut(const std::string& archive, const std::vector<PlainMember>& members) {
    if (archive.ends_with(".ZIP")) {
      MakeZip(archive, members);
    } else {
      MakeArj(archive, members);
    }
    CutInThirdHeader(archive);
  }
  // With this order the cut falls into README.TXT's header, so FILE_ID.DIZ and BIG.BIN stay in
  // front of the break.
  const std::vector<PlainMember> descriptionFirst{Member("FILE_ID.DIZ", kDescription),
                                                  Member("BIG.BIN", std::string(5000, 'b')),
                                                  Member("README.TXT", "readme\r\n")};
};

TEST_F(DamagedArchiveTest, EditInsertAndDeleteRefuseItBeforeAnythingRuns) {
  // Each fake tool leaves this file behind, so its absence at the end shows that none of the three
  // was started.
  const std::string ran = scripts_ + "/ran";
  for (const char* tool : {"zip", "unzip", "arj"}) PutOnPath(tool, "touch '" + ran + "'; exit 1");
  MakeCut("CUT.ZIP", descriptionFirst);
  const std::string cut = TempDir::ReadFile("CUT.ZIP");
  // A file already in place makes an extraction over it, or its removal, visible in the comparison
  // below.
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  struct Case {
    const char* name;
    void (*workflow)();
  };
  // The rounds share one harness, cut archive and FILE_ID.DIZ, so each workflow must leave them as
  // the next one expects.
  for (const Case& c : {Case{"edit", &EditArchiveDescription}, Case{"insert", &InsertDescription},
                        Case{"delete", &DeleteDescription}}) {
    harness.Keys({keys::Enter, 'x'});  // the archive, then the key the box waits for
    c.workflow();
    EXPECT_EQ(LastMessage(), "CUT.ZIP is damaged: its directory ends after 2 members - Any Key To Continue") << c.name;
    EXPECT_EQ(harness.console().PendingSteps(), 0u) << c.name << ": the box read the key";
    EXPECT_EQ(harness.console().ExhaustedReads(), 0) << c.name;
    EXPECT_EQ(TempDir::ReadFile("CUT.ZIP"), cut) << c.name;
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n") << c.name;
    EXPECT_EQ(LastFrameWith(harness.console(), 18, "Enter Line"), nullptr) << c.name << ": no editor";
  }
  EXPECT_FALSE(TempDir::Exists(ran)) << "no archiver ran";
}

// Here the break lies in the header of FILE_ID.DIZ itself. Comparing the whole message list rules
// out a second message claiming that the archive has no description.
TEST_F(DamagedArchiveTest, ADescriptionPastTheBreakIsNotCalledMissing) {
  MakeCut("CUT.ZIP", {Member("README.TXT", "readme\r\n"), Member("BIG.BIN", std::string(5000, 'b')),
                      Member("FILE_ID.DIZ", kDescription)});
  harness.Keys({keys::Enter, 'x'});
  ExtractDescription();
  EXPECT_EQ(ShownMessages(harness.console()),
            std::vector<std::string>{"CUT.ZIP is damaged: its directory ends after 2 members - Any Key To Continue"});
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"CUT.ZIP"});
}

TEST_F(DamagedArchiveTest, ExtractRescuesADescriptionReadBeforeTheBreak) {
  // An unzip that unpacks the member, then fails on the damage or not.
  MakeCut("CUT.ZIP", descriptionFirst);
  // Both statuses must end in the same success message: the extracted bytes decide, not how unzip
  // exits.
  for (int status : {0, 2}) {
    SCOPED_TRACE(status);
    PutOnPath("unzip", "printf 'A description worth keeping\\r\\n' > FILE_ID.DIZ; exit " + std::to_string(status));
    harness.Keys({keys::Enter, keys::Enter});
    ExtractDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ Extracted from CUT.ZIP - Any Key For Menu.");
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), kDescription);
    // Without this the second round could pass on the file the first one left.
    std::remove("FILE_ID.DIZ");
  }
  // What does not match the member read is no rescue.
  PutOnPath("unzip", "printf 'something else\\r\\n' > FILE_ID.DIZ; exit 2");
  harness.Keys({keys::Enter, keys::Enter});
  ExtractDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from CUT.ZIP: unzip ended with status 2 - Any Key To Continue");
  // The rejected output is removed again, leaving the archive alone in the directory.
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"CUT.ZIP"});
}

TEST_F(DamagedArchiveTest, TheRealArjGivesBackWhatItCanRead) {
  RequireTool("arj");
  // Replaces the .ZIP chosen in SetUp before the archive is looked for.
  SetDefaultExt(".ARJ");
  MakeCut("CUT.ARJ", descriptionFirst);
  harness.Keys({keys::Enter, keys::Enter});
  ExtractDescription();
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ Extracted from CUT.ARJ - Any Key For Menu.");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), kDescription);
}

}  // namespace
}  // namespace blurby::test
