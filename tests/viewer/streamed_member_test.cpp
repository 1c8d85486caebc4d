// The viewer on a member that is still being written out: it reads only what
// it can show, and lets the archiver go once it holds all of that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "diz/view_extraction.h"
#include "services/file_error.h"
#include "services/text_memory.h"
#include "services/text_screen.h"
#include "support/viewing_workspace.h"
#include "viewer/text_viewer.h"

namespace blurby::test {
namespace {

class StreamedMemberTest : public ViewingWorkspace {
 protected:
  void SetUp() override { RequireTool("unzip"); }
  void TearDown() override { EXPECT_TRUE(PrivateDirsLeft().empty()); }

  void View(MemberForViewing& member) {
    ASSERT_TRUE(member.opened());
    MoveCursor(8, 5);
    ViewOpenFile(member.title(), member.handle(), 70, 14, kViewerAttr);
  }
};

TEST_F(StreamedMemberTest, ABombWritesNoMoreThanTheViewersTextMemory) {
  RequireTool("zip");
  ASSERT_EQ(std::system("truncate -s 64M BIG.TXT && zip -q -9 BOMB.ZIP BIG.TXT && rm BIG.TXT"), 0);
  MemberForViewing member("BOMB.ZIP", "BIG.TXT");
  View(member);
  EXPECT_EQ(LastFileError(), file_error::kOutOfTextMemory);
  EXPECT_LE(PrivateCopySize(), static_cast<std::uint64_t>(kTextMemoryBytes) + 256 * 1024);
  member.Finish();
}

TEST_F(StreamedMemberTest, TheArchiverIsStoppedOnceTheViewerHoldsAllItCanShow) {
  MakeZip("FILES.ZIP", {{"README.TXT", "x\r\n"}});
  const std::string pid = scripts_ + "/unzip.pid";
  PutOnPath("unzip", "echo $$ > '" + pid + "'; exec yes \"$(printf 'endless line\\r')\"");
  MemberForViewing member("FILES.ZIP", "README.TXT");
  // End indexes every line the viewer can show; the member goes on forever.
  harness.Keys({keys::End});
  View(member);
  EXPECT_EQ(LastFileError(), 0);
  EXPECT_FALSE(Running(pid));  // before the viewing is finished
  EXPECT_LE(PrivateCopySize(), 16383u * 14 + 256 * 1024);
  member.Finish();
}

}  // namespace
}  // namespace blurby::test
