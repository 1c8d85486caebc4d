#include "diz/pick_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/default_archive.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "support/list_screen_test.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

class PickArchiveTest : public ListScreenTest {
 protected:
  // Hides the base class's version, which takes the prompt to look for, so that the tests here
  // need not repeat it.
  const platform::VideoMemory& ListFrame() { return ListScreenTest::ListFrame("Select file ....."); }
};

TEST_F(PickArchiveTest, OneNameGivesAThreeRowWindow) {
  TempDir::WriteFile("A.ZIP", "");
  harness.Key(keys::Enter);
  const PickedArchive picked = PickArchive();
  EXPECT_FALSE(picked.cancelled);
  EXPECT_EQ(picked.name, "A.ZIP");

  const platform::VideoMemory& frame = ListFrame();
  EXPECT_EQ(FrameText(frame, 5, 60, 14), Cp437("┌────────────┐"));
  EXPECT_EQ(FrameText(frame, 6, 60, 14), Cp437("│A.ZIP       │"));
  EXPECT_EQ(FrameText(frame, 7, 60, 14), Cp437("└────────────┘"));
  // The highlight covers all 12 name columns, 61 to 72, including the blanks after a short name;
  // the border in column 60 keeps the window's colour.
  EXPECT_EQ(FrameAttr(frame, 6, 61), 79);
  EXPECT_EQ(FrameAttr(frame, 6, 72), 79);
  EXPECT_EQ(FrameAttr(frame, 6, 60), 31);
  EXPECT_EQ(FrameAttr(frame, 8, 61), 7) << "shadow under the window";
  EXPECT_EQ(FrameText(frame, 18, 31, 17), "Select file .....") << "centred: (80 - 17) / 2";
  ExpectScreenAsBefore();
}

TEST_F(PickArchiveTest, ElevenNamesShowTenSortedAndScroll) {
  const std::vector<std::string> names{"K.ZIP", "b.zip", "C.ZIP", "D.ZIP", "E.ZIP", "F.ZIP",
                                       "G.ZIP", "H.ZIP", "I.ZIP", "J.ZIP", "A.ZIP"};
  for (const std::string& name : names) TempDir::WriteFile(name, "");
  // A directory must not be listed even if its name matches. DIR.ZIP would sort between D.ZIP and
  // E.ZIP, and the ten Downs below would then stop at K.ZIP instead of b.zip.
  TempDir::MakeDirectory("DIR.ZIP");
  // Ten steps lead from the first of eleven names to the last. Rows 6 to 15 hold ten names, so the
  // tenth step pushes A.ZIP out at the top.
  for (int i = 0; i < 10; ++i) harness.Key(keys::Down);
  harness.Key(keys::Enter);
  const PickedArchive picked = PickArchive();
  EXPECT_EQ(picked.name, "b.zip") << "byte order puts small letters last";

  const platform::VideoMemory& frame = ListFrame();
  EXPECT_EQ(FrameText(frame, 5, 60, 1), Cp437("┌"));
  EXPECT_EQ(FrameText(frame, 16, 60, 14), Cp437("└────────────┘"));
  EXPECT_EQ(FrameText(frame, 6, 61, 12), "C.ZIP       ") << "scrolled by one";
  EXPECT_EQ(FrameText(frame, 15, 61, 12), "b.zip       ");
  EXPECT_EQ(FrameAttr(frame, 15, 61), 79);
  ExpectScreenAsBefore();
}

// Names that would both show as chapte~l.zip are told apart in the list, and
// the highlighted one's whole name is on row 20 until the list closes.
TEST_F(PickArchiveTest, LongNamesAreToldApartAndShownWholeOnRow20) {
  for (const char* name : {"chapter-01-final.zip", "chapter-02-final.zip", "A.ZIP"}) TempDir::WriteFile(name, "");
  harness.Keys({keys::Down, keys::Down, keys::Up, keys::Up, keys::Down, keys::Down, keys::Enter});
  const PickedArchive picked = PickArchive();
  EXPECT_EQ(picked.name, "chapter-02-final.zip");

  const auto& frames = harness.console().Frames();
  ASSERT_GE(frames.size(), 7u);
  const std::size_t first = frames.size() - 7;  // the list's waits, one a key
  EXPECT_EQ(FrameText(frames[first], 6, 61, 12), "A.ZIP       ");
  EXPECT_EQ(FrameText(frames[first], 7, 61, 12), "chap~01~.zip");
  EXPECT_EQ(FrameText(frames[first], 8, 61, 12), "chap~02~.zip");
  EXPECT_EQ(FrameText(frames[first], 20, 1, 80), std::string(80, ' ')) << "A.ZIP is not shortened";
  EXPECT_EQ(FrameText(frames[first + 1], 20, 1, 22), "chapter-01-final.zip  ");
  EXPECT_EQ(FrameText(frames[first + 2], 20, 1, 22), "chapter-02-final.zip  ");
  EXPECT_EQ(FrameText(frames[first + 4], 20, 1, 80), std::string(80, ' '));
  ExpectScreenAsBefore();
}

TEST_F(PickArchiveTest, AWholeNameIsCutAtTheScreensEdge) {
  const std::string name = std::string(90, 'n') + ".zip";
  TempDir::WriteFile(name, "");
  harness.Key(keys::Esc);
  PickArchive();
  const platform::VideoMemory& frame = ListFrame();
  EXPECT_EQ(FrameText(frame, 20, 1, 80), std::string(80, 'n'));
  ExpectScreenAsBefore();
}

TEST_F(PickArchiveTest, NoArchiveShowsATimedBoxAndNoWindow) {
  TempDir::WriteFile("README.TXT", "");
  const PickedArchive picked = PickArchive();
  EXPECT_TRUE(picked.cancelled);
  EXPECT_EQ(picked.name, "");
  EXPECT_EQ(ShownMessages(harness.console()), std::vector<std::string>{"No ZIP files in this directory"});
  // 54 ticks of the PC timer, at about 18.2 a second, are roughly 2.97 seconds. No key is queued,
  // so the box has to close by time alone.
  EXPECT_NEAR(harness.clock().TotalSlept(), 54 / 18.2, 1e-9);
  EXPECT_EQ(LastFrameWith(harness.console(), 18, "Select file"), nullptr);
  for (const platform::VideoMemory& frame : harness.console().Frames()) {
    EXPECT_NE(FrameText(frame, 5, 60, 1), Cp437("┌")) << "the list window never opened";
  }
  ExpectScreenAsBefore();

  SetDefaultExt(".ARJ");
  // With .ARJ as the default a ZIP file no longer counts, and the message names the new type.
  TempDir::WriteFile("FILES.ZIP", "");
  EXPECT_TRUE(PickArchive().cancelled);
  EXPECT_TRUE(MessageWasShown(harness.console(), "No ARJ files in this directory"));
}

TEST_F(PickArchiveTest, EscCancels) {
  TempDir::WriteFile("A.ZIP", "");
  harness.Keys({keys::Down, keys::Esc});
  const PickedArchive picked = PickArchive();
  EXPECT_TRUE(picked.cancelled);
  EXPECT_EQ(picked.name, "");
  // Row 18 held the picker's prompt; this reads the screen as it is now, not a recorded frame.
  EXPECT_NE(RowText(18).find(std::string(kMainMenuPrompt)), std::string::npos);
  ExpectScreenAsBefore();
}

TEST_F(PickArchiveTest, OtherKeysBeepAndKeepTheHighlight) {
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) TempDir::WriteFile(name, "");
  // Down and Enter are silent and the four keys between them beep once each. Getting B.ZIP shows
  // that none of the four moved the highlight.
  harness.Keys({keys::Down, 'x', keys::Tab, keys::F1, keys::Space, keys::Enter});
  EXPECT_EQ(PickArchive().name, "B.ZIP");
  EXPECT_EQ(harness.console().Bells(), 4);
}

TEST_F(PickArchiveTest, LongNamesAreShortenedInTheListAndReturnedWhole) {
  TempDir::WriteFile("a_long_archive_name.zip", "");
  TempDir::WriteFile(".hidden.zip", "");
  harness.Keys({keys::Down, keys::Enter});
  EXPECT_EQ(PickArchive().name, "a_long_archive_name.zip");
  const platform::VideoMemory& frame = ListFrame();
  EXPECT_EQ(FrameText(frame, 6, 60, 14), Cp437("│.hidden.zip │"));
  // The shortened form keeps the first six characters, a tilde, the last character before the
  // extension and the extension: 6 + 1 + 1 + 4 = 12.
  EXPECT_EQ(FrameText(frame, 7, 60, 14), Cp437("│a_long~e.zip│"));
}

TEST_F(PickArchiveTest, NamesAlikeInFrontSortByTheirRealNames) {
  // Shortened, the later name would sort first (backup~0 before backup~1).
  for (const char* name : {"backup-2024-10.zip", "backup-2024-01.zip", "backup-2024-02.zip"})
    TempDir::WriteFile(name, "");
  // Two Downs reach the third row. Sorted by the shortened names, that row would hold
  // backup-2024-02.zip.
  harness.Keys({keys::Down, keys::Down, keys::Enter});
  EXPECT_EQ(PickArchive().name, "backup-2024-10.zip");
  const platform::VideoMemory& frame = ListFrame();
  EXPECT_EQ(FrameText(frame, 6, 61, 12), "backup~1.zip");
  EXPECT_EQ(FrameText(frame, 7, 61, 12), "backup~2.zip");
  EXPECT_EQ(FrameText(frame, 8, 61, 12), "backup~0.zip");
}

TEST_F(PickArchiveTest, Utf8NamesShowTheirCodePage437GlyphsAndOpenByTheirBytes) {
  const struct {
    const char* what;
    // Literals are split where a hex digit follows an escape, since the b of bersicht would
    // otherwise be read as part of \xBC. That name keeps six characters, which are seven bytes in
    // UTF-8, before the tilde.
    std::string name;
    std::string shown;  // code page 437 bytes, 12 of them
  } cases[] = {
      {"a glyph code page 437 has", "caf\xC3\xA9.zip", "caf\x82.zip    "},
      {"a character it lacks", "\xE2\x82\xAC" "uro.zip", "?uro.zip    "},
      {"long, counted in characters", "\xC3\xBC" "bersicht-2024.zip", "\x81" "bersi~4.zip"},
      {"not UTF-8: each byte its glyph", "caf\x82.zip", "caf\x82.zip    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::WriteFile(c.name, "");
    harness.Key(keys::Enter);
    EXPECT_EQ(PickArchive().name, c.name);
    EXPECT_EQ(FrameText(ListFrame(), 6, 61, 12), c.shown);
    // The next case picks the first row with a lone Enter, so this name must be gone by then.
    std::remove(c.name.c_str());
  }
}

TEST_F(PickArchiveTest, ArjDefaultOffersOnlyArjArchives) {
  SetDefaultExt(".ARJ");
  TempDir::WriteFile("FILES.ZIP", "");
  TempDir::WriteFile("DOCS.ARJ", "");
  harness.Key(keys::Enter);
  EXPECT_EQ(PickArchive().name, "DOCS.ARJ");
  const platform::VideoMemory& frame = ListFrame();
  // The bottom border right under the first row proves that FILES.ZIP was left out.
  EXPECT_EQ(FrameText(frame, 7, 60, 14), Cp437("└────────────┘"));
}

}  // namespace
}  // namespace blurby::test
