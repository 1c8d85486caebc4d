/*
 * Drives ArchiveContents in its two modes, the silent search for a description file and the list a
 * member is chosen from. Each test writes an archive into the current directory, queues the keys
 * the list will read, makes the call, then checks the result and the cells of the frames that were
 * presented. The keys have to be queued first, since the call returns only when the choice is made
 * or given up. Expected rows are spelled out column by column, so a change of layout shows up in
 * several tests.
 */
#include "viewer/archive_contents.h"

#include <gtest/gtest.h>

#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "support/list_screen_test.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1996, 5, 4);

// The default data is one byte long, and the shared date appears in the list as 05/04/96.
PlainMember Member(std::string name, std::string data = "x") { return {std::move(name), std::move(data), kDate}; }

// A ZIP whose headers claim the given original sizes (no data follows; only
// the directory reader looks at it), with a central directory that agrees.
std::string ZipClaimingSizes(const std::vector<std::pair<std::string, std::uint32_t>>& members) {
  // Local headers and central directory grow side by side, because the directory must follow all
  // the headers yet needs each one's offset. A one-letter name makes a header of 30 + 1 bytes, so
  // a second member starts at offset 31.
  std::string out;
  std::string directory;
  for (const auto& [name, size] : members) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    out += "PK\x03\x04";
    PutLe16(out, 10);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, kDate);
    PutLe32(out, 0);
    PutLe32(out, 0);     // packed
    // Only this field carries the claimed size; the packed size stays 0, so a size of millions
    // costs no bytes on disk.
    PutLe32(out, size);  // original
    PutLe16(out, static_cast<std::uint32_t>(name.size()));
    PutLe16(out, 0);
    out += name;
    directory += "PK\x01\x02";
    PutLe16(directory, 10);
    PutLe16(directory, 10);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, kDate);
    PutLe32(directory, 0);
    PutLe32(directory, 0);
    PutLe32(directory, size);
    PutLe16(directory, static_cast<std::uint32_t>(name.size()));
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe16(directory, 0);
    PutLe32(directory, 0);
    PutLe32(directory, offset);
    directory += name;
  }
  // Taken before the directory is appended, as the end record must give its start. For the single
  // member readme.txt that is 40, and the directory is 46 + 10 = 56 bytes long.
  const std::uint32_t directoryAt = static_cast<std::uint32_t>(out.size());
  out += directory;
  out += "PK\x05\x06";
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<std::uint32_t>(members.size()));
  PutLe16(out, static_cast<std::uint32_t>(members.size()));
  PutLe32(out, static_cast<std::uint32_t>(directory.size()));
  PutLe32(out, directoryAt);
  PutLe16(out, 0);
  return out;
}

class ArchiveContentsTest : public ListScreenTest {
 protected:
  const platform::VideoMemory& ListFrame() { return ListScreenTest::ListFrame("Select file to view ....."); }
};

TEST_F(ArchiveContentsTest, SearchFindsTheDescriptionInAnySpelling) {
  // A trailing NUL or space still counts as a match, while a longer name that merely contains the
  // wanted one does not. The explicit length 12 keeps the NUL, which a plain literal would lose.
  const std::pair<std::vector<PlainMember>, bool> cases[] = {
      {{Member("README.TXT"), Member("FILE_ID.DIZ")}, true},
      {{Member("file_id.diz")}, true},
      {{Member(std::string("FILE_ID.DIZ\0", 12))}, true},
      {{Member("FILE_ID.DIZ ")}, true},
      {{Member("OLD_FILE_ID.DIZ"), Member("README.TXT")}, false},
      {{Member("FILE_ID.DIZ.BAK")}, false},
      {{Member("README.TXT")}, false},
  };
  for (const auto& [members, present] : cases) {
    MakeZip("FILES.ZIP", members);
    const ContentsResult result = ArchiveContents("FILES.ZIP", ContentsMode::FindDescription);
    EXPECT_FALSE(result.failed) << members.front().name;
    EXPECT_EQ(result.hasDescription, present) << members.front().name;
  }
  EXPECT_TRUE(harness.console().Frames().empty()) << "nothing shown, no key read";
  ExpectScreenAsBefore();
}

TEST_F(ArchiveContentsTest, AnUnreadableArchiveFailsWithTheReadersBox) {
  TempDir::WriteFile("BAD.ZIP", "this is no archive at all");
  for (ContentsMode mode : {ContentsMode::FindDescription, ContentsMode::ChooseMember}) {
    const ContentsResult result = ArchiveContents("BAD.ZIP", mode);
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.hasDescription);
    EXPECT_EQ(result.chosenName, "");
  }
  // ShownMessages merges equal boxes in consecutive frames, so one entry here does not tell how
  // many times the box was drawn.
  EXPECT_EQ(ShownMessages(harness.console()), (std::vector<std::string>{"Unable to open archive "}));
  EXPECT_EQ(LastFrameWith(harness.console(), 18, "Select file"), nullptr);
  ExpectScreenAsBefore();
}

TEST_F(ArchiveContentsTest, OneMemberGivesAThreeRowWindowOf32Columns) {
  TempDir::WriteFile("FILES.ZIP", ZipClaimingSizes({{"readme.txt", 123}}));
  harness.Key(keys::Enter);
  const ContentsResult result = ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember);
  EXPECT_FALSE(result.failed);
  // The choice comes back in capitals although the list shows the name as stored.
  EXPECT_EQ(result.chosenName, "README.TXT");

  const platform::VideoMemory& frame = ListFrame();
  EXPECT_EQ(FrameText(frame, 5, 45, 1), Cp437("┌"));
  EXPECT_EQ(FrameText(frame, 5, 78, 1), Cp437("┐"));
  EXPECT_EQ(FrameText(frame, 7, 45, 1), Cp437("└"));
  EXPECT_EQ(FrameText(frame, 7, 78, 1), Cp437("┘"));
  // The 32 columns are name 12, gap 2, size 7, gap 1, date 8 and gap 2, filling columns 46 to 77
  // between the frame's sides at 45 and 78.
  EXPECT_EQ(FrameText(frame, 6, 46, 32), "readme.txt        123 05/04/96  ");
  EXPECT_EQ(FrameAttr(frame, 6, 46), 79);
  EXPECT_EQ(FrameAttr(frame, 6, 77), 79);
  EXPECT_EQ(FrameAttr(frame, 6, 45), 31);
  EXPECT_EQ(FrameAttr(frame, 8, 46), 7) << "shadow";
  EXPECT_EQ(FrameText(frame, 18, 27, 25), "Select file to view .....");
  ExpectScreenAsBefore();
}

TEST_F(ArchiveContentsTest, SizeFieldRules) {
  TempDir::WriteFile("FILES.ZIP", ZipClaimingSizes({{"A", 9999999}, {"B", 10000000}, {"C", 0}, {"D", 123},
                                                     {"E", 12345678}}));
  harness.Key(keys::Esc);
  EXPECT_TRUE(ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember).failed);
  const platform::VideoMemory& frame = ListFrame();
  // Seven digits fit. A longer number keeps its last six behind a percent sign, so 10000000
  // becomes %000000 and 12345678 becomes %345678.
  const char* const sizes[] = {"9999999", "%000000", "      0", "    123", "%345678"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(FrameText(frame, 6 + i, 46 + 14, 7), sizes[i]) << i;
    EXPECT_EQ(FrameText(frame, 6 + i, 46 + 12, 2), "  ");
    EXPECT_EQ(FrameText(frame, 6 + i, 46 + 21, 1), " ");
  }
  EXPECT_EQ(FrameText(frame, 11, 45, 1), Cp437("└")) << "five rows";
}

TEST_F(ArchiveContentsTest, TenAndElevenMembersShowTenRowsAndScroll) {
  // Ten members just fill the window, eleven scroll by one and fourteen by four.
  for (int count : {10, 11, 14}) {
    std::vector<PlainMember> members;
    for (int i = 1; i <= count; ++i) members.push_back(Member("M" + std::to_string(i) + ".TXT"));
    MakeZip("FILES.ZIP", members);
    // The highlight starts on the first member, so count - 1 steps reach the last one.
    for (int i = 1; i < count; ++i) harness.Key(keys::Down);
    harness.Key(keys::Enter);
    const ContentsResult result = ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember);
    EXPECT_EQ(result.chosenName, "M" + std::to_string(count) + ".TXT");
    const platform::VideoMemory& frame = ListFrame();
    EXPECT_EQ(FrameText(frame, 16, 45, 1), Cp437("└")) << count;
    EXPECT_EQ(FrameText(frame, 15, 46, 12), "M" + std::to_string(count) + ".TXT" +
                                                 std::string(12 - 5 - std::to_string(count).size(), ' '))
        << count;
    // With 14 members the top row is M5.TXT and the bottom row M14.TXT. Sorting by name would put
    // M10.TXT ahead of M2.TXT, so these rows also prove archive order. The padding fills the
    // 12-column name field, where 5 is the length of "M" plus ".TXT".
    EXPECT_EQ(FrameText(frame, 6, 46, 12), "M" + std::to_string(count - 9) + ".TXT" +
                                                std::string(12 - 5 - std::to_string(count - 9).size(), ' '))
        << "not sorted, scrolled: " << count;
    ExpectScreenAsBefore();
  }
}

TEST_F(ArchiveContentsTest, EscFailsAndOtherKeysBeep) {
  MakeZip("FILES.ZIP", {Member("A.TXT"), Member("B.TXT")});
  // Down moves to the second row; q and F3 account for the two bells, and neither closes the list.
  harness.Keys({keys::Down, 'q', keys::F3, keys::Esc});
  const ContentsResult result = ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.chosenName, "");
  EXPECT_EQ(harness.console().Bells(), 2);
  EXPECT_EQ(FrameAttr(ListFrame(), 7, 46), 79) << "the highlight stayed on B.TXT";
  ExpectScreenAsBefore();
}

TEST_F(ArchiveContentsTest, ALongStoredNameIsShortenedInTheListAndReturnedWhole) {
  MakeZip("FILES.ZIP", {Member("docs/readme.markdown", "12345")});
  harness.Key(keys::Enter);
  EXPECT_EQ(ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember).chosenName, "DOCS/README.MARKDOWN");
  // A name over 12 characters keeps its first six and last five around a tilde: "docs/r", "~",
  // "kdown".
  EXPECT_EQ(FrameText(ListFrame(), 6, 46, 32), "docs/r~kdown        5 05/04/96  ");
}

TEST_F(ArchiveContentsTest, Utf8MemberNamesShowTheirGlyphsInCharacters) {
  MakeZip("FILES.ZIP", {Member("caf\xC3\xA9.txt", "12345"), Member("r\xC3\xA9sum\xC3\xA9-2024-final.txt", "1")},
          kZipMadeByUnix);
  harness.Keys({keys::Down, keys::Enter});
  ArchiveContents("FILES.ZIP", ContentsMode::ChooseMember);
  // Byte 0x82 is the accented e in code page 437, one cell for the two UTF-8 bytes, so the padding
  // must count characters.
  EXPECT_EQ(FrameText(ListFrame(), 6, 46, 32), "caf\x82.txt            5 05/04/96  ");
  // The cut counts characters as well: six of them reach the second accented e, whereas six bytes
  // would end at the m.
  EXPECT_EQ(FrameText(ListFrame(), 7, 46, 32), "r\x82sum\x82~l.txt        1 05/04/96  ");
}

}  // namespace
}  // namespace blurby::test
