/*
 * Drives the description editor with scripted keys and checks what it shows, returns and leaves on
 * the screen. The keys are queued first, because EditDescription runs until a key ends it,
 * returning true for a save and false for Esc. The console keeps the screen as it stood at each
 * key read, so frame i shows the state just before key i takes effect. Description line n sits on
 * screen row n + 6, with its text in columns 7 to 51. FitLines is tested on its own at the end.
 */
#include "diz/description_editor.h"

#include <string>

#include "platform/video.h"
#include "services/text_screen.h"
#include "shell/main_frame.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"
#include "support/golden.h"
#include "support/harness.h"

namespace blurby {
namespace {

using platform::VideoMemory;

// A control character, used as a key that must beep instead of entering the text.
constexpr KeyCode kCtrlA = 1;
const std::string kMessage = "At least five characters must be entered";

// resize also cuts longer text, so the result has kFieldWidth characters whatever goes in.
std::string Padded(std::string text) {
  text.resize(kFieldWidth, ' ');
  return text;
}

// Rows and columns count from 1 and the last column read is col + width - 1. CellAt's result is
// dereferenced directly, so the whole range must lie on the screen.
std::string FrameRow(const VideoMemory& frame, int row, int col = 1, int width = 80) {
  std::string text;
  for (int c = col; c < col + width; ++c) text += static_cast<char>(frame.CellAt(row, c)->ch);
  return text;
}

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class DescriptionEditorTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    DrawMainFrame();
    StatusLine("");
    harness.console().KeepFrames(true);
  }

  // The screen as it was when the editor read key number `index` (0-based).
  const VideoMemory& AtKey(std::size_t index) {
    const auto& frames = harness.console().Frames();
    // A bad index is reported as a test failure here, and then at() throws, so no missing frame is
    // read.
    EXPECT_LT(index, frames.size());
    return frames.at(index);
  }
  // Columns 2 to 79 of row 18, without the blanks around the prompt.
  std::string PromptAtKey(std::size_t index) { return Trimmed(FrameRow(AtKey(index), 18, 2, 78)); }

  DescriptionLines lines{};
};

TEST_F(DescriptionEditorTest, NewDescriptionScreen) {
  LineAt(lines, 1) = "ignored in a new description";
  harness.Keys({keys::Esc});
  EXPECT_FALSE(EditDescription(EditorMode::New, lines));

  const VideoMemory shown = AtKey(0);
  EXPECT_EQ(Trimmed(FrameRow(shown, 18, 2, 78)), "Enter Line 1     F10=Save     Esc=Exit");
  EXPECT_EQ(shown.cursor.row, 7);
  EXPECT_EQ(shown.cursor.col, 7);
  EXPECT_FALSE(shown.cursor.hidden);
  for (int col = 7; col <= 51; ++col) {
    EXPECT_EQ(shown.CellAt(7, col)->attr, 62) << "line 1 is being edited";
    EXPECT_EQ(shown.CellAt(8, col)->attr, 48) << "the others wait in black on cyan";
  }
  // CompareWithGolden is given only a file name, so the kept frame is put back into video memory
  // first; Esc has already closed the editor by now.
  platform::Video() = shown;
  EXPECT_EQ(test::CompareWithGolden("diz/golden/editor_new.txt"), "");
}

TEST_F(DescriptionEditorTest, ExistingDescriptionScreen) {
  LineAt(lines, 1) = "BLURBY test archive";
  LineAt(lines, 2) = "   indented, with trailing spaces   ";
  LineAt(lines, 4) = std::string(kFieldWidth, 'x');
  harness.Keys({keys::Down, keys::Esc});
  EXPECT_FALSE(EditDescription(EditorMode::Existing, lines));

  const VideoMemory& second = AtKey(1);
  EXPECT_EQ(Trimmed(FrameRow(second, 18, 2, 78)), "Enter Line 2     F10=Save     Esc=Exit");
  // The 47 columns from 6 to 52 are the 45 of the field plus a bracket on each side.
  EXPECT_EQ(FrameRow(second, 7, 6, 47), "[" + Padded("BLURBY test archive") + "]");
  EXPECT_EQ(second.CellAt(7, 7)->attr, 48) << "left lines turn black on cyan";
  EXPECT_EQ(second.CellAt(8, 7)->attr, 62);
  EXPECT_EQ(second.CellAt(9, 7)->attr, 62) << "lines not yet visited keep their colour";
  platform::Video() = second;
  EXPECT_EQ(test::CompareWithGolden("diz/golden/editor_existing.txt"), "");
}

TEST_F(DescriptionEditorTest, EscDiscardsTheLinesAndPutsTheScreenBack) {
  LineAt(lines, 1) = "Some text";
  harness.Type("typed");
  harness.Keys({keys::Esc});
  // This has to be a copy taken before the editor draws, since Video() is the live screen.
  const VideoMemory before = platform::Video();
  EXPECT_FALSE(EditDescription(EditorMode::Existing, lines));
  // Esc empties the caller's lines as well: "Some text" goes, not just the typed change.
  for (const std::string& line : lines) EXPECT_EQ(line, "");
  EXPECT_TRUE(CursorHidden());
  EXPECT_EQ(PopupDepth(), 0);
  // Everything is back but the status line, which keeps the editor's prompt.
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    if (row == 18) continue;
    for (int col = 1; col <= platform::kScreenCols; ++col)
      ASSERT_EQ(*platform::Video().CellAt(row, col), *before.CellAt(row, col)) << row << "," << col;
  }
  EXPECT_EQ(Trimmed(test::RowText(18, 2, 78)), "Enter Line 1     F10=Save     Esc=Exit");
}

TEST_F(DescriptionEditorTest, TypingAFullLineMovesToTheNextLine) {
  harness.Type(std::string(kFieldWidth, 'a'));
  harness.Keys({keys::F10});
  ASSERT_TRUE(EditDescription(EditorMode::New, lines));
  const VideoMemory& atF10 = AtKey(kFieldWidth);
  EXPECT_EQ(atF10.cursor.row, 8);
  EXPECT_EQ(atF10.cursor.col, 7);
  EXPECT_EQ(PromptAtKey(kFieldWidth), "Enter Line 2     F10=Save     Esc=Exit");
  EXPECT_EQ(LineAt(lines, 1), std::string(kFieldWidth, 'a'));
  EXPECT_EQ(LineAt(lines, 2), Padded(""));
  EXPECT_TRUE(CursorHidden());
  EXPECT_EQ(harness.console().Bells(), 0);
}

// Blanks around the text don't count, blanks inside it do. "  a c " leaves 3 characters and is
// refused, though counting its leading blanks would give 5; "a b c" has 5 and is saved.
TEST_F(DescriptionEditorTest, F10NeedsFiveCharactersInLineOne) {
  const struct {
    const char* typed;
    bool saves;
  } cases[] = {{"abcd", false}, {"  a c ", false}, {"abcde", true}, {"   abcde", true}, {"a b c", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new harness for each case starts the bells, frames and pending keys from nothing, so the
    // counts below belong to this case alone.
    test::Harness local;
    local.console().KeepFrames(true);
    DescriptionLines fresh{};
    local.Type(c.typed);
    // Esc ends the edit when F10 is refused; after a save it stays in the queue.
    local.Keys({keys::F10, keys::Esc});
    const bool saved = EditDescription(EditorMode::New, fresh);
    EXPECT_EQ(saved, c.saves);
    EXPECT_EQ(local.console().Bells(), c.saves ? 0 : 1);
    bool messageShown = false;
    for (const VideoMemory& frame : local.console().Frames())
      if (FrameRow(frame, 10).find(kMessage) != std::string::npos) messageShown = true;
    EXPECT_EQ(messageShown, !c.saves);
    if (c.saves) {
      EXPECT_EQ(LineAt(fresh, 1), Padded(c.typed));
      EXPECT_EQ(local.console().PendingSteps(), 1u) << "Esc is never read";
    } else {
      // Editing goes on at line 1 with the text kept.
      const VideoMemory& atEsc = local.console().Frames().back();
      EXPECT_EQ(atEsc.cursor.row, 7);
      EXPECT_EQ(FrameRow(atEsc, 7, 7, 45), Padded(c.typed));
      EXPECT_EQ(FrameRow(atEsc, 10).find(kMessage), std::string::npos) << "message closed";
    }
  }
}

TEST_F(DescriptionEditorTest, UpAndDownWrapAround) {
  harness.Keys({keys::Up, keys::Enter, keys::Up, keys::Up, keys::Down, keys::Down, keys::Esc});
  EXPECT_FALSE(EditDescription(EditorMode::New, lines));
  // Entry i is the line being edited when key i is read: Up from 1 wraps to 8, Enter on 8 wraps to
  // 1, two Ups give 8 and 7, two Downs give 8 and 1, where Esc is read.
  const int expectedLine[] = {1, 8, 1, 8, 7, 8, 1};
  for (std::size_t i = 0; i < std::size(expectedLine); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AtKey(i).cursor.row, expectedLine[i] + 6);
    EXPECT_EQ(PromptAtKey(i), "Enter Line " + std::to_string(expectedLine[i]) + "     F10=Save     Esc=Exit");
  }
}

TEST_F(DescriptionEditorTest, AFullLineActsAsEnterForEveryKey) {
  LineAt(lines, 1) = std::string(kFieldWidth, 'F');
  LineAt(lines, 3) = std::string(kFieldWidth, 'T');
  // F10 on full line 1 moves to 2; Up from 2 to 1, F10 again to 2; then Down,
  // Up on full line 3 goes to 4; F10 there saves.
  harness.Keys({keys::F10, keys::Up, keys::F10, keys::Down, keys::Up, keys::F10});
  ASSERT_TRUE(EditDescription(EditorMode::Existing, lines));
  const int expectedLine[] = {1, 2, 1, 2, 3, 4};
  for (std::size_t i = 0; i < std::size(expectedLine); ++i)
    EXPECT_EQ(AtKey(i).cursor.row, expectedLine[i] + 6) << i;
  EXPECT_EQ(harness.console().Bells(), 0);
}

TEST_F(DescriptionEditorTest, OtherKeysBeepAndStayOnTheLine) {
  LineAt(lines, 1) = "Hello";
  // Tab, PgUp, Ctrl+A and F1 make the four beeps. Tab and PgUp also send the cursor back to column
  // 7, while Ctrl+A leaves it alone.
  harness.Keys({keys::Right, keys::Right, keys::Tab, keys::Right, keys::Right, keys::PgUp,
                keys::Right, kCtrlA, 'X', keys::F1, keys::Esc});
  EXPECT_FALSE(EditDescription(EditorMode::Existing, lines));
  EXPECT_EQ(harness.console().Bells(), 4);
  EXPECT_EQ(AtKey(3).cursor.col, 7) << "after Tab the line starts afresh";
  EXPECT_EQ(AtKey(6).cursor.col, 7) << "after PgUp too";
  EXPECT_EQ(AtKey(8).cursor.col, 8) << "after Ctrl+A the cursor is where it was";
  // Typing replaces the character under the cursor: after one Right, X takes the place of the "e".
  EXPECT_EQ(FrameRow(AtKey(9), 7, 7, 5), "HXllo");
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(AtKey(i).cursor.row, 7) << i;
}

TEST_F(DescriptionEditorTest, SavedLinesHoldTheEditedText) {
  LineAt(lines, 1) = "First line";
  LineAt(lines, 2) = "  keep trailing   ";
  // End goes just past the last letter, not to the end of the padded field, so "!" follows the
  // text directly.
  harness.Keys({keys::End});
  harness.Type("!");
  harness.Keys({keys::Enter, keys::Enter});
  harness.Keys({keys::AltC, keys::Up, keys::Up, keys::F10});
  ASSERT_TRUE(EditDescription(EditorMode::Existing, lines));
  EXPECT_EQ(LineAt(lines, 1), Padded("First line!"));
  EXPECT_EQ(LineAt(lines, 2), Padded("  keep trailing   "));
  EXPECT_EQ(LineAt(lines, 3), Padded(""));
  for (int k = 4; k <= kMaxLines; ++k) EXPECT_EQ(LineAt(lines, k), Padded("")) << k;
}

TEST(FitLinesTest, NewBlanksAndExistingPads) {
  DescriptionLines lines{};
  LineAt(lines, 1) = "abc";
  // Longer than the field on purpose: Existing mode pads short lines to 45 but does not cut long
  // ones.
  LineAt(lines, 2) = std::string(50, 'L');
  DescriptionLines fresh = lines;
  FitLines(fresh, EditorMode::New);
  for (int k = 1; k <= kMaxLines; ++k) EXPECT_EQ(LineAt(fresh, k), std::string(kFieldWidth, ' '));
  FitLines(lines, EditorMode::Existing);
  EXPECT_EQ(LineAt(lines, 1), "abc" + std::string(42, ' '));
  EXPECT_EQ(LineAt(lines, 2), std::string(50, 'L'));
  EXPECT_EQ(LineAt(lines, 8), std::string(kFieldWidth, ' '));
}

}  // namespace
}  // namespace blurby
