/*
 * Runs EditField against scripted keys and compares the text, length, exit key, cursor and cell
 * attributes it leaves behind. Each test queues its keys before the call, because the editor goes
 * on reading until one of them ends it. The resume tests make several calls in a row: the editor
 * remembers its last field, cursor column and insert mode, and the start mode passed in decides
 * whether they are taken up again. Frames kept by the console show what was on screen at each wait
 * for a key.
 */
#include "services/field_editor.h"

#include <string>
#include <vector>

#include "services/text_screen.h"
#include "support/harness.h"

namespace blurby {
namespace {

constexpr int kRow = 10;
constexpr int kCol = 11;  // a field of 10 cells covers columns 11-20
// The two attributes differ so that a check can tell a field still being edited from one that has
// been left.
constexpr int kDone = 48;
constexpr int kEdit = 62;

// Serves both as an ending key and as a start mode. Passed back in, 1 resumes at the column where
// the last call ended and 2 resumes at the column given by the caller.
constexpr KeyCode kCtrlA = 1;
constexpr KeyCode kCtrlB = 2;
constexpr KeyCode kAltX = -45;

// One key script with its expected result. The texts are whole fields, padded with blanks to 10
// cells.
struct FieldCase {
  const char* name;
  const char* start;
  std::vector<KeyCode> keys;
  const char* text;
  // Counts up to the last non-blank, so "AB  C" followed by five blanks has length 5 and a blank
  // field has length 0.
  int length;
  KeyCode exitKey;
  // A screen column, not an offset: 11 is the first cell of the field and 20 the last.
  int cursorCol;
};

class FieldEditorTest : public test::ScreenTest {
 protected:
  struct Outcome {
    std::string text;
    int length;
    KeyCode exitKey;
  };

  // Takes the text by value, so the caller's string keeps its old content and the edited one comes
  // back in the outcome.
  Outcome Edit(std::string text, KeyCode startMode = 0, int col = kCol) {
    // An impossible length, so a call that fails to set it shows up in the comparison.
    int length = -1;
    // The same variable carries the start mode in and the ending key out.
    KeyCode exitKey = startMode;
    EditField(text, length, exitKey, kDone, kEdit, kRow, col);
    return {text, length, exitKey};
  }
};

TEST_F(FieldEditorTest, KeySequences) {
  using namespace keys;
  // In the full-field insert case, Right puts the cursor on column 12, X goes in there, b to i
  // move one cell right and j is lost: "aXbcdefghi", cursor 13. In the last-column case, End on
  // "abcdefghi " goes to column 20, and 'z' is both stored there and returned as the exit key.
  const std::vector<FieldCase> cases = {
      {"overwrite is the default", "hello     ", {'a', 'b', 'c', Enter}, "abclo     ", 5, 13, 14},
      {"backspace on the first column ends", "hello     ", {Backspace}, "hello     ", 5, 8, 11},
      {"left on the first column ends", "hello     ", {Left}, "hello     ", 5, -75, 11},
      {"right on the last column ends", "hello     ",
       {Right, Right, Right, Right, Right, Right, Right, Right, Right, Right},
       "hello     ", 5, -77, 20},
      {"typing into the last column ends with its code", "abcdefghi ", {End, 'z'},
       "abcdefghiz", 10, 'z', 20},
      {"a space in the last column ends with 32", "abc       ",
       {Right, Right, Right, Right, Right, Right, Right, Right, Right, ' '},
       "abc       ", 3, 32, 20},
      {"backspace deletes left of the cursor", "abcdef    ", {Right, Right, Right, Backspace, Enter},
       "abdef     ", 5, 13, 13},
      {"del closes up and blanks the last column", "abcdefghij", {Right, Del, Enter},
       "acdefghij ", 9, 13, 12},
      {"left and right move inside the field", "abc       ", {Right, Right, Left, 'X', Tab},
       "aXc       ", 3, 9, 13},
      {"home goes to the first column", "abcdef    ", {Right, Right, Right, Home, 'X', Enter},
       "Xbcdef    ", 6, 13, 12},
      {"end goes after the last non-blank", "AB  C     ", {End, Enter}, "AB  C     ", 5, 13, 16},
      {"end on a blank field stays on the first column", "          ", {End, Enter},
       "          ", 0, 13, 11},
      {"end on a full field goes to the last column", "abcdefghij", {End, Enter},
       "abcdefghij", 10, 13, 20},
      {"ins inserts before the cursor", "abc       ", {Ins, 'X', Enter}, "Xabc      ", 4, 13, 12},
      {"insert into a full field pushes the last character out", "abcdefghij",
       {Right, Ins, 'X', Enter}, "aXbcdefghi", 10, 13, 13},
      {"ins twice is overwrite again", "abc       ", {Ins, Ins, 'X', Enter}, "Xbc       ", 3, 13, 12},
      {"alt+c clears and goes home", "abcdef    ", {Right, Right, AltC, Enter}, "          ", 0, 13, 11},
      {"alt+c then alt+r restores, cursor stays", "abcdef    ",
       {AltC, Right, Right, Right, AltR, Enter}, "abcdef    ", 6, 13, 14},
      {"alt+r undoes typing", "abcdef    ", {'x', 'y', AltR, Enter}, "abcdef    ", 6, 13, 13},
      {"esc ends", "abc       ", {'Q', Esc}, "Qbc       ", 3, 27, 12},
      {"ctrl+a ends with 1", "abc       ", {Right, kCtrlA}, "abc       ", 3, 1, 12},
      {"other extended keys end", "abc       ", {F1}, "abc       ", 3, -59, 11},
      {"pgup ends", "abc       ", {PgUp}, "abc       ", 3, -73, 11},
      {"up ends", "abc       ", {Right, Up}, "abc       ", 3, -72, 12},
      {"alt+letter ends", "abc       ", {kAltX}, "abc       ", 3, -45, 11},
      {"code page 437 characters are typed", "          ", {0xB0, 0xFF, Enter},
       "\xB0\xFF        ", 2, 13, 13},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case keeps keys that a failed case left unread out of the next one.
    test::Harness local;
    for (KeyCode key : c.keys) local.Key(key);
    const Outcome out = Edit(c.start);
    EXPECT_EQ(out.text, c.text);
    EXPECT_EQ(out.length, c.length);
    EXPECT_EQ(out.exitKey, c.exitKey);
    EXPECT_EQ(CursorRow(), kRow);
    EXPECT_EQ(CursorCol(), c.cursorCol);
    // Without this check, a call ended too early by one of the first keys could still produce the
    // expected text.
    EXPECT_EQ(local.console().PendingSteps(), 0u) << "every scripted key is used";
  }
}

TEST_F(FieldEditorTest, PaintsEditAttrWhileEditingAndDoneAttrAtTheEnd) {
  // Marks the cells on either side of the field, columns 10 and 21, to catch painting beyond its
  // edges.
  PutText("<", kRow, kCol - 1, 7);
  PutText(">", kRow, kCol + 10, 7);
  harness.console().KeepFrames(true);
  harness.Keys({'a', keys::Enter});
  Edit("hello     ");
  const auto& frames = harness.console().Frames();
  // One frame is kept per wait: frame 0 before 'a' is read, frame 1 after it, while Enter is
  // awaited. The final repaint follows the last wait, so it is checked on the live screen instead.
  ASSERT_EQ(frames.size(), 2u);
  for (int c = kCol; c < kCol + 10; ++c) EXPECT_EQ(frames[0].CellAt(kRow, c)->attr, kEdit);
  EXPECT_EQ(frames[1].CellAt(kRow, kCol)->ch, 'a') << "typing shows at once";
  EXPECT_TRUE(test::RangeHasAttr(kRow, kCol, 10, kDone));
  EXPECT_EQ(test::RowText(kRow, kCol - 1, 12), "<aello     >") << "nothing outside the field";
  EXPECT_EQ(test::CellAttr(kRow, kCol - 1), 7);
  EXPECT_EQ(test::CellAttr(kRow, kCol + 10), 7);
}

TEST_F(FieldEditorTest, CursorShapeShowsInsertModeAndIsGivenBack) {
  // Starting from a hidden cursor shows that the editor makes it visible for the edit and then
  // puts the caller's state back.
  HideCursor();
  SetCursorShape(kOverwriteCursorStart, kOverwriteCursorEnd);
  harness.console().KeepFrames(true);
  harness.Keys({'a', keys::Ins, 'b', keys::Enter});
  Edit("          ");
  const auto& frames = harness.console().Frames();
  // Four keys give four frames. Frame 2 is the wait for 'b', the first one after Ins has switched
  // the mode.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_FALSE(frames[0].cursor.hidden) << "visible while editing";
  EXPECT_EQ(frames[0].cursor.startLine, kOverwriteCursorStart);
  EXPECT_EQ(frames[2].cursor.startLine, kInsertCursorStart);
  EXPECT_EQ(frames[2].cursor.endLine, kInsertCursorEnd);
  // 'a' moved the cursor one cell to the right; Ins changes its shape but not its place.
  EXPECT_EQ(frames[2].cursor.col, kCol + 1);
  EXPECT_TRUE(CursorHidden()) << "hidden again after the call";
  EXPECT_EQ(CursorStartLine(), kOverwriteCursorStart);
  EXPECT_EQ(CursorEndLine(), kOverwriteCursorEnd);
}

TEST_F(FieldEditorTest, TallCursorOnEntryStartsInInsertMode) {
  // The cursor shape on entry selects the mode: this tall one means insert, so X pushes "abc" to
  // the right without Ins being pressed.
  SetCursorShape(0, 7);
  harness.Keys({'X', keys::Enter});
  EXPECT_EQ(Edit("abc       ").text, "Xabc      ");
  EXPECT_EQ(CursorStartLine(), 0) << "the caller's shape comes back";
  EXPECT_FALSE(CursorHidden());
}

TEST_F(FieldEditorTest, CtrlAResumesWhereTheCallEndedWithInsertModeKept) {
  // Leaves the cursor on column 13 with insert mode on, which is what the second call has to pick
  // up.
  harness.Keys({keys::Ins, keys::Right, keys::Right, kCtrlA});
  Outcome first = Edit("abcdef    ");
  ASSERT_EQ(first.exitKey, kCtrlA);
  EXPECT_TRUE(test::RangeHasAttr(kRow, kCol, 10, kDone));

  harness.Keys({'X', keys::Enter});
  // Col is ignored by this mode; the field of the first call is used.
  Outcome second = Edit(first.text, first.exitKey, 40);
  // X goes in at column 13, between b and c. In overwrite mode it would have replaced the c.
  EXPECT_EQ(second.text, "abXcdef   ");
  EXPECT_EQ(second.exitKey, keys::Enter);
  EXPECT_EQ(CursorCol(), kCol + 3);
  EXPECT_TRUE(test::RangeHasAttr(kRow, kCol, 10, kDone));
}

TEST_F(FieldEditorTest, ResumeRepaintsTheFieldAsTheScreenHoldsIt) {
  harness.Keys({'Q', kCtrlB});
  Outcome first = Edit("abc       ");
  // Switched on after the first call, so frame 0 belongs to the resumed one.
  harness.console().KeepFrames(true);
  harness.Keys({keys::Enter});
  Edit(first.text, first.exitKey, kCol + 4);
  ASSERT_FALSE(harness.console().Frames().empty());
  const auto& shown = harness.console().Frames()[0];
  EXPECT_EQ(shown.CellAt(kRow, kCol)->ch, 'Q');
  // The first call left the field in the done attribute, so resuming has to paint it in the edit
  // attribute again.
  EXPECT_EQ(shown.CellAt(kRow, kCol)->attr, kEdit);
}

// Chains three calls: the first ends with Ctrl+B, the second resumes on the given column, and the
// third resumes where the second ended. Columns 1 and 70 lie outside the field and become 11 and
// 20.
TEST_F(FieldEditorTest, CtrlBResumesOnColumnColClampedToTheField) {
  const struct {
    int col;
    int expectedCol;
  } cases[] = {{kCol + 4, kCol + 4}, {kCol, kCol}, {1, kCol}, {70, kCol + 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    test::Harness local;
    local.Keys({keys::Ins, keys::End, kCtrlB});
    Outcome first = Edit("abc       ");
    local.Keys({keys::F2});
    Edit(first.text, first.exitKey, c.col);
    EXPECT_EQ(CursorCol(), c.expectedCol);
    local.Keys({'X', keys::Enter});
    // The second call ended with F2, but the start mode alone asks for the resume, so 1 is passed
    // by hand.
    Outcome third = Edit(first.text, kCtrlA);
    // Insert mode survives both resumes: X goes in before what was there.
    std::string expected = "abc       ";
    // Column 15 is index 4, which puts X after "abc" and one blank. The last blank is then
    // dropped, as an insert keeps the field at 10 cells.
    expected.insert(static_cast<std::size_t>(c.expectedCol - kCol), 1, 'X');
    expected.pop_back();
    EXPECT_EQ(third.text, expected);
  }
}

TEST_F(FieldEditorTest, ResumeWithoutAnEarlierFieldStartsAfresh) {
  harness.Keys({keys::Right, keys::Enter});
  // A resume mode with no remembered field falls back to a normal start: the caller's text is
  // painted and the cursor begins on the first column.
  Outcome out = Edit("hello     ", kCtrlA);
  EXPECT_EQ(test::RowText(kRow, kCol, 10), "hello     ");
  EXPECT_EQ(out.exitKey, keys::Enter);
  EXPECT_EQ(CursorCol(), kCol + 1);
}

TEST_F(FieldEditorTest, OtherStartModesStartAfresh) {
  // 257 has low byte 1: it resumes; 3 does not.
  harness.Keys({keys::End, kCtrlA});
  Outcome first = Edit("abc       ");
  harness.Keys({'Z', keys::Enter});
  Edit(first.text, 257);
  EXPECT_EQ(test::RowText(kRow, kCol, 10), "abcZ      ");
  harness.Keys({'Y', keys::Enter});
  Edit("abc       ", 3);
  EXPECT_EQ(test::RowText(kRow, kCol, 10), "Ybc       ");
}

TEST_F(FieldEditorTest, EmptyTextReturnsAtOnce) {
  harness.Keys({'a'});
  std::string text;
  // Recognisable values that must come back unchanged, since an empty text ends the call before
  // anything is set.
  int length = 7;
  KeyCode exitKey = 42;
  EditField(text, length, exitKey, kDone, kEdit, kRow, kCol);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(exitKey, 42);
  EXPECT_EQ(harness.console().PendingSteps(), 1u) << "no key read";
  EXPECT_EQ(harness.console().Presents(), 0);
}

TEST_F(FieldEditorTest, TypeAheadIsUsed) {
  // Keys typed before the call are kept and read first, unlike in WaitKey, which throws them away.
  harness.TypeAhead('h');
  harness.TypeAhead('i');
  harness.Keys({keys::Enter});
  EXPECT_EQ(Edit("     ").text, "hi   ");
}

TEST_F(FieldEditorTest, FieldNeverRunsOffTheScreenRow) {
  // Ten characters at column 75: only columns 75-80 exist; the rest of the
  // caller's text is kept, not blanked.
  harness.Keys({keys::End, keys::Right});
  Outcome out = Edit("abcdefghij", 0, 75);
  EXPECT_EQ(out.text, "abcdefghij");
  EXPECT_EQ(out.exitKey, keys::Right);
  EXPECT_EQ(CursorCol(), 80);
  // Only the six visible cells count, although the text still holds ten characters. End stops on
  // column 80 for the same reason, and Right then ends the call there.
  EXPECT_EQ(out.length, 6);
}

}  // namespace
}  // namespace blurby
